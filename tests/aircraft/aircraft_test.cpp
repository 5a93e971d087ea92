// The aircraft base: the cell bit under moves, removals and a rebuild, the spinning part,
// the direction rule, the target-command default and the two bytes of its stream form.
#include "aircraft_fixture.h"

#include "objects/target_command_table.h"
#include "support/aircraft_form_writer.h"

namespace testing_support {
namespace {

class AircraftBaseTest : public AircraftTest {
 protected:
  AircraftBaseTest() { LoadFleet(); }
  // The level sits above the low 13 bits of z, the height in them: level 1 at height 900 gives
  // 8192 + 900 = 9092. The fixture still releases a plane that a test has removed from the map.
  CAircraft* PlaneAt(i32 cx, i32 cy, i32 level = 0, const char* record = "Plane") {
    CAircraft* plane = Fly<CAircraft>(record);
    plane->PlaceAt(Fine(cx, cy, level << 13 | 900), CByte3{});
    return plane;
  }
};

// The bit is looked up by x and y alone, one for all levels of a cell, so an aircraft leaving the
// cell may clear it only when no other is left there on any level.
TEST_F(AircraftBaseTest, CellBitStaysWhileAnotherAircraftIsOverTheCell) {
  CAircraft* first = PlaneAt(10, 10);
  CAircraft* second = PlaneAt(10, 10);
  CAircraft* below = PlaneAt(12, 12, 1);
  CAircraft* above = PlaneAt(12, 12, 0);
  EXPECT_TRUE(Bit(10, 10));

  first->MoveTo(Fine(11, 10), first->angles);
  EXPECT_TRUE(Bit(10, 10)) << "the second aircraft is still there";
  EXPECT_TRUE(Bit(11, 10));
  second->MoveTo(Fine(9, 10), second->angles);
  EXPECT_FALSE(Bit(10, 10)) << "the last one left";

  above->MoveTo(Fine(13, 12), above->angles);
  EXPECT_TRUE(Bit(12, 12)) << "an aircraft on another level of the cell keeps it";

  // A move inside the cell does not touch the bit, even when it is wrong.
  ClearAircraftCellBit(11, 10);
  // x = 2826 and y = 2760 still fall in cell (11, 10) when divided by 256, though both fine
  // coordinates change.
  first->MoveTo(CMapPos{u16(11 * 256 + 10), u16(10 * 256 + 200), 900}, first->angles);
  EXPECT_FALSE(Bit(11, 10));

  // The level's rebuild registers the grid's objects again.
  std::memset(cellMaps.flier, 0, sizeof cellMaps.flier);
  first->RegisterSlot();
  below->RegisterSlot();
  EXPECT_TRUE(Bit(11, 10));
  EXPECT_TRUE(Bit(12, 12));

  first->Remove(0, nullptr);
  EXPECT_FALSE(Bit(11, 10));
  PlaneAt(12, 12)->Remove(0, nullptr);
  EXPECT_TRUE(Bit(12, 12)) << "the one on level 1 is still over it";
}

TEST_F(AircraftBaseTest, SpinPhaseRunsOnlyWithTheSpinFlag) {
  FakeMeshes()["Small"]->Release();
  FakeMeshes()["Small"] = new TPoseMesh("Small", 30);
  CAircraft* prop = PlaneAt(5, 5, 0, "Prop");
  CAircraft* plain = PlaneAt(6, 6);
  EXPECT_EQ(prop->spinFlags, 1);
  EXPECT_EQ(prop->flagByte & kFlagByteFlying, kFlagByteFlying);
  std::vector<u8> phases;
  for (i32 n = 0; n < 13; ++n) {
    phases.push_back(prop->GetSpinPhase());
    prop->AdvanceSpin();
    plain->AdvanceSpin();
  }
  // The phase is a byte that grows by 22: 12 * 22 = 264 wraps to 8. It is noted before each
  // advance, so the thirteenth leaves 8 + 22 = 30, the value expected below.
  EXPECT_EQ(phases, (std::vector<u8>{0, 22, 44, 66, 88, 110, 132, 154, 176, 198, 220, 242, 8}));
  EXPECT_EQ(prop->animationFrame, kSpinningPose);
  EXPECT_EQ(plain->GetSpinPhase(), 0);
  CGeneric* any = prop;
  EXPECT_EQ(any->GetSpinPhase(), 30) << "the renderer asks through the object's slot";
  EXPECT_EQ(plain->animationFrame, 0);
}

TEST_F(AircraftBaseTest, DirectionAndTargetCommandsFollowTheFamilyRules) {
  struct Case {
    CMapPos from, to;
    u8 direction;
  };
  // A full turn is 256 steps, with 0 towards falling y, 64 towards rising x and 192 towards
  // falling x; 96 is the diagonal where both rise. Equal points have no direction and answer 64.
  const Case cases[] = {
      {{100, 100, 0}, {100, 100, 0}, 64}, {{0, 0, 0}, {1, 1, 0}, 96},
      {{10, 10, 0}, {11, 9, 0}, 32},
      {{10, 10, 0}, {10, 0, 0}, 0},       {{10, 10, 0}, {0, 10, 0}, 192},
  };
  for (const Case& c : cases) EXPECT_EQ(DirectionBetween(c.from, c.to), c.direction);

  CTargetCommandTable table;
  // Neither expected code is 9, so a kind that FillTargetCommands left untouched would fail the
  // check.
  table.Fill(9);
  PlaneAt(3, 3)->FillTargetCommands(table);
  for (i32 kind = 0; kind < kTargetKinds; ++kind) {
    const bool zero = kind <= 5 || (kind >= 28 && kind <= 30) || kind >= 37;
    EXPECT_EQ(table.commandCodes[kind], zero ? 0u : 2u) << kind;
  }
}

TEST_F(AircraftBaseTest, StreamFormEndsInItsTwoBytes) {
  CAircraft* prop = PlaneAt(8, 9, 0, "Prop");
  // Advancing by 22 from 0 gives even phases only, so the odd 0xAB can come back only from the
  // stream.
  prop->spinPhase = 0xAB;
  CAircraft* loaded = ExpectOwnFields(prop, kClassAircraft, BuildAircraftFields({1, 0xAB}));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->spinPhase, 0xAB);
}

}  // namespace
}  // namespace testing_support
