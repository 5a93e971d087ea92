// Display names of game objects and the records they are named after.
#include "hud/panel/object_names.h"

#include "buildings/building.h"
#include "core/translation.h"
#include "gamedata/class_ids.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_entry.h"
#include "humans/human.h"
#include "objects/commandable_object.h"
#include "objects/generic.h"
#include "objects/owned_object.h"

namespace {

// The squad kind a human record forms, -1 for none (and for a record too short to say).
i32 SquadTypeOf(i32 recordId) {
  const CRecordEntry* entry = GetRecordEntry(recordId);
  // The count is checked before the read because field kHumanValueSquadRecord exists only in a
  // record with more fields than that index. GetDisplayRecordId treats the -1 as "no squad type
  // known".
  if (entry == nullptr || entry->GetFieldCount() <= kHumanValueSquadRecord) return -1;
  return i32(entry->GetValue(kHumanValueSquadRecord));
}

// True only when the class word and the dynamic cast both say human and the name is not empty.
// GetObjectDisplayName relies on this when it dereferences its own cast of the same seat
// unchecked.
bool IsNamedHuman(CGeneric* seat) {
  const CHuman* human = seat != nullptr && IsOfClass(seat->GetClassId(), kClassHuman) ? dynamic_cast<CHuman*>(seat)
                                                                                      : nullptr;
  return human != nullptr && !human->name.IsEmpty();
}

}  // namespace

CWideString RecordDisplayName(i32 recordId) {
  const CRecordEntry* entry = GetRecordEntry(recordId);
  if (entry == nullptr || entry->GetName() == nullptr) return CWideString();
  CNarrowString key("translate");
  key += entry->GetName();
  return Translate(key.Text());
}

void GetObjectDisplayName(CGeneric* object, CWideString& out) {
  out = CWideString();
  if (object == nullptr) return;
  const u32 classId = object->GetClassId();
  // The class word chooses the kind; an object whose type is not the class's is named by its record.
  CBuilding* building = IsOfClass(classId, kClassBuilding) ? dynamic_cast<CBuilding*>(object) : nullptr;
  if (building != nullptr) {
    CGeneric* linked = building->contained.Get();
    // Only a frame whose content has a record of its own takes that record's name; an empty frame
    // keeps its own.
    const bool showsLinked = building->kind == kBuildingFrame && linked != nullptr && linked->recordId != -1;
    out = RecordDisplayName(showsLinked ? linked->recordId : object->recordId);
    return;
  }
  COwnedObject* owned = IsOfClass(classId, kClassOwnedObject) ? dynamic_cast<COwnedObject*>(object) : nullptr;
  if (owned != nullptr) {
    // Seats are tried in order and the first named human wins, before the object's script text is
    // looked at.
    for (CRefPtr<CGeneric>& seat : owned->crew) {
      if (!IsNamedHuman(seat.Get())) continue;
      out = dynamic_cast<CHuman*>(seat.Get())->name;
      return;
    }
    CCommandableObject* commandable =
        IsOfClass(classId, kClassCommandableObject) ? dynamic_cast<CCommandableObject*>(object) : nullptr;
    if (commandable != nullptr) {
      const CWideString& own = commandable->GetScriptText();
      out = own.IsEmpty() ? RecordDisplayName(GetDisplayRecordId(*owned)) : own;
      return;
    }
  }
  out = RecordDisplayName(object->recordId);
}

i32 GetDisplayRecordId(COwnedObject& object) {
  const i32 own = object.recordId;
  if (!IsOfClass(object.GetClassId(), kClassHumanSquad)) return own;
  const CCrewCensus census = object.GetMostAndLeastCommonCrew(false);
  // A crew type without a squad type does not end the search; the seats are then asked one by one.
  if (census.mostId != -1) {
    const i32 squadType = SquadTypeOf(census.mostId);
    if (squadType != -1) return squadType;
  }
  i32 v = own;
  for (CRefPtr<CGeneric>& seat : object.crew) {
    if (!seat) continue;
    // Each occupied seat overwrites v, so the last one counts unless a seat matches the squad's
    // own record. With own 40, seats giving 12 then 15 return 15, while 12 then -1 return 40. With
    // no occupied seat v stays own.
    v = SquadTypeOf(seat->recordId);
    if (v == own) return own;
  }
  return v != -1 ? v : own;
}
