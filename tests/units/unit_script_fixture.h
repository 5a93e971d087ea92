// Units whose owner plays in world 0, so that the script methods' world test passes, with
// weapons for the class-2 methods and records of every movement class they tell apart.
#pragma once

#include <string>

#include "buildings/building.h"
#include "gamedata/worlds.h"
#include "unit_fixture.h"

namespace testing_support {

class WorldOwner : public RecordingOwner {
 public:
  using RecordingOwner::RecordingOwner;
  i32 GetWorldIndex() const override { return 0; }
};

inline constexpr u32 kBoatMovement = 2u << 3;
inline constexpr u32 kUnitRecordCanDeploy = 0x10;
inline constexpr u32 kUnitRecordNoRecycling = 0x8;
inline constexpr i32 kArmamentValue = 31;

class ScriptUnitTest : public UnitTest {
 protected:
  ScriptUnitTest() {
    owners.players[home.iffNumber] = &home;
    worlds[0] = &level;
    std::vector<ParRecord> records = {UnitRecordOf("Boat", kBoatMovement),
                                      UnitRecordOf("Howitzer", kGroundMovement, kUnitRecordCanDeploy),
                                      UnitRecordOf("Wreck", kGroundMovement, kUnitRecordNoRecycling)};
    // Access 4 on ground class 0: a unit that gets somewhere in a test's ticks.
    records.push_back(UnitRecordOf("Runner", kGroundMovement));
    records.back().fields[kValueTerrainAccess] = Num(4);
    for (u32 levels : {0x030201u, 0x010504u, 0u}) {
      records.push_back(CrewRecord("Gun" + std::to_string(levels), kClassWeapon, 44, {80, 108, 168}));
      records.back().fields[kArmamentValue] = Num(levels);
    }
    ParRecord depot = VehicleRecord("Depot", kClassUnit);
    depot.fields[kValueClassId] = Num(kClassBuilding);
    depot.fields[kValueBuildingKind] = Num(kBuildingKindSupply);
    records.push_back(depot);
    // A building a script may place on the ground, and one of the kind scripts may not place.
    ParRecord yard = depot;
    yard.name = "Yard";
    yard.fields[kValueBuildingFlags] = Num(kBuildingOnLayer0);
    records.push_back(yard);
    ParRecord frame = yard;
    frame.name = "Frame";
    frame.fields[kValueBuildingKind] = Num(7);
    records.push_back(frame);
    LoadUnitRecords(records);
    classes.Add<CBuilding>(kClassBuilding);
  }
  ~ScriptUnitTest() override { worlds[0] = nullptr; }

  CUnit* Driven(const char* record, i32 x, i32 y) {
    CUnit* unit = Place(record, &home, x, y);
    unit->crewFlags |= kCrewCanDrive;
    return unit;
  }
  // A weapon in the slot, manned; its armament levels come from its record.
  TWeapon* Arm(CUnit* unit, i32 slot, u32 levels = 0, u16 abilities = 0) {
    TWeapon* weapon = new TWeapon;
    EXPECT_TRUE(weapon->InitFromRecord(GetRecordIdByName(("Gun" + std::to_string(levels)).c_str())));
    weapon->ammoFlags = abilities;
    unit->weapons[slot].Reset(weapon);
    weapon->Release();
    unit->crewFlags |= kCrewFirstWeaponManned << slot;
    return weapon;
  }

  WorldOwner home{3, 0};
};

}  // namespace testing_support
