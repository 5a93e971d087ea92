// Handle resolution with the answer for the last dynamic type kept.
#include "objects/script_object_handles.h"

#include "core/base_objects.h"
#include "core/cached_downcast.h"
#include "objects/generic.h"
#include "sandbox/machine.h"

CGeneric* ResolveGameObject(sandbox::Machine& machine, u32 handle) {
  if (handle == 0) return nullptr;
  auto* object = static_cast<CSerializable*>(machine.Handles().Resolve(handle));
  return CachedDowncast<CGeneric>(object);
}
