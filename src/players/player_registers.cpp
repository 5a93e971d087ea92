// The player's registers of units, buildings, trains and ticked objects, with the
// statistics and notices their changes raise, building numbers, and the choice of a
// building of a function kind.
#include <algorithm>

#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "gamedata/mission_host.h"
#include "objects/footprints.h"
#include "objects/generic.h"
#include "objects/object_services.h"
#include "objects/owned_object.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_object_queries.h"
#include "players/player_operations.h"
#include "players/slot_lookup.h"
#include "players/register_walks.h"
#include "players/statistics_values.h"

namespace {

// Shared by adding and removing, where the same value has different effects. On removal
// kReasonPlaced is the case that counts losses.
constexpr i32 kReasonPlaced = 1;
constexpr i32 kReasonTakenOver = 2;
constexpr i32 kReasonReceived = 3;
constexpr i32 kReasonGiven = 4;
constexpr i32 kReasonQuiet = 5;
constexpr i32 kReasonCrewChange = 6;

bool IsSquad(CGeneric& unit) { return IsOfClass(unit.GetClassId(), kClassHumanSquad); }

// Null while the player has no world; callers then skip the script notice.
CMissionScriptHost* MissionHostOf(const CPlayer& player) {
  return player.world ? player.world->missionHost : nullptr;
}

// Crew losses count for the player that loses them: one per human, and by experience level.
void CountCrewLosses(CPlayer& player, CGeneric& object) {
  for (i32 seat = 0; seat < kCrewSeats; ++seat) {
    CGeneric* human = object.GetCrewMember(seat);
    // Empty seats and crew that are not of the human class are passed over.
    if (!human || !IsOfClass(human->GetClassId(), kClassHuman)) continue;
    player.CountHumanLost(human->GetExperienceLevel());
  }
}

// Measured in cells and without regard to the layer.
i32 CellDistance(CGeneric& building, i32 x, i32 y) {
  return OctagonalDistance(building.GetCellX() - x, building.GetCellY() - y);
}

// The live active buildings of the kind, in register order.
template <class Visit>
void ForEachBuildingOfKind(CObjectList& buildings, i32 kind, Visit visit) {
  for (i32 index = -1; NextLive(buildings, index);) {
    CGeneric* building = AsGeneric((*buildings)[index].Get());
    if (!building || !building->IsActive()) continue;
    if (playerObjectQueries->GetFunctionKind(*building) != kind) continue;
    // A visitor that returns false ends the walk, which lets a search stop at its first good
    // match.
    if (!visit(*building)) return;
  }
}

}  // namespace

// Enters the unit in the registers first, then counts it by reason, then tells the computer
// player, the scripts and the interface, so those three already find it registered. The supply and
// build robot lists are additional; such a unit is in the main list too.
void CPlayer::AddUnit(CGeneric* unit, i32 reason, i32 argument) {
  if (!unit) return;
  AddToObjectList(units, unit);
  const u32 classId = unit->GetClassId();
  if (IsOfClass(classId, kClassSupplyUnit)) AddToObjectList(supplyUnits, unit);
  if (IsOfClass(classId, kClassBuildRobot)) AddToObjectList(buildRobots, unit);

  const bool squad = IsSquad(*unit);
  switch (reason) {
    case kReasonPlaced:
    case kReasonTakenOver:
      // A unit taken over shares the statistics of a placed one, but is not added to the limits
      // here.
      if (reason == kReasonPlaced) playerOperations->CountUnitInLimits(*this, *unit, 1);
      // A squad does not count as a unit, yet its crew is still counted below.
      if (!squad) {
        AddStatisticValue(statistics, kStatisticUnitsPlaced, 0, 1);
        // Remembers who first had the unit. RemoveUnit reads it to book the loss with that player,
        // even if the unit has changed hands.
        if (COwnedObject* owned = AsOwnedObject(unit)) owned->originPlayer = i8(GetIffNumber());
      }
      AddStatisticValue(statistics, kStatisticCrewPlaced, 0, unit->GetCrewCount());
      break;
    case kReasonReceived:
    case kReasonGiven:
      playerOperations->CountUnitInLimits(*this, *unit, 1);
      if (!squad) AddStatisticValue(
            statistics, reason == kReasonReceived ? kStatisticUnitsReceived : kStatisticUnitsGiven, 0, 1);
      break;
    case kReasonCrewChange:
      playerOperations->CountUnitInLimits(*this, *unit, 1);
      break;
    // Covers kReasonQuiet among others: no statistics and no limits, but the notices below still
    // go out.
    default:
      break;
  }
  if (aiPlayer) aiPlayer->OnUnitAdded(unit, argument);
  // On adding, the scripts hear only of units taken over; RemoveUnit tells them for every reason
  // but the quiet one.
  if (reason == kReasonTakenOver)
    if (CMissionScriptHost* host = MissionHostOf(*this)) host->OnUnitAdded(unit);
  if (CPlayerInterface* shown = UnitNoticeInterface()) shown->OnUnitAdded(unit, reason, argument);
}

