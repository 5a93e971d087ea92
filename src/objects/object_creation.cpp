// Objects from records: the record's class id picks the class the registry creates.
#include "objects/object_creation.h"

#include "core/class_registry.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_entry.h"
#include "gamedata/record_values.h"
#include "objects/generic.h"

CGeneric* CreateObjectFromRecord(i32 recordId, CObjectOwner* player, i32 complete) {
  const CRecordEntry* entry = GetRecordEntry(recordId);
  if (!entry) return nullptr;
  CSerializable* created = CreateObjectByClassId(entry->GetValue(kValueClassId));
  auto* object = dynamic_cast<CGeneric*>(created);
  if (!object) {
    delete created;
    return nullptr;
  }
  if (!object->InitFromRecord(recordId)) {
    object->Release();
    return nullptr;
  }
  if (player) object->SetPlayer(player);
  if (complete) {
    object->CreateParts(1);
    object->FinishCreation();
  }
  return object;
}
