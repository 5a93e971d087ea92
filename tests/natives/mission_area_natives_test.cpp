// The mission natives on areas, the weather and the map: their checks in order, what they pass
// on, the object on a cell, ground objects near a point and the world's edges.
#include "mission_natives_fixture.h"

#include "gamedata/cell_maps.h"
#include "gamedata/class_ids.h"
#include "gamedata/weather.h"

namespace {

using mission_testing::MissionNativesTest;
using testing_support::kBuilding;
using testing_support::kPassive;
using testing_support::kUnit;
using TPiece = mission_testing::TMissionPiece;

// Calls the area, weather and map natives by their table index on a world smaller than the map, so
// that a cell can be on the map and still outside the world. Accepted calls are judged by what
// happens to pieces placed beforehand, refused ones by the error lines and by those pieces staying
// untouched. The collected lines are cleared between the halves of a test, because each comparison
// covers the whole list.
class MissionAreaNativesTest : public MissionNativesTest {
 protected:
  void SetUp() override {
    MissionNativesTest::SetUp();
    // Left 16, top 32, right 80, bottom 96. The right edge is exclusive: column 16 is accepted and
    // column 80 refused.
    level.SetRectangle(16, 32, 80, 96);
  }
  // KillArea over the words after the host.
  void Kill(std::vector<u32> words) {
    // After the host come the player mask, x, y, the layer and the radius, so {1, 20, 40, 0, 5}
    // means player 0 within 5 cells of (20, 40) on layer 0.
    words.insert(words.begin(), Host());
    Call(2299, words);
  }
};

TEST_F(MissionAreaNativesTest, AreaChecksRefuseInTheirOrderAndPrintTheirInts) {
  // Player 0's piece stands on the centre most of these calls name, so a call that slipped past
  // its check would show in the piece's state.
  TPiece* unit = Put(kUnit, &Owner(0), 20, 40);
  // Each call breaks one rule: layer 2, a mask above 16 bits, a mask of -1, x on the right edge, x
  // left of the world, no host, a percentage above 100 or below 0, layer 3, and y below the world.
  Kill({1, 20, 40, 2, 5});
  Kill({65536, 20, 40, 0, 5});
  Kill({u32(-1), 20, 40, 0, 5});
  Kill({1, 80, 40, 0, 5});
  Kill({1, 15, 40, 0, 5});
  Call(2299, {0, 1, 20, 40, 0, 5});
  Call(2295, {Host(), 1, 20, 40, 0, 5, 101});
  Call(2295, {Host(), 1, 20, 40, 0, 5, u32(-1)});
  // The seventh word, 7, is missing from the expected line: ShowArea reports five values although
  // it is given six after the host.
  Call(2293, {Host(), 1, 20, 40, 3, 5, 7});
  Call(2292, {Host(), 1, 20, 100, 0, 5});
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         Line(Host(), "KillArea(1,20,40,2,5)"),
                         Line(Host(), "KillArea(65536,20,40,0,5)"),
                         Line(Host(), "KillArea(-1,20,40,0,5)"),
                         Line(Host(), "KillArea(1,80,40,0,5)"),
                         Line(Host(), "KillArea(1,15,40,0,5)"),
                         Line(0, "KillArea(1,20,40,0,5)"),
                         Line(Host(), "DamageArea(1,20,40,0,5,101)"),
                         Line(Host(), "DamageArea(1,20,40,0,5,-1)"),
                         Line(Host(), "ShowArea(1,20,40,3,5)"),
                         Line(Host(), "HideArea(1,20,100,0,5)"),
                     }));
  EXPECT_TRUE(unit->IsActive()) << "nothing destroyed";
  EXPECT_EQ(unit->hits, 0);

  Lines().clear();
  TPiece* edge = Put(kUnit, &Owner(0), 16, 40);
  Kill({1, 16, 40, 0, 0});
  EXPECT_FALSE(edge->IsActive()) << "the left edge lies in the world";
  EXPECT_TRUE(Lines().empty());
}

