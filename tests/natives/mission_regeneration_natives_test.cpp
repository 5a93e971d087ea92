// The mission natives that restore hit points and ammunition in an area, put the production
// points back, hand out unit handles, keep the world's map signs and switch the sounds.
#include "mission_natives_fixture.h"

#include <climits>

#include "gamedata/level_services.h"
#include "support/scoped_service.h"

namespace {

using mission_testing::MissionNativesTest;
using testing_support::kPassive;
using testing_support::kUnit;
using TPiece = mission_testing::TMissionPiece;

class MissionRegenerationNativesTest : public MissionNativesTest {
 protected:
  // A worn piece of the owner on every cell of the square around the centre.
  void Square(i32 cx, i32 cy, i32 half, CObjectOwner* owner) {
    // Rows on the outside, columns inside. Restored walks the pieces in the order they were
    // placed, so the expected offsets must be listed in this same order or the comparison fails.
    for (i32 y = cy - half; y <= cy + half; ++y)
      for (i32 x = cx - half; x <= cx + half; ++x) {
        if (!IsCellOnMap(x, y)) continue;
        TPiece* piece = Put(kUnit, owner, x, y);
        piece->hitPoints = 1;
      }
  }
  // The restored pieces as offsets from the centre.
  std::vector<std::pair<i32, i32>> Restored(i32 cx, i32 cy) {
    std::vector<std::pair<i32, i32>> cells;
    // Full hit points are the only sign of a restored piece, so each piece has to be worn down
    // before the call.
    for (TPiece* piece : pieces)
      if (piece->hitPoints == piece->maxHitPoints)
        cells.push_back({piece->position.CellX() - cx, piece->position.CellY() - cy});
    return cells;
  }
  void Regenerate(u32 mask, i32 x, i32 y, i32 layer, i32 radius) {
    Call(2244, {Host(), mask, u32(x), u32(y), u32(layer), u32(radius)});
  }
};

using Offsets = std::vector<std::pair<i32, i32>>;

TEST_F(MissionRegenerationNativesTest, TheAreaIsAnOctagonWithinTheBlocksInRange) {
  struct Case {
    i32 radius;
    Offsets restored;
  };
  // Named after their side length: radius 1 covers the full 3 by 3 square, and radius 2 covers 5
  // by 5 without its corners, where 2 + 2 reaches 4, which leaves 21 cells.
  Offsets three, five;
  for (i32 dy = -1; dy <= 1; ++dy)
    for (i32 dx = -1; dx <= 1; ++dx) three.push_back({dx, dy});
  for (i32 dy = -2; dy <= 2; ++dy)
    for (i32 dx = -2; dx <= 2; ++dx)
      if (std::abs(dx) + std::abs(dy) < 4) five.push_back({dx, dy});
  const Case cases[] = {{0, {{0, 0}}}, {1, three}, {2, five}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    // Pieces restored in the case before would be counted again, so each case starts with none.
    ReleasePieces();
    // The square is 7 by 7, wider than the largest area tested, so a native reaching too far is
    // caught as well.
    Square(41, 41, 3, &Owner(2));
    Regenerate(1u << 2, 41, 41, 0, c.radius);
    EXPECT_EQ(Restored(41, 41), c.restored);
  }
  ReleasePieces();
  Put(kUnit, &Owner(2), 8, 8)->hitPoints = 1;
  Put(kUnit, &Owner(2), 7, 8)->hitPoints = 1;
  // Cells 0 to 3 form the centre's block. (7, 8) lies in block (1, 2) and is restored, while (8,
  // 8) lies in block (2, 2), two blocks away on both axes, and is not reached.
  Regenerate(1u << 2, 3, 3, 0, 7);
  EXPECT_EQ(Restored(3, 3), (Offsets{{4, 5}})) << "the block step leaves (8, 8) out";
  EXPECT_TRUE(Lines().empty());
}

TEST_F(MissionRegenerationNativesTest, TheMaskChoosesThePlayersAndBit15ThePassives) {
  TPiece* fifteen = Put(kUnit, &Owner(15), 60, 60);
  TPiece* passive = Put(kPassive, nullptr, 61, 60);
  TPiece* other = Put(kUnit, &Owner(3), 62, 60);
  TPiece* upper = Put(kUnit, &Owner(15), 60, 60, 1);
  for (TPiece* piece : pieces) piece->hitPoints = 2;
  Regenerate(0, 60, 60, 0, 8);
  // A centre of (0, 0) would give plain cells, but here the list just has to be empty.
  EXPECT_EQ(Restored(0, 0), Offsets{}) << "mask 0 takes nothing";
  // The test's pieces are no owned objects whatever class they claim: the passive alone.
  Call(2243, {Host(), 0x8000, 61, 60, 0, 0});
  EXPECT_EQ(passive->hitPoints, 2) << "ammunition only reaches owned objects";
  // 0x18000 is bit 15 together with bit 16. Bit 15 takes both player 15 and the passive without an
  // owner, and the extra bit does not get in the way.
  Regenerate(0x18000, 60, 60, 0, 8);
  EXPECT_EQ(fifteen->hitPoints, 10);
  EXPECT_EQ(passive->hitPoints, 10);
  EXPECT_EQ(other->hitPoints, 2);
  EXPECT_EQ(upper->hitPoints, 2) << "another layer";

  // Extreme centres and radii must neither fail nor print. The hit points are checked before this
  // loop, since mask 0xFFFF with a huge radius may restore the other pieces too.
  for (i32 radius : {INT_MAX, -1, INT_MIN})
    for (i32 x : {INT_MAX, INT_MIN, 60}) {
      Regenerate(0xFFFF, x, x, 0, radius);
      Call(2243, {Host(), 1u << 4, u32(x), u32(x), 1, u32(radius)});
    }
  Regenerate(0x8000, 60, 60, 0, 0);
  Call(2244, {0, 0xFFFF, 60, 60, 0, 8});
  Call(2243, {0, 0xFFFF, 60, 60, 0, 8});
  EXPECT_TRUE(Lines().empty()) << "the regeneration natives print nothing";
}

// Records what the level asks of the object model for its production points.
class TProductionPoints : public ILevelObjects {
 public:
  void PlaceProductionPointObjects(CLevelMaps& level) override {
    calls.push_back("place");
    // Marks the points as placed on behalf of the level, which the test reads at the end.
    level.productionPointsPlaced = 1;
  }
  // Leaves the placed mark alone. The test still expects a single removal for two calls with 0, so
  // the double is not what keeps track of it.
  void RemoveProductionPointObjects(CLevelMaps&) override { calls.push_back("remove"); }
  std::vector<std::string> calls;
};

TEST_F(MissionRegenerationNativesTest, ProductionPointsComeOffAndBackOnceEach) {
  TProductionPoints points;
  // Declared after the double, so it goes out of scope first and the service no longer points at
  // the double when that is destroyed.
  testing_support::ScopedService<ILevelObjects> served(levelObjects, points);
  // The points count as placed at the start, so this call does nothing. The first 0 removes them,
  // the second does nothing, 5 counts as on and places them, and the last two change nothing.
  Call(2242, {Host(), 1});
  Call(2242, {Host(), 0});
  Call(2242, {Host(), 0});
  Call(2242, {Host(), 5});
  Call(2242, {Host(), 1});
  Call(2242, {0, 0});
  EXPECT_EQ(points.calls, (std::vector<std::string>{"remove", "place"}));
  EXPECT_EQ(level.productionPointsPlaced, 1);

  TPiece* piece = Put(kUnit, &Owner(1), 5, 5);
  const u32 handle = ScriptObjectHandle(ScriptMachine(), piece);
  // The native hands back the handle it was given, and a 0 comes back as 0 without an error line.
  EXPECT_EQ(Call(2241, {handle}), handle);
  EXPECT_EQ(Call(2241, {0}), 0u);
  EXPECT_TRUE(Lines().empty());
}

TEST_F(MissionRegenerationNativesTest, SignsNumberInTurnAndRemoveTheFirstMatch) {
  // Same cell three times, with kinds 1, 2 and 3 to tell the signs apart, and the third on layer
  // 1.
  Call(2247, {Host(), 10, 20, 0, 1, u32(-1)});
  Call(2247, {Host(), 10, 20, 0, 2, 50});
  Call(2247, {Host(), 10, 20, 1, 3, 50});
  ASSERT_EQ(level.signs.GetSize(), 3);
  // Compared with the sign before it, because the test does not rely on the number the first one
  // gets.
  EXPECT_EQ(level.signs[1].number, level.signs[0].number + 1);
  Call(2246, {Host(), 10, 20, 0});
  ASSERT_EQ(level.signs.GetSize(), 2);
  EXPECT_EQ(level.signs[0].kind, 2) << "the first match went";
  // No sign has layer 2: the list stays as it is and no line is printed.
  Call(2246, {Host(), 10, 20, 2});
  EXPECT_EQ(level.signs.GetSize(), 2);

  // Fills the list to its limit directly, so the next sign is the first one refused.
  level.signs.SetSize(4096);
  Call(2247, {Host(), 1, 2, 0, 0, 5});
  EXPECT_EQ(level.signs.GetSize(), 4096) << "a world keeps at most 4,096 signs";
  Call(2247, {0, 1, 2, 0, 0, 5});
  Call(2246, {0, 1, 2, 0});
  EXPECT_EQ(Lines(), (std::vector<std::string>{Line(Host(), "AddWorldMapSign()"),
                                               Line(0, "AddWorldMapSign()"),
                                               Line(0, "RemoveWorldMapSign()")}));
}

TEST_F(MissionRegenerationNativesTest, SoundSwitchesChangeOnlyTheirOwnBit) {
  host->interfaceSwitches = kEndMissionButton | kMissionGoalsButton;
  // The two sound bits mean off: 0 sets a bit and a nonzero word clears it. The field goes from 3
  // to 3 + 4 = 7, then 7 + 8 = 15, back to 11 when the unit sounds return, and to 3 when the
  // building sounds do.
  Call(2261, {Host(), 0});
  EXPECT_EQ(host->interfaceSwitches, 7u);
  EXPECT_FALSE(host->UnitSoundsOn());
  Call(2260, {Host(), 0});
  EXPECT_EQ(host->interfaceSwitches, 15u);
  Call(2261, {Host(), 7});
  EXPECT_EQ(host->interfaceSwitches, 11u) << "building sounds stay off";
  // -1 is nonzero and so switches the sounds on like 1 or 7.
  Call(2260, {Host(), u32(-1)});
  EXPECT_EQ(host->interfaceSwitches, 3u);
  Call(2261, {0, 7});
  Call(2260, {0, 0});
  EXPECT_EQ(Lines(), (std::vector<std::string>{Line(0, "EnableUnitSounds(7)"),
                                               Line(0, "EnableBuildingSounds(0)")}));
}

}  // namespace
