// The count of a player's buildings per type, as the building code counts them, and the
// storage buildings that come and go with them; the required-building test of purchases.
#include "gamedata/parameter_database.h"
#include "gamedata/record_entry.h"
#include "objects/generic.h"
#include "objects/owned_object.h"
#include "players/player.h"
#include "players/player_object_queries.h"

namespace {

// Keeps buildingTypeCounts, keyed by the type key of a building's record, in step with buildings
// added and removed, and tests whether a purchase's required buildings are present. Buildings of
// function kind 3 or 4 also join the player's storage when counted and leave it when removed. The
// requirement tests check three linked ids through HasBuildingOfType, where -1 asks for nothing.
bool IsStorageKind(i32 kind) { return kind == 3 || kind == 4; }

}  // namespace

void CPlayer::AddBuildingCount(CGeneric& building) {
  const u32 key = TypeKeyOf(building.recordId);
  // Starts zeroed, so the first building of a type is stored with a count of 1.
  CBuildingTypeCount count{};
  buildingTypeCounts.Lookup(key, count);
  count.recordId = building.recordId;
  ++count.count;
  buildingTypeCounts.SetAt(key, count);
  if (IsStorageKind(playerObjectQueries->GetFunctionKind(building))) JoinStorage(building);
}

void CPlayer::RemoveBuildingCount(CGeneric& building) {
  // The count stops at 0, and the entry stays in the map when it gets there.
  if (auto* node = buildingTypeCounts.Find(TypeKeyOf(building.recordId)); node && node->value.count > 0)
    --node->value.count;
  if (!IsStorageKind(playerObjectQueries->GetFunctionKind(building))) return;
  for (i32 i = 0; i < storageBuildings.GetSize(); ++i)
    if (storageBuildings[i].Get() == &building) {
      // The loop ends here, so the index is not used again after the storage list has changed.
      LeaveStorage(i);
      return;
    }
}

// An id without a record entry requires nothing and passes.
bool CPlayer::HasRequiredBuildings(i32 recordId) const {
  const CRecordEntry* entry = GetRecordEntry(recordId);
  return !entry || HasRequiredBuildingsOfEntry(*entry);
}

bool CPlayer::HasRequiredBuildingsOfEntry(const CRecordEntry& record) const {
  if (requiresBuildings == 0) return true;
  for (i32 i = 0; i < 3; ++i) {
    // Linked ids sit two values apart, at offsets 0, 2 and 4 from the first. A record too short to
    // hold one reads as -1, no requirement.
    const i32 index = kValueFirstLinked + 2 * i;
    const i32 required = index < record.GetFieldCount() ? i32(record.GetValue(index)) : -1;
    if (required != -1 && !HasBuildingOfType(required)) return false;
  }
  return true;
}

bool CPlayer::HasRequiredBuildingsOfRecord(const u32* record) const {
  if (requiresBuildings == 0 || !record) return true;
  for (i32 i = 0; i < 3; ++i) {
    const i32 required = GetRecordLinkedId(record, i);
    if (required != -1 && !HasBuildingOfType(required)) return false;
  }
  return true;
}
