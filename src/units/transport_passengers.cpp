// Transports: passengers made with the transport, unloaded onto the exit cell group by group,
// shielding the crew, following the owner and counted in the owners' statistics.
#include <algorithm>

#include "buildings/building_player_links.h"
#include "gamedata/cell_maps.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_values.h"
#include "objects/cell_occupancy.h"
#include "objects/object_creation.h"
#include "objects/object_mesh.h"
#include "objects/object_parts.h"
#include "objects/player_record.h"
#include "players/player.h"
#include "subobjects/sub_object.h"
#include "units/transport.h"

namespace {

// Makes a transport's passengers along with it and keeps them in cargo groups until they leave or
// die. CreateParts fills one group, and UnloadPassengers enters the unloading state or gives a
// command for it; UnloadStep then looks for an exit cell each tick and has UnloadGroup bring out
// the last group, or one human of it, as a squad. passengerCount runs beside the groups and must
// change with them, because HasCrew, DamageCrew and IsCommandAvailable rely on it. Each group
// carries its own owner slot, so its humans need not belong to the transport's player.
constexpr i32 kPassengerValueSquadRecord = 45;
constexpr i32 kPassengerExitPoint = 57;
constexpr i32 kPassengerSeat = 8;
constexpr i32 kAnySlotMoves = 14;
constexpr i32 kPlayerSlots = 16;

bool IsExitCellFree(i32 x, i32 y, i32 level) {
  if (!IsCellOnMap(x, y) || level < 0 || level > 1) return false;
  if (!KindSuitsMode(GetCellKind(x, y, level), 0) || GetOccupancyKind(x, y, level) != kOccupancyFree)
    return false;
  CObjectRef<CMapObject> occupant;
  return !FindObjectAtCell(1, x, y, level, occupant, nullptr);
}

CObjectHuman* HumanOf(const CObjectRef<>& entry) { return AsHuman(AsGenericOrNull(entry.Get())); }

void ClearChained(CObjectHuman* human) {
  if (auto* part = dynamic_cast<CSubObjectOf<CObjectHuman>*>(human)) part->ClearChainedState();
}

}  // namespace

CObjectOwner* CTransport::SlotPlayer(i32 slot) {
  if (slot < 0 || slot >= kPlayerSlots || !player) return player;
  return objectOwners->WorldPlayer(slot, player->GetWorldIndex());
}

// SlotPlayer may find nobody in a slot; unloading and ticking then fall back on the transport's
// player, while the statistics skip such a group.
CObjectOwner* CTransport::OwnerOfSlot(i32 slot) {
  CObjectOwner* owner = SlotPlayer(slot);
  return owner ? owner : player;
}

void CTransport::CreateParts(i32 flag) {
  CUnit::CreateParts(flag);
  CCargoGroup* group = nullptr;
  for (i32 s = 0; s < kCrewSeats; ++s) {
    const i32 id = GetRecordCrewId(record, s);
    // Seats with an entry of their own are left alone here; a crew id whose entry is 0 becomes a
    // passenger.
    if (id == -1 || GetSeatEntry(s) != 0) continue;
    if (!group) {
      passengerCount = 0;
      group = new CCargoGroup;
      group->ownerSlot = player ? player->GetIffNumber() : 0;
      cargo.Add(group);
    }
    CRefPtr<CGeneric> made;
    made.Attach(CreateObjectFromRecord(id, nullptr, 0));
    CObjectHuman* human = AsHuman(made.Get());
    if (!human) continue;
    // The seat completes the human as crew; a record without seats completes it all the same.
    const bool seated = SeatCrewMember(human, kPassengerSeat) != 0;
    SeatHuman(human, kPassengerSeat, 1);
    if (seated) UnseatCrewMember(human, kPassengerSeat);
    ClearChained(human);
    human->SetCarrier(this);
    const i32 squadRecord = i32(RecordValue(*human, kPassengerValueSquadRecord));
    // The first human with a usable squad record decides for the whole group; -1 and 0 count as
    // none.
    if (group->squadRecord == -1 && squadRecord != -1 && squadRecord != 0) group->squadRecord = squadRecord;
    group->humans.Add(CObjectRef<>(human));
    ++passengerCount;
  }
  // UnloadGroup builds the squad from this record, so humans without one could not get out and are
  // let go; their links to the carrier are cut first.
  if (group && group->squadRecord == -1) {
    ClearCarrierLinks();
    cargo.RemoveAll();
    passengerCount = 0;
  }
}

void CTransport::UnloadPassengers(i32 single) {
  // A deployed transport enters the state directly and must be manned for it; others go through
  // the command, which ContinueCommand picks up.
  if (GetState() == kUnitStateDeployed) {
    if (!IsManned()) return;
    unloadSingle = u32(single);
    SetState(kTransportStateUnloading);
    return;
  }
  SetCommandWithArg(kCommandUnloadPassengers, u16(single));
}

