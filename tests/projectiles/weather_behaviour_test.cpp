// Snow cover on objects: it builds up by the block's cover / 50 up to the cover itself, and
// melts by 3 levels where the block has none; contained objects and the upper layer keep theirs.
#include "projectiles/weather_behaviour.h"

#include <gtest/gtest.h>

#include "objects/map_object_fixture.h"

namespace {

using namespace testing_support;

TEST_F(MapObjectTest, SnowSettlesOnObjectsAndMeltsWithoutCover) {
  level.SetRectangle(0, 0, 64, 64);
  LoadRecords(0x201, {Armoured("Crate", "Small", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 10)});
  TCrate* outside = Make("Crate");
  outside->PlaceAtCell(5, 5, 0, 0, 1);
  TCrate* upstairs = Make("Crate");
  upstairs->PlaceAtCell(6, 5, 1, 0, 1);
  const i32 block = BlockIndex(1, 1);
  CWeatherBehaviour behaviour;

  struct Step {
    u8 cover;
    u8 wantLevel;
    i32 wantStillCovered;
  } steps[] = {
      {120, 2, 1}, {120, 4, 1}, {5, 1, 1}, {0, 0, 0}, {255, 5, 1}, {7, 2, 1}, {255, 7, 1},
  };
  for (const Step& s : steps) {
    cellMaps.cover[block] = s.cover;
    EXPECT_EQ(behaviour.UpdateSnowOnObjects(level), s.wantStillCovered) << int(s.cover);
    EXPECT_EQ(outside->coverLevel, s.wantLevel) << int(s.cover);
    EXPECT_EQ(upstairs->coverLevel, 0) << int(s.cover);
  }
  cellMaps.cover[block] = 0;
  outside->Release();
  upstairs->Release();
}

}  // namespace
