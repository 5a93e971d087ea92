// The train tests' fixture: a 64 x 64 world in world slot 0 with rails laid by passives,
// one-cell locomotives and cars of both train classes, and a tick that runs the wagons and
// the level's waiting list the way the level's tick does.
#pragma once

#include <string>
#include <vector>

#include "buildings/passives/passive.h"
#include "gamedata/level_lists.h"
#include "gamedata/level_services.h"
#include "gamedata/worlds.h"
#include "objects/object_services.h"
#include "projectile_fixture.h"
#include "projectiles/train.h"
#include "projectiles/train_records.h"

namespace testing_support {

inline constexpr u16 kTrainGround = 1000;
inline constexpr u32 kRailFlags = kPassiveTrack | kPassiveNotSolid;

inline ParRecord RailRecord() {
  ParRecord record = MeshRecord("Rail", kClassPassive, {"Small"});
  record.fields.resize(45, Num(0));
  record.fields[17] = Num(100);
  record.fields[kValuePassiveFlags] = Num(kRailFlags);
  record.fields[kValuePassiveAttachedEffect] = Num(0xFFFFFFFF);
  return record;
}

// A one-cell wagon of either class; the two classes keep the train values apart in their records.
inline ParRecord WagonRecord(const std::string& name, u32 classId, bool locomotive, u32 speed) {
  const bool passive = classId == kClassPassiveTrain;
  ParRecord record = MeshRecord(name, classId, {"Small"});
  record.fields.resize(passive ? 48 : 90, Num(0));
  record.fields[17] = Num(500);
  if (passive) record.fields[kValuePassiveAttachedEffect] = Num(0xFFFFFFFF);
  record.fields[passive ? kValuePassiveFlags : kValueTrainFlags] = Num(locomotive ? kTrainLocomotive : 0);
  record.fields[passive ? kValuePassiveTrainSpeed : kValueTrainSpeed] = Num(speed);
  record.fields[passive ? kValuePassiveTrainEffect : kValueTrainEffect] = Num(0xFFFFFFFF);
  return record;
}

// A wagon record with one more field set.
inline ParRecord WagonRecordWith(const std::string& name, u32 classId, bool locomotive, u32 speed,
                                 size_t field, u32 value) {
  ParRecord record = WagonRecord(name, classId, locomotive, speed);
  record.fields[field] = Num(value);
  return record;
}

class TrainTest : public ProjectileTest {
 protected:
  TrainTest() {
    classes.Add<CPassive>(kClassPassive);
    classes.Add<CPassiveTrain>(kClassPassiveTrain);
    classes.Add<CTrain>(kClassTrain);
    previousSteps = trainSteps.Install(nullptr);
    RegisterTrainServices();
    worlds[0] = &level;
    level.borderWidth = 4;
    for (i32 i = 0; i < kMapCells; ++i) cellMaps.altitude[i] = cellMaps.floor[0][i] = kTrainGround;
  }
  ~TrainTest() override {
    // Coupled wagons hold each other: the pairs are broken before the test's references go.
    for (CMapObject* object : held)
      if (IsTrainWagon(object)) object->ReleaseLinks(0);
    for (CMapObject* object : held) object->Release();
    held.clear();
    worlds[0] = nullptr;
    trainSteps.Install(previousSteps);
    ClearGrid();
  }

  void LoadTrainRecords(std::vector<ParRecord> extra = {}) {
    std::vector<ParRecord> records = {RailRecord(),
                                      WagonRecord("Loco", kClassPassiveTrain, true, 30),
                                      WagonRecord("Car", kClassPassiveTrain, false, 0),
                                      WagonRecord("SlowLoco", kClassPassiveTrain, true, 10),
                                      WagonRecord("Engine", kClassTrain, true, 30),
                                      CrateRecord(50)};
    for (ParRecord& r : extra) records.push_back(r);
    LoadRecords(1, records);
  }

  // Rails of one axis over the cells from (x0, y0) to (x1, y1) inclusive.
  void LayRails(i32 x0, i32 y0, i32 x1, i32 y1, u8 direction, u16 z = kTrainGround) {
    for (i32 y = y0; y <= y1; ++y)
      for (i32 x = x0; x <= x1; ++x) {
        CPassive* rail = Make<CPassive>("Rail");
        rail->PlaceRailroad(x, y, 0, z, direction, 0, 0);
        held.push_back(rail);
      }
  }

  TCrate* PlaceHeldCrate(i32 x, i32 y) {
    TCrate* crate = PlaceCrate(x, y);
    held.push_back(crate);
    return crate;
  }

  template <class T = CPassiveTrain>
  T* PlaceWagon(const char* record, i32 x, i32 y, u8 direction) {
    T* wagon = Make<T>(record);
    wagon->PlaceAtCell(x, y, 0, direction, 1);
    held.push_back(wagon);
    return wagon;
  }

  // Every wagon placed by the test, then the level's lists, once.
  void TickAll(i32 ticks = 1) {
    for (i32 t = 0; t < ticks; ++t) {
      ++FakeTick();
      for (CMapObject* object : std::vector<CMapObject*>(held))
        if (IsTrainWagon(object) && object->IsActive()) object->Tick(0);
      TickLevelLists(level);
    }
  }

  static CTrainController& C(CMapObject* wagon) { return *TrainControllerOf(wagon); }

  ScopedClasses classes;
  ITrains* previousSteps = nullptr;
  std::vector<CMapObject*> held;
};

}  // namespace testing_support
