// Objects from records: the record's class id picks the class the registry creates.
#include "objects/object_creation.h"

#include "core/class_registry.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_entry.h"
#include "gamedata/record_values.h"
#include "objects/generic.h"

// Builds a game object in two stages: the registry's instance is initialised and given its player,
// then, on request, equipped and finished.
CServiceSlot<IRecordObjects> recordObjects("record objects");

CGeneric* CreateObjectOfRecordClass(i32 recordId, CObjectOwner* player) {
  const CRecordEntry* entry = GetRecordEntry(recordId);
  if (!entry) return nullptr;
  CSerializable* created = CreateObjectByClassId(entry->GetValue(kValueClassId));
  auto* object = dynamic_cast<CGeneric*>(created);
  if (!object) {
    // Also reached with null when the registry made nothing; deleting null does nothing.
    delete created;
    return nullptr;
  }
  if (!object->InitFromRecord(recordId) || (player && !object->SetPlayer(player))) {
    // Covers both refusals; SetPlayer is tried only after InitFromRecord succeeds, and a null
    // player skips it.
    object->Release();
    return nullptr;
  }
  return object;
}

CGeneric* IRecordObjects::Create(i32 recordId, CObjectOwner* player, i32 complete) {
  CGeneric* object = CreateObjectOfRecordClass(recordId, player);
  if (object && complete) {
    object->CreateParts(1);
    object->FinishCreation();
  }
  return object;
}
