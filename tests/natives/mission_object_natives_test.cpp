// The mission natives on mark points, the terrain type, the game rectangle, artefacts and
// passives.
#include "mission_natives_fixture.h"

#include "buildings/mission_fixture.h"
#include "buildings/passives/artefact.h"
#include "buildings/passives/passive.h"
#include "gamedata/block_grid.h"
#include "gamedata/terrain_set.h"
#include "objects/top_objects.h"

namespace {

using mission_testing::MissionNativesTest;
using testing_support::MissionPassiveRecord;

// Creates artefacts and passives through the natives from a few loaded records, and checks them as
// real objects with their value, owner, direction and place in the block lists. The host's mark
// points and game rectangle and the terrain type are covered on the way. Handles returned by the
// natives are turned back into objects for the checks, and a handle of 0 means that nothing was
// made.
class MissionObjectNativesTest : public MissionNativesTest {
 protected:
  void SetUp() override {
    MissionNativesTest::SetUp();
    // Both classes are registered here because the natives have to build real objects from the
    // records. "Tank" belongs to neither and serves as the record that CreatePassive must refuse.
    classes.Add<CArtefact>(kClassArtefact).Add<CPassive>(kClassPassive);
    LoadRecords(0, {MissionPassiveRecord("artA", kClassArtefact, 0, 48),
                    MissionPassiveRecord("artB", kClassArtefact, 0, 48),
                    MissionPassiveRecord("Rock", kClassPassive, 0),
                    testing_support::OwnedRecord("Tank", 10)});
  }
  void TearDown() override {
    // Objects made by the natives are not in the fixture's list of pieces, so the base class would
    // not release them. The grid is emptied first, while the host and the natives are still in
    // place.
    ClearBlockGrid();
    MissionNativesTest::TearDown();
  }
  // Gives null when the object is not an artefact, so a check for null also covers the class.
  CArtefact* Artefact(u32 handle) { return dynamic_cast<CArtefact*>(Object(handle)); }
  // The artefacts on the cell's block in list order.
  static std::vector<CMapObject*> ArtefactsAt(i32 x, i32 y) {
    std::vector<CMapObject*> found;
    // A block covers 4 by 4 cells, so cell (40, 40) is in block (10, 10). The result holds the
    // artefacts of the whole block on both layers; returning false keeps the walk going to the
    // end.
    WalkTopObjects(BlockIndex(x >> 2, y >> 2), [&](CMapObject& object) {
      if (IsOfClass(object.GetClassId(), kClassArtefact)) found.push_back(&object);
      return false;
    });
    return found;
  }

