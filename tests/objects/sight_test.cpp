// The lines of sight over the terrain and through tunnels, and the scan below the surface.
#include <gtest/gtest.h>

#include "gamedata/cell_word.h"
#include "objects/owned_object_sight.h"
#include "sight_fixture.h"

namespace {

using namespace testing_support;

// Checks the two line-of-sight functions directly on hand-made map rows, then the night hours,
// then whole scans by placed objects. Coordinates are in 256ths of a cell and Fine gives a cell's
// centre, so Fine(10) is 2688. The scan tests follow one order: place the objects, start a period,
// let the scanner look, then read the marks or the reported objects.
constexpr i32 Fine(i32 cell) { return cell * 256 + 128; }

// cellMaps is global, so the maps are cleared before each test and again after it, to keep hills
// and tunnel floors out of other tests.
class LineOfSightTest : public ::testing::Test {
 protected:
  LineOfSightTest() { Clear(); }
  ~LineOfSightTest() override { Clear(); }
  static void Clear() {
    std::memset(cellMaps.altitude, 0, sizeof cellMaps.altitude);
    std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords);
  }
};

TEST_F(LineOfSightTest, TheTerrainBlocksWhereItRisesAboveTheLine) {
  struct Case {
    const char* name;
    i32 hillX;  // one cell of height hillHeight on row 10; -1 none
    u16 hillHeight;
    i32 x0, z0, x1, z1;
    bool clear;
  };
  // The line's height is interpolated between its ends. From 1100 down to 0 it stands at 550
  // halfway and clears the hill of 500; from 0 up to 600 it stands at 300 and is blocked. The
  // cells under the two ends do not block, and a line of 356 units has no step in between to test.
  const Case cases[] = {
      {"flat ground", -1, 0, Fine(10), 100, Fine(20), 100, true},
      {"a hill halfway", 15, 500, Fine(10), 100, Fine(20), 100, false},
      {"a hill below the line", 15, 99, Fine(10), 100, Fine(20), 100, true},
      {"a hill under the start", 10, 500, Fine(10), 100, Fine(20), 100, true},
      {"a hill under the end", 20, 500, Fine(10), 100, Fine(20), 100, true},
      {"looking down over the hill", 15, 500, Fine(10), 1100, Fine(20), 0, true},
      {"looking up into the hill", 15, 500, Fine(10), 0, Fine(20), 600, false},
      {"too short for a step", 11, 500, Fine(10), 0, Fine(11) + 100, 0, true},
      {"the same point", 10, 500, Fine(10), 0, Fine(10), 0, true},
      {"westward", 15, 500, Fine(20), 100, Fine(10), 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    if (c.hillX >= 0) cellMaps.altitude[CellIndex(c.hillX, 10)] = c.hillHeight;
    EXPECT_EQ(HasTerrainLineOfSight(c.x0, Fine(10), c.z0, c.x1, Fine(10), c.z1), c.clear);
  }
}

TEST_F(LineOfSightTest, ATunnelSightNeedsTheFloorAllTheWay) {
  struct Case {
    const char* name;
    i32 gapX;  // the one cell of row 10 without a layer-1 floor; -1 none
    i32 x1;
    bool clear;
  };
  // As over the terrain, only the cells between the ends count: a missing floor at cell 13 breaks
  // the sight from 10 to 16, while one at 10 or 16 does not. At 300 units nothing in between is
  // tested.
  const Case cases[] = {
      {"floor all the way", -1, Fine(16), true},
      {"a gap halfway", 13, Fine(16), false},
      {"a gap under the end", 16, Fine(16), true},
      {"a gap under the start", 10, Fine(16), true},
      {"too short for a step", 10, Fine(10) + 300, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    for (i32 x = 0; x < kMapSize; ++x)
      if (x != c.gapX) cellMaps.cellWords[CellIndex(x, 10)] = kCellLayer1Floor;
    EXPECT_EQ(HasTunnelLineOfSight(Fine(10), Fine(10), c.x1, Fine(10)), c.clear);
  }
}

TEST(DayCycle, TheNightLastsFromStep195ToStep80) {
  // A step is 64 ticks and the day has 256 steps, so night runs over the wrap from 195 through 255
  // and 0 to 80. Step 256 counts as 0, which is night, and 356 as 100, which is day.
  for (auto [step, night] : {std::pair{0u, true}, {80u, true}, {81u, false}, {194u, false},
                             {195u, true}, {255u, true}, {256u, true}, {356u, false}})
    EXPECT_EQ(IsNightAtTick(step << 6), night) << step;
}

class UndergroundSightTest : public SightTest {
 protected:
  UndergroundSightTest() {
    LoadRecords(0x101, {SightRecord("Scout", 8), SightRecord("Target", 2)});
    for (i32 x = 0; x < kMapSize; ++x) cellMaps.cellWords[CellIndex(x, 10)] = kCellLayer1Floor;
  }
};

TEST_F(UndergroundSightTest, BelowTheSurfaceOnlyTheNextBlocksOfTheUpperLayerAreSeen) {
  auto* scanner = Place("Scout", &blueSide, 10, 10, 1);
  auto* nearTunnel = Place("Target", &redSide, 14, 10, 1);
  auto* farTunnel = Place("Target", &redSide, 20, 10, 1);  // two blocks away
  auto* surface = Place("Target", &redSide, 12, 10, 0);
  // Hidden objects are found only from closer by: this one, 3 cells off, is seen and the one 5
  // cells off is not, though the plain target at 4 cells is.
  auto* hiddenNear = Place("Target", &redSide, 13, 10, 1);
  auto* hiddenFar = Place("Target", &redSide, 15, 10, 1);
  hiddenNear->flags |= kFlagHidden;
  hiddenFar->flags |= kFlagHidden;
  ASSERT_EQ(scanner->GetLevel(), 1);
  StartPeriod(0);  // night does not matter below
  scanner->UpdateSight();
  const u16 blue = blueSide.GetPlayerBit();
  EXPECT_TRUE(nearTunnel->IsFullyVisibleTo(blue));
  EXPECT_FALSE(farTunnel->IsFullyVisibleTo(blue));
  EXPECT_FALSE(surface->IsFullyVisibleTo(blue));
  EXPECT_TRUE(hiddenNear->IsFullyVisibleTo(blue));
  EXPECT_FALSE(hiddenFar->IsFullyVisibleTo(blue));

  // Cell 12 lies between the scanner at 10 and the near target at 14, so the gap cuts the line
  // between them.
  cellMaps.cellWords[CellIndex(12, 10)] = 0;
  // Two periods start without a scan in between, so that the mark left by the first scan has run
  // out before the second scan is judged.
  StartPeriod(21);
  StartPeriod(42);
  scanner->UpdateSight();
  EXPECT_FALSE(nearTunnel->IsFullyVisibleTo(blue)) << "the tunnel is broken";
}

TEST_F(UndergroundSightTest, AScanReportsObjectsWithoutOwnerButMarksNothingOnThem) {
  auto* scanner = Place("Scout", &blueSide, 10, 10);
  auto* crate = Make<TCrate>("Target");
  crate->PlaceAtCell(12, 10, 0, 0, 1);
  // The mask is emptied first, so that any bit set by the scan would show.
  crate->SetVisibleMask(0);
  StartPeriod(kMapSize);
  scanner->UpdateSight();
  EXPECT_TRUE(scanner->Saw(crate));
  EXPECT_EQ(crate->visibleMask, 0);
  // The crate was made with Make and is not in the fixture's list, so the test itself takes it off
  // the map and releases it.
  crate->SetPosition(crate->position, crate->angles, 2);
  crate->Release();
}

TEST_F(UndergroundSightTest, TheTicksScanOnlyWithTickFlagBitZero) {
  struct Case {
    const char* name;
    bool reduced;
    u32 tickFlags;
    bool scans;
  };
  // Only bit 0 decides: 1 and 3 contain it and scan, 6 and 2 do not. Both kinds of tick follow the
  // same rule.
  const Case cases[] = {
      {"full tick, bit 0", false, 1, true},
      {"full tick, other bits", false, 6, false},
      {"reduced tick, bit 0", true, 3, true},
      {"reduced tick, other bits", true, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Objects of earlier cases stay on the same cells until the fixture removes them. Each case
    // asks its own scanner about its own target, so they do not disturb the result.
    auto* scanner = Place("Scout", &blueSide, 10, 10);
    auto* target = Place("Target", &redSide, 12, 10);
    StartPeriod(kMapSize);
    if (c.reduced)
      scanner->TickReduced(c.tickFlags);
    else
      scanner->Tick(c.tickFlags);
    EXPECT_EQ(scanner->Saw(target), c.scans);
  }
}

}  // namespace
