// A building that takes units in with the answer it is given, for the guidance tests.
#pragma once

#include <vector>

#include <gtest/gtest.h>

#include "gamedata/parameter_database.h"
#include "objects/cell_occupancy.h"
#include "objects/map_object.h"
#include "units/unit.h"

namespace testing_support {

class TDock : public CMapObject {
 public:
  i32 IsStructure() override { return 1; }
  i32 GuideUnit(CGeneric* unit, i32 x, i32 y) override {
    asked = unit;
    fromX = x;
    fromY = y;
    return answer;
  }
  i32 answer = -1;
  CGeneric* asked = nullptr;
  i32 fromX = -1;
  i32 fromY = -1;
};

// The docks a case places on structure cells, of the loaded record "Dock". The fixture releases
// them while its world still stands.
class TDockYard {
 public:
  TDock* Place(i32 x, i32 y, i32 answer) {
    auto* dock = new TDock;
    EXPECT_TRUE(dock->InitFromRecord(GetRecordIdByName("Dock")));
    dock->PlaceAtCell(x, y, 0, 0, 1);
    SetOccupancyKind(x, y, 0, kCellStructure);
    dock->answer = answer;
    docks.push_back(dock);
    return dock;
  }
  void UnregisterAll() {
    for (TDock* dock : docks) dock->Unregister();
  }
  void ReleaseAll() {
    for (TDock* dock : docks) {
      dock->Uninitialize();
      dock->Release();
    }
    docks.clear();
  }

 private:
  std::vector<TDock*> docks;
};

}  // namespace testing_support