  testing_support::ScopedClasses classes;
};

TEST_F(MissionObjectNativesTest, MarkPointsAnswerGlobalCellsAndTheCentreWhenMissing) {
  level.SetRectangle(0, 80, 64, 160);
  // The point is set and read back in global cells: row 87 comes back as 87, not as 7 from the
  // world's top at 80.
  level.SetMarkPoint(7, 3, 87, 1, 0);
  EXPECT_EQ(Call(2279, {Host(), 7}), 1u);
  EXPECT_EQ(Call(2278, {Host(), 7}), 3u);
  EXPECT_EQ(Call(2277, {Host(), 7}), 87u);
  EXPECT_EQ(Call(2276, {Host(), 7}), 1u);
  EXPECT_EQ(Call(2279, {Host(), 8}), 0u);
  EXPECT_TRUE(Lines().empty()) << "a missing point is no error for PointExist";

  // Left becomes 5 so that the centre falls between two cells: (5 + 64) / 2 is 34.5 and is cut to
  // 34, while (80 + 160) / 2 is 120.
  level.SetRectangle(5, 80, 64, 160);
  EXPECT_EQ(Call(2278, {Host(), 8}), 34u);
  EXPECT_EQ(Call(2277, {Host(), 8}), 120u);
  EXPECT_EQ(Call(2276, {Host(), 8}), 0u);
  // A missing host is reported by PointExist too, although a missing point is not.
  EXPECT_EQ(Call(2279, {0, 8}), 0u);
  EXPECT_EQ(Call(2278, {0, 8}), 0u);
  EXPECT_EQ(Lines(), (std::vector<std::string>{Line(Host(), "GetPointX(8)"),
                                               Line(Host(), "GetPointY(8)"),
                                               Line(Host(), "GetPointZ(8)"),
                                               Line(0, "PointExist(8)"), Line(0, "GetPointX(8)")}));
}

TEST_F(MissionObjectNativesTest, TerrainTypeAndTheGameRectangle) {
  // 200 is beyond the range of a signed byte, so an answer widened with its sign would not match.
  terrainSet.terrainType = 200;
  EXPECT_EQ(Call(2259, {Host()}), 200u);
  terrainSet.terrainType = 0;
  // The words are left, top, right and bottom. Left 10 with right 5 is taken without swapping.
  Call(2245, {Host(), 10, 20, 5, 30});
  EXPECT_EQ(host->gameRect.left, 10) << "left above right is stored as it is";
  EXPECT_EQ(host->gameRect.right, 5);
  // One negative edge refuses the whole call, so the top stays 20 from the first rectangle. The
  // all-zero rectangle further down is valid and is stored.
  Call(2245, {Host(), u32(-1), 0, 0, 0});
  Call(2245, {0, 1, 2, 3, 4});
  EXPECT_EQ(host->gameRect.top, 20) << "the old rectangle stays";
  Call(2245, {Host(), 0, 0, 0, 0});
  EXPECT_EQ(host->gameRect.bottom, 0);
  EXPECT_EQ(Call(2259, {0}), 0u);
  EXPECT_EQ(Lines(), (std::vector<std::string>{Line(Host(), "SetGameRect(-1,0,0,0)"),
                                               Line(0, "SetGameRect(1,2,3,4)"),
                                               Line(0, "GetTerrainType()")}));
}

TEST_F(MissionObjectNativesTest, ArtefactsCarryTheirNumberPlayerAndMask) {
  CArtefact* free = Artefact(Call(2275, {Host(), Text("artA"), 10, 90, 0, 5}));
  ASSERT_NE(free, nullptr);
  EXPECT_EQ(free->value, 5u);
  EXPECT_EQ(free->ownerSlot, -1);
  EXPECT_EQ(free->GetVisibleMask(), 0xFFFF);
  EXPECT_EQ(free->GetCellX(), 10);
  // None of these numbers gives the artefact an owner, yet it is created all the same and its slot
  // stays -1.
  for (u32 player : {u32(-5), 99u, 15u}) {
    CArtefact* owned = Artefact(Call(2274, {Host(), Text("artB"), 12, 90, 0, 6, player}));
    ASSERT_NE(owned, nullptr) << player;
    EXPECT_EQ(owned->ownerSlot, -1) << "no player " << i32(player);
  }
  // An unknown name, a null name and a record of another class answer 0 in silence. Bad layers, a
  // cell off the map and a missing host, tested next, print a line.
  EXPECT_EQ(Call(2275, {Host(), Text("missing"), 10, 90, 0, 5}), 0u);
  EXPECT_EQ(Call(2275, {Host(), 0, 10, 90, 0, 5}), 0u);
  EXPECT_EQ(Call(2275, {Host(), Text("Rock"), 10, 90, 0, 5}), 0u) << "no artefact record";
  EXPECT_TRUE(Lines().empty());

  // This form takes no player word, and its line prints 0 in that place; CreateArtefact2 prints
  // the player it was given.
  Call(2275, {Host(), Text("artA"), 10, 90, 2, 5});
  Call(2274, {Host(), Text("artA"), 10, 90, 2, 5, 3});
  Call(2275, {Host(), Text("artA"), 256, 90, 0, 5});
  Call(2275, {0, Text("artA"), 10, 90, 0, 5});
  EXPECT_EQ(Lines(), (std::vector<std::string>{Line(Host(), "CreateArtefact('artA',10,90,2,5,0)"),
                                               Line(Host(), "CreateArtefact2('artA',10,90,2,5,3)"),
                                               Line(Host(), "CreateArtefact('artA',256,90,0,5,0)"),
                                               Line(0, "CreateArtefact('artA',10,90,0,5,0)")}));
}

TEST_F(MissionObjectNativesTest, PassivesKeepTheQuarterDirectionAndRefuseOtherRecords) {
  CGeneric* rock = Object(Call(2271, {Host(), 20, 30, 0, 100, Text("Rock")}));
  ASSERT_NE(rock, nullptr);
  // The direction is cut down to a multiple of 64: 100 becomes 64 and 255 becomes 192.
  EXPECT_EQ(rock->GetDirection(), 64);
  CGeneric* turned = Object(Call(2271, {Host(), 24, 30, 0, 255, Text("Rock")}));
  ASSERT_NE(turned, nullptr);
  EXPECT_EQ(turned->GetDirection(), 192);
  // An artefact record is accepted here as well, but the call has no words for a number or a
  // player, so both keep their unset values.
  CArtefact* artefact = Artefact(Call(2271, {Host(), 28, 30, 0, 0, Text("artA")}));
  ASSERT_NE(artefact, nullptr);
  EXPECT_EQ(artefact->value, 0xFFFFFFFFu) << "number and player stay unset";
  EXPECT_EQ(artefact->ownerSlot, -1);
  EXPECT_TRUE(Lines().empty());

  // The refusals differ in their text: a record of the wrong class and an unknown name get a
  // message with the cell, while a null name, a cell off the map and a bad layer print the name
  // alone.
  EXPECT_EQ(Call(2271, {Host(), 20, 34, 0, 0, Text("Tank")}), 0u);
  EXPECT_EQ(Call(2271, {Host(), 20, 34, 0, 0, Text("None")}), 0u);
  EXPECT_EQ(Call(2271, {Host(), 20, 34, 0, 0, 0}), 0u);
  EXPECT_EQ(Call(2271, {Host(), 300, 34, 0, 0, Text("Rock")}), 0u);
  EXPECT_EQ(Call(2271, {Host(), 20, 34, 2, 0, Text("Rock")}), 0u);
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         Line(Host(), "CreatePassive - not passive('Tank',20, 34)"),
                         Line(Host(), "CreatePassive - Bad ID('None',20, 34)"),
                         Line(Host(), "CreatePassive('')"),
                         Line(Host(), "CreatePassive('Rock')"),
                         Line(Host(), "CreatePassive('Rock')"),
                     }));
}