bool CTransport::FindPassengerExit(CMapPos* cell) {
  const i32 x = GetCellX(), y = GetCellY(), level = GetLevel();
  const u8 direction = u8(GetDirection());
  if (CObjectMesh* mesh = GetMesh(0)) {
    const CMeshPoint point = mesh->GetPoint(kPassengerExitPoint, direction);
    if (point.x != kUndefinedMeshPoint) {
      // A cell is 256 position units wide: 2600 + 300 is 2900, which lies in cell 11, one further
      // than the transport's own 10.
      const i32 ex = (i32(position.x) + point.x) >> 8;
      const i32 ey = (i32(position.y) + point.y) >> 8;
      const i32 el = LayerOf(i32(position.z) + point.z);
      if (IsExitCellFree(ex, ey, el) && (el != level || IsStepAllowed(x, y, ex, ey, level))) {
        *cell = CMapPos{u16(ex), u16(ey), u16(el)};
        return true;
      }
    }
  }
  CMapPos found;
  if (!FindFreeNeighbourCell(x, y, level, u8(direction + 128), 0, 1, &found, 0) &&
      !FindFreeNeighbourCell(x, y, level, u8(direction + 128), 0, 1, &found, 1))
    return false;
  *cell = CMapPos{u16(found.CellX()), u16(found.CellY()), u16(found.Layer())};
  return true;
}

i32 CTransport::UnloadGroup(i32 index, const CMapPos& cell, i32 single) {
  if (index < 0 || index >= cargo.GetSize()) return 0;
  CCargoGroup* group = cargo[index];
  if (!group || group->humans.GetSize() == 0) {
    cargo.RemoveAt(index);
    return 0;
  }
  CObjectOwner* owner = OwnerOfSlot(group->ownerSlot);
  const i32 leaving = single ? 1 : group->humans.GetSize();
  for (i32 i = 0; i < leaving; ++i)
    if (CObjectHuman* human = HumanOf(group->humans[i])) human->SetCarrier(nullptr);
  CObjectHuman* first = HumanOf(group->humans[0]);
  COwnedObject* joinable =
      single && first ? FindSquadNearby(first->recordId, owner ? owner->GetPlayerBit() : 0) : nullptr;
  // A single human first tries to join a nearby squad of the same record and owner; a new squad is
  // made only if that fails.
  if (!joinable || !joinable->AddLeavingHuman(this, first)) {
    CRefPtr<CGeneric> squad;
    squad.Attach(CreateObjectFromRecord(group->squadRecord, owner, 1));
    if (CUnit* unit = AsUnit(squad.Get())) {
      unit->TakePassengers(this, cell.x, cell.y, cell.z, group->humans, i32(isPurchaseCarrier), single ? 0 : -1);
      // Bought infantry starts what the buyer set for its type, as bought vehicles do.
      if (isPurchaseCarrier)
        if (CPlayer* buyer = AsPlayer(player)) buyer->ApplyStandingOrders(*unit);
    }
  }
  // The group gives up its humans only now, since TakePassengers is handed the list: one of five
  // leaves four, and an unload of all removes the group.
  passengerCount -= leaving;
  if (single) group->humans.RemoveAt(0);
  if (!single || group->humans.GetSize() == 0) cargo.RemoveAt(index);
  return 1;
}

void CTransport::SettleAfterUnloading() {
  if (IsDeployed()) {
    SetStateAndSettle(kUnitStateDeployed);
    return;
  }
  SettleIdle();
}

void CTransport::UnloadStep(bool keepGoing, bool refresh) {
  CMapPos cell;
  // Works from the last group backwards, so removing one does not shift those still waiting.
  if (cargo.GetSize() > 0 && FindPassengerExit(&cell))
    UnloadGroup(cargo.GetSize() - 1, cell, i32(unloadSingle));
  // Also reached when no exit cell was found, which makes the next tick try again. A request for a
  // single human gives up instead, except without a driver, where keepGoing empties the whole
  // transport.
  if ((keepGoing || unloadSingle == 0) && cargo.GetSize() > 0) {
    SetStateAndSettle(kTransportStateUnloading);
    return;
  }
  if (refresh) flags |= kUnitRefreshPanel;
  SettleAfterUnloading();
}

i32 CTransport::Behave() {
  if (CUnit::Behave()) return 1;
  if (GetState() != kTransportStateUnloading) return BehaveCarrier();
  UnloadStep(false, true);
  return 1;
}

i32 CTransport::BehaveWithoutDriver() {
  if (CUnit::BehaveWithoutDriver()) return 1;
  switch (GetState()) {
    case kTransportStateUnloading:
      UnloadStep(true, false);
      return 1;
    case kTransportStateAbandoned:
      SettleIdle();
      return 1;
    default:
      return 0;
  }
}

i32 CTransport::IsAlive() {
  if (!CUnit::IsAlive()) return 0;
  // Passengers get their tick here, so calling this as a mere query has side effects.
  for (CCargoGroup* group : cargo) {
    if (!group) continue;
    CObjectOwner* owner = OwnerOfSlot(group->ownerSlot);
    for (CObjectRef<>& entry : group->humans)
      if (CObjectHuman* human = HumanOf(entry)) human->TickCarried(position, this, owner);
  }
  return 1;
}