TEST_F(MissionAreaNativesTest, EachAreaNativeReachesItsAction) {
  TPiece* damaged = Put(kUnit, &Owner(1), 40, 50);
  damaged->hitPoints = damaged->maxHitPoints = 100;
  // Mask 2 is bit 1, player 1. A percentage of 0 still counts as a hit, and 30 percent of 100
  // points then leaves 70.
  Call(2295, {Host(), 2, 40, 50, 0, 3, 0});
  EXPECT_EQ(damaged->hits, 1) << "0 percent is passed on";
  EXPECT_EQ(damaged->hitPoints, 100);
  Call(2295, {Host(), 2, 40, 50, 0, 3, 30});
  EXPECT_EQ(damaged->hitPoints, 70);

  TPiece* cleared = Put(kUnit, &Owner(1), 42, 50);
  Call(2297, {Host(), 2, 42, 50, 0, 0});
  EXPECT_FALSE(cleared->IsActive());
  EXPECT_EQ(cleared->hits, 0) << "cleared, not destroyed";

  TPiece* building = Put(kBuilding, &Owner(1), 44, 50);
  // The same building goes through three natives, and the order matters: 2298 and 2296 must leave
  // it standing, so 2299, which destroys it, comes last.
  Call(2298, {Host(), 2, 44, 50, 0, 0});
  EXPECT_TRUE(building->IsActive()) << "the second kill spares the building's hull";
  Call(2296, {Host(), 2, 44, 50, 0, 0});
  EXPECT_TRUE(building->IsActive());
  Call(2299, {Host(), 2, 44, 50, 0, 0});
  EXPECT_FALSE(building->IsActive());
  EXPECT_TRUE(Lines().empty());
}

TEST_F(MissionAreaNativesTest, GetUnitTriesBothSearchesAndIsUnitNearPointSkipsAircraft) {
  TPiece* squad = Put(kClassHumanSquad, &Owner(1), 30, 40);
  // The mark is put into the squad map by hand, because the lookup of this squad goes through that
  // map. It is taken out again once the lookups are done.
  cellMaps.squadPresence[0][CellIndex(30, 40)] = 1;
  EXPECT_EQ(Object(Call(2291, {Host(), 30, 40})), squad) << "found by the second search";
  // The count is taken after the first lookup and compared after the second, so a reference kept
  // by the second call would show.
  const u32 references = squad->GetRefCount();
  EXPECT_EQ(Object(Call(2290, {Host(), 30, 40, 0})), squad);
  EXPECT_EQ(squad->GetRefCount(), references) << "the script holds no reference";
  EXPECT_EQ(Call(2291, {Host(), 31, 40}), 0u) << "an empty cell";
  EXPECT_TRUE(Lines().empty());
  cellMaps.squadPresence[0][CellIndex(30, 40)] = 0;

  Call(2291, {Host(), 80, 40});
  // Both forms report under the name GetUnit; the one with a layer word prints three values and
  // the other two.
  Call(2290, {Host(), 30, 40, 2});
  Call(2291, {0, 30, 40});
  EXPECT_EQ(Lines(), (std::vector<std::string>{Line(Host(), "GetUnit(80,40)"),
                                               Line(Host(), "GetUnit(30,40,2)"),
                                               Line(0, "GetUnit(30,40)")}));
  Lines().clear();

  // The aircraft stands alone at the centre first, so the answer 0 can only come from skipping it.
  // The unit added next is 2 columns away, inside the radius of 4.
  Put(kClassAircraft, &Owner(3), 50, 60);
  EXPECT_EQ(Call(2289, {Host(), 50, 60, 0, 4, 1u << 3}), 0u) << "only aircraft near";
  Put(kUnit, &Owner(3), 52, 60);
  EXPECT_EQ(Call(2289, {Host(), 50, 60, 0, 4, 1u << 3}), 1u);
  EXPECT_EQ(Call(2289, {Host(), 50, 60, 0, 4, 1u << 4}), 0u) << "another player's mask";
  EXPECT_EQ(Call(2289, {Host(), 50, 60, 2, 4, 1u << 3}), 0u) << "a bad layer answers 0";
  // The largest radius must still find the unit, so the bounds worked out from centre and radius
  // may not wrap around. A radius of -1, further down, finds nothing.
  EXPECT_EQ(Call(2289, {Host(), 50, 60, 0, 0x7FFFFFFF, 1u << 3}), 1u);
  EXPECT_EQ(Call(2289, {Host(), u32(-5000), 0x7FFFFFFF, 0, 0x7FFFFFFF, 1u << 3}), 1u)
      << "the cell is clipped to the map";
  EXPECT_EQ(Call(2289, {Host(), 50, 60, 0, u32(-1), 1u << 3}), 0u);
  EXPECT_EQ(Call(2289, {0, 50, 60, 0, 4, 8}), 0u);
  // The bad layer and the negative radius above answered 0 in silence; a missing host is what gets
  // reported here.
  EXPECT_EQ(Lines(), std::vector<std::string>{Line(0, "IsUnitNearPoint(50,60,0)")});
}

