// Squads on open ground beside a jeep of two seats, a truck that can drive off and a
// transport, with soldiers that form one-man squads when they leave.
#pragma once

#include <cstring>

#include "gamedata/cell_maps.h"
#include "gamedata/record_values.h"
#include "human_fixture.h"
#include "players/record_objects.h"
#include "support/wd_archive_writer.h"
#include "units/movement_budgets.h"
#include "units/transport.h"
#include "units/unit_script_cells.h"
#include "units/unit_queries.h"

namespace testing_support {

inline constexpr u32 kTestTransportValues = 113;

// The id under which the game's creation looks up the default squad script for a human-owned
// (1) or computer-owned (0) squad.
inline fixture::Guid DefaultSquadScriptGuid(i32 human) {
  u8 key[kUnitScriptKeySize] = {};
  SelectUnitScriptKey(kClassHumanSquad, 0, key, human);
  fixture::Guid guid;
  std::memcpy(guid.data(), key, guid.size());
  return guid;
}

// A transport of the passenger kinds and capacity, without seats; its crew entries ride as
// passengers.
inline ParRecord TransportRecord(const std::string& name, u32 kinds, u32 capacity,
                                 std::vector<std::string> passengers = {}) {
  ParRecord record = VehicleRecord(name, kClassTransport, {}, passengers);
  while (record.fields.size() < kTestTransportValues) record.fields.push_back(Num(0));
  record.fields[kTransportValuePassengerKinds] = Num(kinds);
  record.fields[kTransportValueCapacity] = Num(capacity);
  for (i32 ground = 0; ground < 4; ++ground) record.fields[88 + ground] = Num(1);
  return record;
}

// An object worth 3,000,000 for refunds.
inline ParRecord DepotRecord() {
  ParRecord depot = VehicleRecord("Depot", kClassOwnedObject);
  depot.fields[kValuePrice] = Num(3000000);
  return depot;
}

// "Soldier" (kind 1, forms "One"), "Scout" (kind 2, forms "One"), "Mute" (kind 1, forms none);
// the squads "One", "Trio", "Five", "Nine", "Mixed" (three soldiers and a scout), "Seven"
// (six soldiers and a scout) and "Tie" (two scouts, two soldiers); "Jeep" with two seats for kind 1, "Truck" the same as a unit,
// "Carrier" taking kind 1 up to twelve ("WideCarrier" kinds 1 and 2), "Crew4" a vehicle of four soldiers; "Bus" and
// "MuteBus" carriers that come with a mute and a soldier, and two mutes.
inline std::vector<ParRecord> BoardingRecords() {
  ParRecord soldier = SoldierRecord("Soldier");
  Link(soldier, 45, "One");
  ParRecord scout = SoldierRecord("Scout");
  scout.fields[50] = Num(2);
  Link(scout, 45, "One");
  ParRecord mute = SoldierRecord("Mute");
  const std::string s = "Soldier";
  ParRecord truck = VehicleRecord("Truck", kClassUnit, {Seat(20), Seat(20)});
  for (i32 ground = 0; ground < 4; ++ground) truck.fields[88 + ground] = Num(1);
  return {soldier, scout, mute,
          SquadRecord("One", {s}), SquadRecord("Trio", {s, s, s}),
          SquadRecord("Five", {s, s, s, s, s}), SquadRecord("Nine", {s, s, s, s, s, s, s, s, s}),
          SquadRecord("Mixed", {s, s, s, "Scout"}), SquadRecord("Seven", {s, s, s, s, s, s, "Scout"}),
          SquadRecord("Mutes", {"Mute", "Mute"}), SquadRecord("Tie", {"Scout", "Scout", s, s}),
          VehicleRecord("Jeep", kClassOwnedObject, {Seat(20), Seat(20)}),
          truck,
          TransportRecord("Carrier", 1, 12),
          TransportRecord("WideCarrier", 3, 12),
          TransportRecord("Bus", 1, 12, {"Mute", s}),
          TransportRecord("MuteBus", 1, 12, {"Mute", "Mute"}),
          DepotRecord(),
          VehicleRecord("Crew4", kClassOwnedObject, {Seat(20), Seat(20), Seat(20), Seat(20)}, {s, s, s, s})};
}

class SquadBoardingTest : public SquadTest {
 protected:
  SquadBoardingTest() {
    classes.Add<CUnit>(kClassUnit).Add<CTransport>(kClassTransport);
    LoadHumans(BoardingRecords());
    level.SetRectangle(0, 0, kMapSize, kMapSize);
    RegisterUnitServices();
    movementBudgets->InitUnitBudgets();
    ResetUnitScriptCells();
  }
  ~SquadBoardingTest() override { ResetUnitScriptCells(); }

  static void Tick(CHumanSquad* squad) {
    movementBudgets->AdvanceMovementBudgets();
    squad->Tick(0);
  }
  // Ticks until the squad left the boarding states or went; false when it never did.
  static bool TickWhileBoarding(CHumanSquad* squad, i32 limit = 2000) {
    for (i32 tick = 0; tick < limit; ++tick) {
      if (!(squad->flags & kFlagActive) || !squad->IsInitialized()) return true;
      const i32 state = squad->GetState();
      if (state != kSquadStateBoarding && state != kSquadStateBoarded) return true;
      Tick(squad);
    }
    return false;
  }
  static i32 CountInPhase(CHumanSquad* squad, u8 phase) {
    i32 n = 0;
    for (i32 s = 0; s < kCrewSeats; ++s)
      if (CHuman* member = squad->GetMember(s)) n += member->GetPhase() == phase;
    return n;
  }
  static void Board(CHumanSquad* squad, CGeneric* target, u16 single = 0) {
    squad->SetCommandOnObjectWithArg(23, target, single);
  }
};

}  // namespace testing_support