void CTransport::CountPassengerLoss(CObjectOwner* owner, CObjectHuman* human) {
  if (!owner) return;
  if (isPurchaseCarrier) owner->statistics.counters[kStatisticCrewPlaced] += 1;
  owner->statistics.counters[kStatisticHumansLost] += 1;
  // Levels above the last counter are added to it, which keeps the index inside humansByLevel.
  const i32 level = std::min<i32>(human->GetExperienceLevel(), kStatisticExperienceLevels - 1);
  owner->statistics.humansByLevel[level] += 1;
}

// Passengers take the damage before the crew does. Each death removes the human at the front and
// passes what is left to the next one, and CUnit::DamageCrew gets only the remainder; firstSeat
// stays -1 when passengers absorb it all.
i32 CTransport::DamageCrew(i32 damage, i32 ignoreArmour, i32 removeDead, i32 ordered,
                           i32* firstSeat, i32* killed) {
  *firstSeat = -1;
  *killed = 0;
  i32 index = 0;
  while (passengerCount > 0 && index < cargo.GetSize()) {
    if (damage <= 0) return 0;
    CCargoGroup* group = cargo[index];
    while (group && group->humans.GetSize() > 0 && damage > 0) {
      // Keeps the human alive until this pass of the loop ends, even when the group held the last
      // reference.
      CRefPtr<CGeneric> held(AsGenericOrNull(group->humans[0].Get()));
      CObjectHuman* human = HumanOf(group->humans[0]);
      if (human && !human->TakeHumanDamage(damage, ignoreArmour != 0)) break;
      if (human) {
        CountPassengerLoss(SlotPlayer(group->ownerSlot), human);
        ++*killed;
        human->ReleaseLinks(0);
        human->SetCarrier(nullptr);
      }
      group->humans.RemoveAt(0);
      --passengerCount;
    }
    if (!group || group->humans.GetSize() == 0)
      cargo.RemoveAt(index);
    else
      ++index;
  }
  if (damage <= 0) return 0;
  // Counted apart, so that a total set by the base call cannot wipe out the passengers already
  // counted.
  i32 crewKilled = 0;
  const i32 result = CUnit::DamageCrew(damage, ignoreArmour, removeDead, ordered, firstSeat, &crewKilled);
  *killed += crewKilled;
  return result;
}

void CTransport::AddPassengerStatistics(i32 countPurchase, i32 countLost) {
  for (CCargoGroup* group : cargo) {
    CObjectOwner* owner = group ? SlotPlayer(group->ownerSlot) : nullptr;
    if (!owner) continue;
    for (CObjectRef<>& entry : group->humans) {
      CObjectHuman* human = HumanOf(entry);
      if (!human) continue;
      if (countPurchase || isPurchaseCarrier) owner->statistics.counters[kStatisticCrewPlaced] += 1;
      if (countLost) owner->statistics.counters[kStatisticHumansLost] += 1;
      const i32 level = std::min<i32>(human->GetExperienceLevel(), kStatisticExperienceLevels - 1);
      owner->statistics.humansByLevel[level] += 1;
    }
  }
}

i64 CTransport::GetPassengersPrice() {
  i64 sum = 0;
  ForEachPassenger([&sum](CGeneric& passenger) { sum += RecordValue(passenger, kValuePrice); });
  return sum;
}

u16 CTransport::GetCrewHitPoints() {
  u16 sum = CUnit::GetCrewHitPoints();
  ForEachPassenger([&sum](CGeneric& passenger) { sum = u16(sum + passenger.GetCrewHitPoints()); });
  return sum;
}

bool CTransport::HasCrew() { return CUnit::HasCrew() || passengerCount > 0; }

i32 CTransport::IsCommandAvailable(i32 command) {
  if (command == kCommandExitPassengers || command == kCommandExitSinglePassengers)
    return passengerCount > 0 ? 1 : 0;
  return CUnit::IsCommandAvailable(command);
}

void CTransport::ChangePlayer(CObjectOwner* newPlayer, i32 reason) {
  // Read before the base call, which puts the new player in place.
  const i32 oldSlot = player ? player->GetIffNumber() : -1;
  CUnit::ChangePlayer(newPlayer, reason);
  if (reason != 1 || !newPlayer) return;
  // A move from slot 2 to slot 5 takes along the groups of slot 2 and leaves one of slot 3 alone;
  // from slot 14 all groups go.
  for (CCargoGroup* group : cargo)
    if (group && (group->ownerSlot == oldSlot || oldSlot == kAnySlotMoves)) group->ownerSlot = newPlayer->GetIffNumber();
}

void CTransport::NotifyDestroyed(i32 how, CObjectOwner* killer) {
  CUnit::NotifyDestroyed(how, killer);
  // Only a purchase carrier settles the passengers still aboard here, as both placed and lost.
  if (isPurchaseCarrier) AddPassengerStatistics(1, 1);
}