TEST_F(MissionAreaNativesTest, TheEdgesAreTheWorldsRectangle) {
  EXPECT_EQ(Call(2288, {Host()}), 16u);
  EXPECT_EQ(Call(2286, {Host()}), 32u);
  // The right edge less the left: 80 - 16 = 64.
  EXPECT_EQ(Call(2287, {Host()}) - Call(2288, {Host()}), 64u) << "the width";
  EXPECT_EQ(Call(2285, {Host()}), 96u);
  EXPECT_EQ(Call(2285, {0}), 0u);
  EXPECT_EQ(Lines(), std::vector<std::string>{Line(0, "GetBottom()")});
}

TEST_F(MissionAreaNativesTest, WeatherNativesPassTheirWordsOnAndReportAllOfThemWithoutHost) {
  Call(2307, {Host(), 40, 50, 10, 5, 20, 5, 3});
  Call(2304, {Host(), 40, 50, 10, 5, 20, 5, 2, 4});
  ASSERT_EQ(level.weather.effects.GetSize(), 2);
  EXPECT_TRUE(level.GetWeatherState());
  // The effects are kept in the order of the calls: rain at index 0, the meteor rain at index 1.
  const CWeatherEffect& meteors = level.weather.effects[1];
  EXPECT_EQ(meteors.x, 40);
  EXPECT_NE(meteors.direction, -1) << "drawn at random for the -1 the native adds";
  EXPECT_TRUE(Lines().empty());
  // Centres far off the map: the distances between effects stay in range.
  Call(2305, {Host(), 0x7FFFFFFF, 0x80000000, 10, 5, 20, 5, 3, 2, 2});
  Call(2302, {Host(), 0x80000000, 0x7FFFFFFF});
  for (i32 tick = 0; tick < 10; ++tick) level.weather.Tick(0);
  ASSERT_EQ(level.weather.effects.GetSize(), 4);

  // The words count up from 1, so a swapped or dropped word would show in the printed line.
  // Without a host the calls add no effect, as the unchanged count of 4 confirms.
  Call(2307, {0, 1, 2, 3, 4, 5, 6, 7});
  Call(2304, {0, 1, 2, 3, 4, 5, 6, 7, 8});
  Call(2305, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  Call(2303, {0, 1, 2, 3, 4, 5});
  Call(2302, {0, 1, 2});
  Call(2300, {0, 1, 2, 3});
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         Line(0, "Rain(1,2,3,4,5,6,7)"), Line(0, "MeteorRain(1,2,3,4,5,6,7,8)"),
                         Line(0, "Storm(1,2,3,4,5,6,7,8,9)"), Line(0, "Wind(1,2,3,4,5)"),
                         Line(0, "RemoveCloud(1,2)"), Line(0, "Meteor(1,2,3)")}));
  EXPECT_EQ(level.weather.effects.GetSize(), 4);
}

}  // namespace
