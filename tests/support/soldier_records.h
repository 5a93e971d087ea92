// Soldier records for tests and benchmarks: an animation record whose animations run over
// poses 10 k .. 10 k + 4, a soldier on mesh "Body" that plays it, and the squads they form.
#pragma once

#include <string>
#include <vector>

#include "gamedata/class_ids.h"

#include "support/crew_records.h"

namespace testing_support {

// Animation k runs from 10 k to 10 k + 4; the firing poses are 42 standing and 999 lying.
inline ParRecord AnimationRecord(const std::string& name, u32 standingBase = 4, u32 lyingBase = 8) {
  ParRecord record = DataRecord(name, 41);
  record.fields[0] = Num(standingBase);
  record.fields[1] = Num(lyingBase);
  for (u32 k = 0; k < 17; ++k) {
    record.fields[2 + 2 * k] = Num(10 * k);
    record.fields[3 + 2 * k] = Num(10 * k + 4);
  }
  record.fields[36] = Num(42);
  record.fields[37] = Num(999);
  for (u32 r = 0; r < 3; ++r) record.fields[38 + r] = Num(130 + 10 * r + 2);
  return record;
}

// A soldier on mesh "Body" playing animation record "Moves": armour 50 standing and 80 lying,
// record words 56..63 hold the walk-cycle bases (base + 0..7), start speed 10 over 2 cells, dash 30.
inline ParRecord SoldierRecord(const std::string& name, u32 stepBase = 20, u32 hitPoints = 10) {
  ParRecord record = HumanRecord(name, 1, "", hitPoints);
  SetNameField(record, 4, "Body");
  record.fields[29] = Num(0);
  record.fields[47] = Num(kNoRecord);
  record.fields[53] = Num(50);
  record.fields[54] = Num(80);
  record.fields[55] = Num(6);
  for (u32 k = 0; k < 8; ++k) record.fields[56 + k] = Num(stepBase + k);
  record.fields[64] = Num(10);
  record.fields[65] = Num(2);
  record.fields[66] = Num(30);
  Link(record, 68, "Moves");
  return record;
}

// A squad record of nine standing seats whose crew records are named (empty: none).
inline ParRecord SquadRecord(const std::string& name, std::vector<std::string> crew) {
  ParRecord squad = VehicleRecord(name, kClassHumanSquad, std::vector<u32>(9, Seat(2)), std::move(crew));
  for (i32 ground = 0; ground < 4; ++ground) squad.fields[88 + ground] = Num(1);
  return squad;
}

}  // namespace testing_support