void CPlayer::RemoveUnit(CGeneric* unit, i32 reason, i32 argument) {
  if (!unit) return;
  // The registers may hold the last references. This one keeps the unit alive until the final
  // notice has used it.
  CObjectRef<CGeneric> hold(unit);
  RemoveFromList(units, unit, false);
  const u32 classId = unit->GetClassId();
  if (IsOfClass(classId, kClassSupplyUnit)) RemoveFromList(supplyUnits, unit, false);
  if (IsOfClass(classId, kClassBuildRobot)) RemoveFromList(buildRobots, unit, false);

  const bool squad = IsSquad(*unit);
  switch (reason) {
    case kReasonPlaced:
      if (!squad) {
        COwnedObject* owned = AsOwnedObject(unit);
        const i32 producerNumber = owned ? owned->originPlayer : -1;
        // The producer may be another player than the one losing the unit. If there is no such
        // player, as with -1 for an object without an origin, the entry is skipped.
        if (CPlayer* producer = GetSlotPlayerInWorldOf(*this, producerNumber))
          AddStatisticValue(producer->statistics, kStatisticProducedUnitsLost, 0, 1);
      }
      // Crew losses go to the player losing the unit, not to its producer.
      CountCrewLosses(*this, *unit);
      break;
    case kReasonTakenOver:
    case kReasonReceived:
      if (!squad)
        AddStatisticValue(statistics,
                          reason == kReasonTakenOver ? kStatisticUnitsTakenOver : kStatisticUnitsHandedOn,
                          0, 1);
      break;
    default:
      break;
  }
  // The other reasons, given and crew change, leave the limits as they are.
  if (reason == kReasonPlaced || reason == kReasonTakenOver || reason == kReasonReceived ||
      reason == kReasonQuiet)
    playerOperations->CountUnitInLimits(*this, *unit, -1);
  if (aiPlayer) aiPlayer->OnUnitRemoved(unit, argument);
  if (reason != kReasonQuiet)
    if (CMissionScriptHost* host = MissionHostOf(*this)) host->OnUnitRemoved(unit, argument);
  if (CPlayerInterface* shown = UnitNoticeInterface()) shown->OnUnitRemoved(unit);
}

// Returns this player if it has an interface. Otherwise, for the local global player only, it
// looks through that player's other worlds, so that notices from a world without an interface
// still reach the one on show. Null if there is none.
CPlayer* CPlayer::InterfaceHolder() {
  if (gameInterface) return this;
  if (!globalPlayer || !globalPlayer->localFlag) return nullptr;
  for (i32 index = 0; index < kWorldCount; ++index) {
    CPlayer* other = globalPlayer->GetWorldPlayer(index);
    if (other && other->gameInterface) return other;
  }
  return nullptr;
}

CPlayerInterface* CPlayer::UnitNoticeInterface() {
  CPlayer* holder = InterfaceHolder();
  return holder ? holder->gameInterface : nullptr;
}

