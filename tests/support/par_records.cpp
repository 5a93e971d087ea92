// The "VLT.par" fixture.
#include "support/par_records.h"

namespace testing_support {

// Builds a small parameter file in memory, with groups of records first and a research list last,
// whose entries refer to one another by name. Most references have a target in the fixture, but a
// few are left dangling on purpose of coverage: no record is called "NoSuchRecord" and no research
// item "Lasers". Each group is filled before it is pushed, because push_back stores a copy.
ParFile VltFixture() {
  ParFile file;
  file.version = 0x00070300;  // the high half is ignored

  ParGroup sounds{0, 8, {}};
  sounds.records.push_back(DataRecord("SoundsTank", 8));
  sounds.records.push_back(DataRecord("Veteran", 4));
  file.groups.push_back(sounds);

  ParGroup units{1, 0x500101, {}};
  ParRecord tank = ObjectRecord("Tank", 0x500101, 110);
  SetNameField(tank, 36, "SoundsTank");
  SetNameField(tank, 52, "Wreck");
  // This indexes the field list directly, and the stored number is 5 << 3 = 40.
  tank.fields[96] = Num(5u << 3);
  tank.research = {"Armour", "Engines"};
  ParRecord robot = ObjectRecord("Robot", 0x1500101, 147);
  SetNameField(robot, 440, "Tank");
  SetNameField(robot, 580, "NoSuchRecord");
  units.records.push_back(tank);
  units.records.push_back(robot);
  file.groups.push_back(units);

  ParGroup passives{1, 0x201, {}};
  passives.records.push_back(ObjectRecord("Wreck", 0x201, 45));
  passives.records.push_back(ObjectRecord("Tank", 0x201, 45));  // a duplicate name
  file.groups.push_back(passives);

  // Two groups of the same kind result, for races 1 and 3, with race 2 left out.
  for (u32 race : {1u, 3u}) {
    ParGroup races{race, 10, {}};
    ParRecord info = DataRecord(race == 1 ? "RaceNorth" : "RaceSouth", 39);
    SetNameField(info, 0, race == 1 ? "North" : "South");
    SetNameField(info, 28, "Tank");
    races.records.push_back(info);
    file.groups.push_back(races);
  }

  ParGroup updates{0, 9, {}};
  ParRecord first = DataRecord("__SPECIAL_UPDATES_FIRST__", 2);
  SetNameField(first, 0, "Veteran");
  ParRecord second = DataRecord("SpecialUpdate2", 2);
  SetNameField(second, 0, "Robot");
  updates.records.push_back(first);
  updates.records.push_back(second);
  file.groups.push_back(updates);

  ParResearch armour;
  armour.name = "Armour";
  armour.values[0] = 100;
  armour.values[1] = 150;
  // "Engines" is defined just below, so this prerequisite points forward in the list.
  armour.prerequisites = {"Engines", "Lasers"};
  ParResearch engines;
  engines.race = 1;
  engines.name = "Engines";
  engines.video = "EnginesVideo";
  file.research = {armour, engines};
  return file;
}

}  // namespace testing_support
