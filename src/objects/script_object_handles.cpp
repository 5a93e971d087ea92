// Handle resolution with the answer for the last dynamic type kept.
#include "objects/script_object_handles.h"

#include <typeinfo>

#include "core/base_objects.h"
#include "objects/generic.h"
#include "script/sandbox/machine.h"

namespace {

// A cast from the handle table's CSerializable walks the class tree comparing type names; a
// script calls natives on the same kind of object again and again, so the answer for the last
// dynamic type is kept. No class here has virtual bases, so a static cast reaches the same
// CGeneric once the type is known to be one.
struct CGenericTypeCache {
  const std::type_info* type = nullptr;
  bool isGeneric = false;
};
thread_local CGenericTypeCache lastResolvedType;

CGeneric* AsGeneric(CSerializable* object) {
  const std::type_info& type = typeid(*object);
  if (lastResolvedType.type != &type)
    lastResolvedType = {&type, dynamic_cast<CGeneric*>(object) != nullptr};
  return lastResolvedType.isGeneric
             ? static_cast<CGeneric*>(static_cast<CObjectBase*>(object))
             : nullptr;
}

}  // namespace

CGeneric* ResolveGameObject(sandbox::Machine& machine, u32 handle) {
  if (handle == 0) return nullptr;
  auto* object = static_cast<CSerializable*>(machine.Handles().Resolve(handle));
  return object ? AsGeneric(object) : nullptr;
}
