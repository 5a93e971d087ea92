// The level's production-points-placed switch: placing once, removing only what was placed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedata/cell_maps.h"
#include "gamedata/level_services.h"
#include "support/scoped_service.h"

namespace {

using testing_support::ScopedService;

// Runs CLevelMaps::SetProductionPointsPlaced through a table of cases against a recorder that
// stands in as the levelObjects service and logs the calls it gets. Recorder and level share the
// flag productionPointsPlaced: the recorder sets it on placing, but its remove leaves it alone, so
// the 0 expected after a removal has to come from the level itself.
struct CRecordedPointObjects : ILevelObjects {
  void PlaceProductionPointObjects(CLevelMaps& level) override {
    calls.push_back("place");
    if (placesThem) level.productionPointsPlaced = 1;
  }
  void RemoveProductionPointObjects(CLevelMaps&) override { calls.push_back("remove"); }
  std::vector<std::string> calls;
  bool placesThem = true;
};

TEST(ProductionPointsTest, TheSwitchPlacesOnceAndRemovesWhatStands) {
  CRecordedPointObjects objects;
  ScopedService<ILevelObjects> served(levelObjects, objects);
  CLevelMaps level;
  struct Case {
    i32 placedBefore;
    i32 on;
    bool placesThem;
    std::vector<std::string> calls;
    i32 placedAfter;
  } cases[] = {
      {0, 1, true, {"place"}, 1},
      {0, 1, false, {"place"}, 0},  // no production-point record: nothing stands
      {1, 1, true, {}, 1},
      {1, 0, true, {"remove"}, 0},
      {0, 0, true, {}, 0},
  };
  for (const Case& c : cases) {
    // Recorder and level outlive a case, so log, behaviour and flag are set afresh before the
    // switch is thrown.
    objects.calls.clear();
    objects.placesThem = c.placesThem;
    level.productionPointsPlaced = c.placedBefore;
    level.SetProductionPointsPlaced(c.on);
    EXPECT_EQ(objects.calls, c.calls) << c.placedBefore << " " << c.on;
    EXPECT_EQ(level.productionPointsPlaced, c.placedAfter) << c.placedBefore << " " << c.on;
  }
}

}  // namespace
