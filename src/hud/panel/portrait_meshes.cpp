// The portrait's meshes from an object or its record: an interface mesh stands alone, else the
// ordinary body with the weapons' own meshes.
#include "hud/panel/portrait_meshes.h"

#include "gamedata/class_ids.h"
#include "gamedata/parameter_database.h"
#include "gamedata/race_table.h"
#include "gamedata/record_entry.h"
#include "gamedata/record_values.h"
#include "hud/panel/object_names.h"
#include "objects/generic.h"
#include "objects/object_mesh.h"
#include "objects/owned_object.h"

namespace {

// Fills a nine-slot mesh set and picks the matching view-values record, starting from a live
// object, a bare record id or a race's look entry. Slot 0 is settled first in each case; weapon
// slots are filled only for an owned-object class whose record names no interface mesh. The view
// values take two steps: the button-data index in the object's or look's record, then the record
// at that index in the group of special-update link 1 or 2.
constexpr i32 kPortraitLink = 1, kProductionLink = 2;

CObjectMesh* PortraitMeshNamed(const char* name) {
  if (name == nullptr || *name == 0) return nullptr;
  return meshSource->GetMesh(name);
}

bool HasInterfaceMesh(const CRecordEntry* entry) {
  const char* name = entry != nullptr ? entry->GetString(kValueInterfaceMesh) : nullptr;
  return name != nullptr && *name != 0;
}

// The interface mesh of the record, else its ordinary one; a new reference or null.
CObjectMesh* RecordMesh(const CRecordEntry* entry) {
  if (entry == nullptr) return nullptr;
  if (HasInterfaceMesh(entry)) return PortraitMeshNamed(entry->GetString(kValueInterfaceMesh));
  return PortraitMeshNamed(entry->GetString(kValueFirstMesh));
}

// A weapon part's interface mesh, else the mesh it shows now.
void TakePartMesh(CGeneric* part, CRefPtr<CObjectMesh>& slot) {
  slot.Release();
  if (part == nullptr) return;
  const CRecordEntry* entry = GetRecordEntry(part->recordId);
  if (HasInterfaceMesh(entry)) slot.Attach(PortraitMeshNamed(entry->GetString(kValueInterfaceMesh)));
  else slot.Reset(part->GetMesh(0));
}

// The view values at index in the group of the portrait's or the production buttons' link.
const u32* ViewRecordAt(u32 index, i32 portrait) {
  const i32 link = GetSpecialUpdateLink(portrait ? kPortraitLink : kProductionLink);
  if (link < 0) return nullptr;
  // The link's high 16 bits choose the group and the index replaces its low 16: link 0x30007 with
  // index 5 reads record 0x30005.
  const CRecordEntry* data = GetRecordEntry((link & ~0xFFFF) | i32(index & 0xFFFF));
  // Callers get a bare pointer without a length, so a record with too few fields must answer null
  // here.
  return data != nullptr && data->GetFieldCount() >= kValueButtonDataCount ? data->GetValues() : nullptr;
}

}  // namespace

const u32* GetButtonDataRecord(i32 recordId, i32 portrait) {
  const CRecordEntry* entry = GetRecordEntry(recordId);
  if (entry == nullptr || entry->GetFieldCount() <= kValueButtonData) return nullptr;
  return ViewRecordAt(entry->GetValue(kValueButtonData), portrait);
}

const u32* GetObjectMeshes(CGeneric* object, CPortraitMeshes& set, i32 portrait) {
  set.Clear();
  if (object == nullptr) return nullptr;
  const bool owned = IsOfClass(object->GetClassId(), kClassOwnedObject);
  COwnedObject* ownedObject = owned ? dynamic_cast<COwnedObject*>(object) : nullptr;
  // This one id drives both the meshes and the view values, so the two cannot come from different
  // records.
  const i32 recordId = ownedObject != nullptr ? GetDisplayRecordId(*ownedObject) : object->recordId;
  const CRecordEntry* entry = GetRecordEntry(recordId);
  set.slots[0].Attach(RecordMesh(entry));
  // A null entry also counts as having no interface mesh, so the weapons are still taken.
  if (owned && !HasInterfaceMesh(entry)) {
    for (i32 i = 0; i < 4; ++i) {
      CGeneric* weapon = object->GetWeapon(i);
      TakePartMesh(weapon, set.slots[1 + i]);
      // Weapon 2 goes to slot 3 and its own first weapon to slot 7; a null weapon empties both.
      TakePartMesh(weapon != nullptr ? weapon->GetWeapon(0) : nullptr, set.slots[5 + i]);
    }
  }
  return GetButtonDataRecord(recordId, portrait);
}

const u32* GetRecordMeshes(i32 recordId, CPortraitMeshes& set, i32 portrait) {
  const CRecordEntry* entry = GetRecordEntry(recordId);
  const u32* data = GetButtonDataRecord(recordId, portrait);
  set.slots[0].Attach(RecordMesh(entry));
  if (!set.slots[0]) return data;
  // A filled slot 0 proves that entry is not null, so it is read here without a check.
  if (IsOfClass(entry->GetValue(kValueClassId), kClassOwnedObject) && !HasInterfaceMesh(entry)) {
    for (i32 i = 0; i < 4; ++i) {
      const i32 weaponId = GetRecordWeaponId(entry->GetValues(), i);
      // The slot is emptied rather than skipped, so weapon i keeps slot 1 + i and no earlier mesh
      // stays in a gap.
      if (weaponId == -1) {
        set.slots[1 + i].Release();
        continue;
      }
      set.slots[1 + i].Attach(RecordMesh(GetRecordEntry(weaponId)));
      if (!set.slots[1 + i]) return data;
    }
    // Sub-weapons are taken only from live objects, so a record leaves slots 5 to 8 empty.
    set.Clear(5);
    return data;
  }
  set.Clear(1);
  return data;
}

const u32* GetRobotEntryMeshes(i32 entry, i32 race, CPortraitMeshes& set, i32 portrait) {
  if (entry != 0 && entry != 1) return nullptr;
  const CRecordEntry* raceRecord = GetRaceRecord(race);
  const CRecordEntry* look = raceRecord != nullptr && raceRecord->GetFieldCount() > kValueRaceRobotEntryLook &&
                                     !raceRecord->IsStringField(kValueRaceRobotEntryLook)
                                 ? GetRecordEntry(i32(raceRecord->GetValue(kValueRaceRobotEntryLook)))
                                 : nullptr;
  i32 filled = 0;
  const u32* data = nullptr;
  if (look != nullptr && look->GetFieldCount() >= kRobotEntryLookValues) {
    set.slots[0].Attach(PortraitMeshNamed(look->GetString(kValueRobotEntryMesh + entry)));
    filled = set.slots[0] ? 1 : 0;
    if (!look->IsStringField(kValueRobotEntryButtonData + entry))
      data = ViewRecordAt(look->GetValue(kValueRobotEntryButtonData + entry), portrait);
  }
  // filled is also the first slot to clear: 1 keeps the body, 0 empties the whole set when there
  // is no look or no mesh.
  set.Clear(filled);
  return data;
}