void CPlayer::SignalAttack() {
  // Goes to this player's own interface only, without the search across worlds that unit notices
  // use.
  if (gameInterface) gameInterface->OnAttackAlert(CurrentGameTick());
}

void CPlayer::AddBuilding(CGeneric* building, i32 reason) {
  if (!building) return;
  AddToObjectList(buildings, building);
  QueueWaitingRequests(*building);
  // After a crew change the building is registered and shown again, but neither the computer
  // player nor the scripts are told of a new building.
  if (reason != kReasonCrewChange) {
    if (aiPlayer) aiPlayer->OnBuildingAdded(building, reason == kReasonReceived);
    if (CMissionScriptHost* host = MissionHostOf(*this)) host->OnBuildingAdded(building);
  }
  if (gameInterface) gameInterface->OnBuildingsChanged(building);
}

void CPlayer::RemoveBuilding(CGeneric* building, i32 reason, i32 argument) {
  if (!building) return;
  // Keeps the building alive after it leaves the register, as the notices below still use it.
  CObjectRef<CGeneric> hold(building);
  RemoveFromList(buildings, building, true);
  // Only this reason counts the crew as lost; with the others the crew does not enter the loss
  // statistics.
  if (reason == kReasonPlaced) CountCrewLosses(*this, *building);
  if (reason != kReasonQuiet) {
    if (aiPlayer) aiPlayer->OnBuildingRemoved(building, argument);
    if (CMissionScriptHost* host = MissionHostOf(*this)) host->OnBuildingRemoved(building, argument);
  }
  if (gameInterface) gameInterface->OnBuildingsChanged(building);
}

void CPlayer::AddKindSevenBuilding(CGeneric* building) {
  if (building) AddToObjectList(kindSevenBuildings, building);
}

void CPlayer::RemoveKindSevenBuilding(CGeneric* building) {
  if (building) RemoveFromList(kindSevenBuildings, building, true);
}

void CPlayer::AddTrain(CGeneric* train) {
  // A train already registered is not added again, so repeated calls are harmless.
  if (train && !ListContains(trains, train)) AddToObjectList(trains, train);
}

void CPlayer::RemoveTrain(CGeneric* train, i32 reason, i32) {
  if (!train) return;
  CObjectRef<CGeneric> hold(train);
  RemoveFromList(trains, train, true);
  if (reason == kReasonPlaced) CountCrewLosses(*this, *train);
}

// Numbers are managed per record id, so ReleaseBuildingNumber must be given a building of the same
// record. Returns -1 for null.
i32 CPlayer::AllocateBuildingNumber(CGeneric* building) {
  return building ? buildingNumbers.Allocate(building->recordId) : -1;
}

void CPlayer::ReleaseBuildingNumber(CGeneric* building, i32 number) {
  if (building) buildingNumbers.Release(building->recordId, number);
}

// An operational building beats one that is not, whatever the distance; among equals the nearer
// wins, and the earlier in the register on a tie. With an idle one at 3 cells and operational ones
// at 20 and 12, the result is the one at 12. An x of -1 means no position: the first operational
// one is taken, or else the first of the kind.
CGeneric* CPlayer::FindNearestBuildingOfKind(i32 kind, i32 x, i32 y) {
  CGeneric* best = nullptr;
  bool bestWorks = false;
  i32 bestDistance = 0;
  ForEachBuildingOfKind(buildings, kind, [&](CGeneric& building) {
    const bool works = playerObjectQueries->IsOperational(building) != 0;
    if (best && bestWorks && !works) return true;
    if (best && !bestWorks && works) {
      best = &building;
      bestWorks = true;
      if (x == -1) return false;  // an operational one ends the search
      // The distance has to be replaced along with the building, or later ones would be measured
      // against the idle one just dropped.
      bestDistance = CellDistance(building, x, y);
      return true;
    }
    if (x == -1) {
      if (!best) {
        best = &building;
        bestWorks = works;
        if (works) return false;
      }
      return true;
    }
    const i32 distance = CellDistance(building, x, y);
    if (!best || distance < bestDistance) {
      best = &building;
      bestWorks = works;
      bestDistance = distance;
    }
    return true;
  });
  return best;
}