TEST_F(MissionObjectNativesTest, RemoveArtefactTakesTheFirstMatchOfTheBlockList) {
  // Two artefacts on layer 0 and one on layer 1 of the same cell, so that a removal can be checked
  // for both its order and its layer.
  Call(2275, {Host(), Text("artA"), 40, 40, 0, 1});
  Call(2275, {Host(), Text("artA"), 40, 40, 0, 2});
  Call(2275, {Host(), Text("artA"), 40, 40, 1, 3});
  std::vector<CMapObject*> before = ArtefactsAt(40, 40);
  ASSERT_EQ(before.size(), 3u);
  // The first layer 0 artefact in list order. Just one of the three is on layer 1, so if it heads
  // the list the next one must be on layer 0; the test need not know at which end objects are
  // added.
  const CMapObject* first = before[0]->position.Layer() == 0 ? before[0] : before[1];
  Call(2273, {Host(), 40, 40, 0});
  std::vector<CMapObject*> after = ArtefactsAt(40, 40);
  ASSERT_EQ(after.size(), 2u) << "one per call";
  // Compares addresses without reading the object, which may be gone after the removal.
  EXPECT_EQ(std::count(after.begin(), after.end(), first), 0);

  // "artB" is a loaded record, but no artefact on the cell uses it, so nothing goes and a line is
  // printed.
  Call(2272, {Host(), 40, 40, 0, Text("artB")});
  EXPECT_EQ(ArtefactsAt(40, 40).size(), 2u) << "the filter compares records";
  // An unknown name prints its line and then acts as if there were no filter. That takes the last
  // artefact of layer 0, so the next call finds none.
  Call(2272, {Host(), 40, 40, 0, Text("nothing")});
  EXPECT_EQ(ArtefactsAt(40, 40).size(), 1u) << "a bad name removes any record";
  Call(2273, {Host(), 40, 40, 0});
  Call(2273, {Host(), 300, 40, 0});
  Call(2273, {0, 40, 40, 1});
  EXPECT_EQ(ArtefactsAt(40, 40).size(), 1u) << "layer 1 stays";
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         Line(Host(), "RemoveArtefact - no artefact in point (40,40,0)"),
                         Line(Host(), "RemoveArtefact - bad artefact name ('nothing')"),
                         Line(Host(), "RemoveArtefact - no artefact in point (40,40,0)"),
                         Line(Host(), "RemoveArtefact - no artefact in point (300,40,0)"),
                         Line(0, "RemoveArtefact()"),
                     }));
}

}  // namespace
