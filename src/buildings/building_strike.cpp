// Strike buildings: the shared charge of all buildings of one record, the launch order, the
// firing at the end of the animation and the action's cost.
#include "buildings/building.h"
#include "buildings/building_player_links.h"
#include "buildings/building_terrain.h"
#include "core/object_list.h"
#include "gamedata/cell_distance.h"
#include "gamedata/parameter_database.h"
#include "players/player.h"
#include "players/player_operations.h"

namespace {

// Runs the charge and strike cycle that a player's buildings of one record share.
// WorkStrikeBuilding raises the charge by one per call in the leading building and copies state
// and timer to its sisters. Once ready, LaunchSpecialAction stores the target and starts the
// animation; further WorkStrikeBuilding calls play it to the end and then call FireSpecialAction,
// which checks again, pays and launches. If that answers 0, the full charge is given back.
constexpr i32 kFiringTrack = 2;
constexpr i32 kNoTalkEvent = 19;

void SetState(CBuilding& building, i32 newState, i32 newTimer) {
  // Compared before the state is overwritten; a new timer value alone does not raise the flag.
  if (building.state != u32(newState)) building.flags |= kFlagCommandsChanged;
  building.state = u32(newState);
  building.timer = newTimer;
}

bool IsOfPlayerRace(const CBuilding& building) {
  const CRecordGroupTable& groups = GetRecordGroups();
  // The upper 16 bits of the record id are its group; negative ids are refused below, before the
  // table is read.
  const i32 group = building.recordId >> 16;
  if (!building.player || building.recordId < 0 || group >= groups.GetSize()) return false;
  return groups[group].race == u32(building.player->GetRace());
}

}  // namespace

template <class F>
void CBuilding::ForEachSister(F visit) {
  CPlayer* owner = AsPlayer(player);
  if (!owner) return;
  CObjectList& list = *owner->GetBuildings();
  for (i32 i = -1; NextLive(list, i);) {
    CBuilding* other = AsBuilding(static_cast<CGeneric*>((*list)[i].Get()));
    if (other && other != this && other->recordId == recordId) visit(*other);
  }
}

i32 GetRequiredBuildingRecord(i32 recordId, i32 index) {
  if (index != 0 && index != 1) return -1;
  const CRecordEntry* entry = recordId == -1 ? nullptr : GetRecordEntry(recordId);
  if (!entry) return -1;
  return i32(entry->GetValue(index == 0 ? kValueRequiredBuilding : kValueSecondRequiredBuilding));
}

i32 CBuilding::GetActionCost() {
  const i32 cost = i32(RecordValue(*this, kValueActionPrice));
  // A computer player pays a quarter, rounded down: 1003 becomes 250.
  return player && player->GetPlayerKind() == kOwnerComputer ? cost >> 2 : cost;
}

// The player's list decides: an earlier strike building of the same record with kCrewCanDrive
// takes the lead from this one. Of three such sisters only the first counts up; if all did, the
// shared charge would grow three times as fast.
bool CBuilding::IsLeadStrikeBuilding() {
  if (!IsOfPlayerRace(*this)) return false;
  CPlayer* owner = AsPlayer(player);
  if (!owner) return true;
  CObjectList& list = *owner->GetBuildings();
  for (i32 i = -1; NextLive(list, i);) {
    CBuilding* other = AsBuilding(static_cast<CGeneric*>((*list)[i].Get()));
    if (other == this) return true;
    if (other && other->kind == kBuildingStrike && other->recordId == recordId &&
        (other->crewFlags & kCrewCanDrive))
      return false;
  }
  return true;
}

i32 CBuilding::WorkStrikeBuilding() {
  if (state == u32(kStrikeCharging)) {
    if (!IsLeadStrikeBuilding()) return 0;
    const i32 chargeTime = i32(RecordValue(*this, kValueChargeTime));
    if (++timer >= chargeTime) {
      timer = chargeTime;
      state = kStrikeReady;
      flags |= kFlagCommandsChanged;
      const i32 talk = i32(RecordValue(*this, kValueReadyTalkEvent));
      if (talk != -1 && talk < kNoTalkEvent) PlayTalkEventAt(talk, position, 0);
    }
    // Copied on every charging call, so a sister that joins later takes over the same charge. A
    // firing sister is left alone, or its animation would be cut off.
    ForEachSister([&](CBuilding& other) {
      if (other.state != u32(kStrikeFiring)) SetState(other, i32(state), timer);
    });
  } else if (state == u32(kStrikeFiring)) {
    // With 20 frames, 19 calls move the track from 0 to 19 and the 20th fires.
    const i32 last = TrackFrameCount(kFiringTrack) - 1;
    if (TrackFrame(kFiringTrack) < last) {
      ++TrackFrame(kFiringTrack);
      return 0;
    }
    TrackFrame(kFiringTrack) = 0;
    if (FireSpecialAction(strikeTarget.x, strikeTarget.y, strikeTarget.z) == 0) {
      timer = i32(RecordValue(*this, kValueChargeTime));
      state = kStrikeReady;
      // The launch had set the sisters back to an empty charge, so they get the full one back too.
      ForEachSister([&](CBuilding& other) {
        if (other.state != u32(kStrikeFiring)) SetState(other, kStrikeReady, timer);
      });
    } else {
      timer = 0;
      state = kStrikeCharging;
    }
    flags |= kFlagCommandsChanged;
  }
  return 0;
}

void CBuilding::LaunchSpecialAction(i32 x, i32 y, i32 layer) {
  // The money is only compared here; FireSpecialAction takes it when the animation ends.
  if (state != u32(kStrikeReady) || layer != 0 || GetActionCost() > GetMoney(player)) return;
  if (OctagonalDistance(x - position.CellX(), y - position.CellY()) > GetActionRange()) return;
  strikeTarget = {u16(x), u16(y), 0};
  timer = 0;
  state = kStrikeFiring;
  TrackFrame(kFiringTrack) = 0;
  flags |= kFlagCommandsChanged;
  // One charge gives one strike, so the sisters start again from 0.
  ForEachSister([&](CBuilding& other) {
    if (other.state != u32(kStrikeFiring)) SetState(other, kStrikeCharging, 0);
  });
}

i32 CBuilding::FireSpecialAction(i32 x, i32 y, i32 layer) {
  (void)layer;
  CPlayer* owner = AsPlayer(player);
  if (!owner || !WorldRectOf(*this).Contains(x, y) || !IsCellOnMap(x, y)) return 0;
  // Cell numbers become the position of the cell's centre, at 256 units a cell: cell 10 gives
  // 2688.
  const CMapPos target{u16(x << 8 | 128), u16(y << 8 | 128), u16(GroundOf(x, y, 0))};
  if (owner->requiresBuildings) {
    for (i32 index : {0, 1}) {
      const i32 required = GetRequiredBuildingRecord(recordId, index);
      if (required != -1 && !owner->HasBuildingOfType(required)) return 0;
    }
  }
  const i32 cost = GetActionCost();
  // Tested again because the money can have changed during the animation.
  if (cost > GetMoney(player)) return 0;
  SpendBuildingMoney(player, cost);
  auto word = [&](i32 n) { return i32(RecordValue(*this, n)); };
  return playerOperations->LaunchStrike(
      *owner, position, target, word(kValueStrikeCarrier), word(kValueStrikePayload),
      word(kValueStrikeCount), word(kValueStrikeCount + 1), word(kValueStrikeCount + 2),
      word(kValueStrikeCount + 3), 0, word(kValueStrikeTalkEvent));
}