// Spreads repeated picks over the suitable buildings in turn. With a position only those around
// the reference's distance take part; with x at -1 every active one of the kind does, operational
// or not. Null if there is none, and then the counter does not move.
CGeneric* CPlayer::PickBuildingOfKind(i32 kind, i32 x, i32 y) {
  // Per call: the walk may reach scripts that pick again.
  CObjectRefArray candidates;
  if (x != -1) {
    // Asked without a position, so this is the first operational building in the register, or else
    // the first of the kind, and not the nearest one.
    CGeneric* reference = FindNearestBuildingOfKind(kind, -1, -1);
    if (!reference) return nullptr;
    const bool referenceWorks = playerObjectQueries->IsOperational(*reference) != 0;
    const i32 d = CellDistance(*reference, x, y);
    // One and a half times the reference's distance, rounded down: 10 gives 15, 7 gives 10.
    // Buildings nearer than the reference always fall within it.
    const i32 radius = d + d / 2;
    candidates.Add(CObjectRef<>(reference));
    ForEachBuildingOfKind(buildings, kind, [&](CGeneric& building) {
      // The reference is already the first candidate; adding it again would give it two turns.
      if (&building == reference) return true;
      if (referenceWorks && !playerObjectQueries->IsOperational(building)) return true;
      if (CellDistance(building, x, y) <= radius) candidates.Add(CObjectRef<>(&building));
      return true;
    });
  } else {
    ForEachBuildingOfKind(buildings, kind, [&](CGeneric& building) {
      candidates.Add(CObjectRef<>(&building));
      return true;
    });
  }
  const i32 count = candidates.GetSize();
  // Also keeps the remainder below from dividing by zero.
  if (count == 0) return nullptr;
  // The counter wraps after 2^32 picks; the index stays inside the candidates.
  const u32 turn = u32(buildingPickCounter);
  // Counted unsigned, since a signed counter must not overflow. With 3 candidates a counter of 7
  // picks index 1 and the next call index 2. The one counter serves all kinds.
  buildingPickCounter = i32(turn + 1);
  return AsGeneric(candidates[i32(turn % u32(count))].Get());
}

// Here and in the two methods below, the victim's number selects the entry within the statistic,
// so the counts stay separate for each opponent.
void CPlayer::CountUnitDestroyed(i32 victimPlayer) {
  AddStatisticValue(statistics, kStatisticUnitsDestroyed, victimPlayer, 1);
}

void CPlayer::CountBuildingDestroyed(i32 victimPlayer) {
  AddStatisticValue(statistics, kStatisticBuildingsDestroyed, victimPlayer, 1);
}

void CPlayer::CountHumansKilled(i32 victimPlayer, i32 count) {
  AddStatisticValue(statistics, kStatisticHumansKilled, victimPlayer, count);
}

void CPlayer::CountCrewPlaced(i32 count) {
  AddStatisticValue(statistics, kStatisticCrewPlaced, 0, count);
}

void CPlayer::CountHumanLost(i32 experienceLevel) {
  AddStatisticValue(statistics, kStatisticHumansLost, 0, 1);
  // The level is used as an index into the statistic, so it is brought into range first: -1 counts
  // as 0, and anything above the maximum as the maximum.
  const i32 level = std::clamp(experienceLevel, 0, kMaxExperienceLevel);
  AddStatisticValue(statistics, kStatisticExperienceLosses, level, 1);
}

void CPlayer::OnResearchAdded(i32 research, i32 flag) {
  // The walk runs over a local list set from the register at the start. The interface is told only
  // after the buildings, and it alone receives the flag.
  CObjectList list = buildings;
  for (i32 i = -1; NextLive(list, i);)
    if (CGeneric* building = AsGenericOrNull((*list)[i].Get()))
      playerObjectQueries->TellResearchAdded(*building, research);
  if (gameInterface) gameInterface->OnResearchAdded(research, flag);
}
