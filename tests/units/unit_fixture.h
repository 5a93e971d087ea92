// Units on a test world: owners that record their unit-list and statistics calls, ground and
// flying unit records, and helpers that make and place units.
#pragma once

#include <cstring>
#include <vector>

#include "gamedata/cell_maps.h"
#include "gamedata/cell_word.h"
#include "objects/crew_fixture.h"
#include "support/crew_records.h"
#include "support/unit_records.h"
#include "units/unit.h"
#include "units/unit_record.h"
#include "units/unit_queries.h"

namespace testing_support {

// The side of the square test map the movement tests open.
inline constexpr i32 kMapCells = 32;

// Stands in for a player's side: each overridden call is written to a vector instead of changing
// lists or statistics, so a test can compare whole sequences. The logs grow over the life of the
// test, so tests clear them after setup that also reports.
class RecordingOwner : public TOwner {
 public:
  using TOwner::TOwner;
  struct Call {
    char what = 0;  // '+' added, '-' removed
    i32 code = 0;
    bool operator==(const Call&) const = default;
  };
  void AddUnit(CGeneric*, i32 code, i32) override { calls.push_back({'+', code}); }
  // The killer goes into its own vector, which keeps Call small enough to compare by kind and code
  // alone.
  void RemoveUnit(CGeneric*, i32 code, i32 killer) override {
    calls.push_back({'-', code});
    removedBy.push_back(killer);
  }
  void CountUnitDestroyed(i32 victim) override { destroyed.push_back(victim); }
  // Packs both numbers into one: victim 2 with 3 dead is stored as 203. The two stay separable
  // while the count is below 100.
  void CountHumansKilled(i32 victim, i32 count) override { killed.push_back(victim * 100 + count); }
  // A fixed answer, so that a refund of 40 can be traced back to this call.
  i32 GetRecyclePercent(const CGeneric*) const override { return 40; }
  void RefundObject(CGeneric*, i32 percent) override { refunds.push_back(percent); }
  std::vector<Call> calls;
  std::vector<i32> destroyed;
  std::vector<i32> removedBy;  // the killer's number of each removal
  std::vector<i32> killed;
  std::vector<i32> refunds;
};

// Builds the world the unit tests share: classes, three owners, cleared cell maps and the unit
// services. A test class loads its records with LoadUnitRecords before it makes or places units by
// name. Units made through Make are kept in a list and released at the end of the test.
class UnitTest : public MapObjectTest {
 protected:
  UnitTest() {
    classes.Add<CUnit>(kClassUnit).Add<COwnedObject>(kClassOwnedObject);
    for (RecordingOwner* owner : {&red, &blue, &redAlly}) owners.players[owner->iffNumber] = owner;
    // The cell maps are shared by the tests in the program, so heights and presence left by an
    // earlier test must be wiped.
    std::memset(cellMaps.floor, 0, sizeof cellMaps.floor);
    std::memset(cellMaps.altitude, 0, sizeof cellMaps.altitude);
    std::memset(cellMaps.flier, 0, sizeof cellMaps.flier);
    std::memset(cellMaps.squadPresence, 0, sizeof cellMaps.squadPresence);
    level.SetRectangle(0, 0, 64, 64);
    RegisterUnitServices();
  }
  // This body runs before the members are destroyed, so the owners and registered classes still
  // exist while the units are released. Tests may take a unit off the map but must leave its
  // release to this loop.
  ~UnitTest() override {
    for (CUnit* unit : made) {
      unit->Uninitialize();
      unit->Release();
    }
    unitQueries.Install(nullptr);
  }
  void LoadUnitRecords(std::vector<ParRecord> extra = {}) {
    // Tank and Copter are loaded in one call with the extra records, so a derived class gets the
    // full set at once.
    std::vector<ParRecord> records = {UnitRecordOf("Tank", kGroundMovement),
                                      UnitRecordOf("Copter", kFlyingMovement)};
    records.insert(records.end(), extra.begin(), extra.end());
    LoadRecords(kClassOwnedObject, records);
  }
  // A complete unit of the record, not yet on the map.
  CUnit* Make(const char* name, CObjectOwner* owner) {
    CGeneric* object = CreateObjectFromRecord(GetRecordIdByName(name), owner, 1);
    EXPECT_NE(object, nullptr) << name;
    CUnit* unit = AsUnit(object);
    EXPECT_NE(unit, nullptr) << name;
    made.push_back(unit);
    return unit;
  }
  CUnit* Place(const char* name, CObjectOwner* owner, i32 x, i32 y, i32 layer = 0) {
    CUnit* unit = Make(name, owner);
    EXPECT_EQ(unit->PlaceAtCellEx(x, y, layer, 0, 1, 1, 1, 0), 1);
    return unit;
  }
  static u32 Occupancy(i32 x, i32 y, i32 layer = 0) {
    // Each layer has three bits from bit 12 up: layer 0 uses bits 12-14, layer 1 bits 15-17.
    return (cellMaps.cellWords[CellIndex(x, y)] >> (12 + 3 * layer)) & 7;
  }
  // Returns a reference so that tests can plant a height as well as read one.
  static u16& Top(i32 x, i32 y, i32 layer = 0) { return cellMaps.floor[layer][CellIndex(x, y)]; }

  ScopedClasses classes;
  // The second argument is a bit mask over owner numbers: red names number 2 and redAlly names
  // number 0, so the two are allied both ways, while blue names nobody.
  RecordingOwner red{0, 1u << 2};
  RecordingOwner blue{1, 0};
  RecordingOwner redAlly{2, 1u << 0};
  TOwners owners;
  // Declared after owners, so it is destroyed first and the service does not outlive the object it
  // points to.
  ScopedService<IObjectOwners> ownerService{objectOwners, owners};
  std::vector<CUnit*> made;
};

}  // namespace testing_support
