// The cursor: the kinds a selection proposes for the ground and for objects, the Shift
// variants, the packed value with its overlays and click feedback, and the hover tooltip.
#include "hud/cursor_kinds.h"

#include <gtest/gtest.h>

#include "hud/selection_fixture.h"
#include "hud/view_mouse.h"

namespace {

using namespace testing_support;

TEST_F(SelectionTest, TheSelectionDecidesWhatTheGroundAndAnEnemyShow) {
  TObject* tank = Tank(local, 10, 10);
  TObject* foe = Tank(enemy, 20, 20);
  TObject* friendUnit = Tank(local, 30, 30);
  Ui().RefreshCursorKinds();
  EXPECT_EQ(Ui().GetCellCursor(40, 40), 0u) << "nothing selected: the ground";
  EXPECT_EQ(Ui().GetObjectCursor(foe), 2u) << "nothing selected: an enemy is selected by a click";
  SelectOnly({tank});
  EXPECT_EQ(Ui().GetCellCursor(40, 40), 4u) << "a tank moves to the ground";
  EXPECT_EQ(Ui().GetObjectCursor(foe), 8u) << "and attacks an enemy";
  EXPECT_EQ(Ui().GetObjectCursor(friendUnit), 2u);
  EXPECT_EQ(Ui().GetCellCursor(0, 0), 1u) << "outside the playable rectangle";
  Ui().SelectSingle(nullptr);
  EXPECT_EQ(Ui().GetCellCursor(40, 40), 0u);
}

TEST_F(SelectionTest, ShiftOverASelectedMannedObjectLetsTheCrewOutUnlessForbidden) {
  TObject* tank = Tank(local, 10, 10);
  tank->crewFlags = kCrewSeatsDefined | kCrewPresent;
  SelectOnly({tank});
  EXPECT_EQ(Ui().GetObjectCursor(tank), 2u);
  Hold(0x2A, true);
  EXPECT_EQ(Ui().GetObjectCursor(tank), 22u);
  local->EnableCommand(27, 0);
  EXPECT_EQ(Ui().GetObjectCursor(tank), 2u) << "exit commands disabled";
}

TEST_F(SelectionTest, TheCursorValuePacksShapeOverlaysAndFeedback) {
  TObject* tank = Tank(local, 10, 10);
  TObject* depot = Place(kClassBuilding, local, 20, 20);
  SelectOnly({tank});
  struct Case {
    u8 formation;
    u8 recording;
    u32 feedback;
    u32 value;
  };
  const Case cases[] = {{2, 0, 0, 0x1B},
                        {3, 0, 0, 0x13},
                        {1, 0, 0, 0x1E},
                        {2, 1, 0, 0x1C1B},
                        {2, 0, kFeedbackMove, u32(kFeedbackMove) << 24 | 0x1B}};
  for (const Case& c : cases) {
    Ui().formationSetting = c.formation;
    Ui().recordingState = c.recording;
    Ui().clickFeedbackKind = c.feedback;
    EXPECT_EQ(Ui().CursorValueAtCell(40, 40), c.value) << int(c.formation) << " " << int(c.recording);
  }
  Ui().recordingState = 0;
  Ui().clickFeedbackKind = 0;
  SelectOnly({depot});
  EXPECT_EQ(Ui().CursorValueAtCell(40, 40) & 0xFF00u, kOverlayBuilding << 8) << "a lone building";
  EXPECT_EQ(CursorShapeOfKind(2), 5);
  EXPECT_EQ(CursorShapeOfKind(8), 14);
}

TEST_F(SelectionTest, TheTooltipComesAfterTwentyCallsStillAndGoesWhenTheMouseMoves) {
  TObject* tank = Tank(local, 10, 10);
  InputCursorPos.x = 100 * 8;
  InputCursorPos.y = 100 * 8;
  for (i32 call = 1; call <= 20; ++call) {
    Ui().CursorValueForObject(tank);
    ASSERT_EQ(Ui().tooltipObject.Get(), nullptr) << "call " << call;
  }
  Ui().CursorValueForObject(tank);
  EXPECT_EQ(Ui().tooltipObject.Get(), tank) << "the 21st call";
  EXPECT_FALSE(Ui().tooltipText.IsEmpty()) << "the name format without a description key";
  InputCursorPos.x = 200 * 8;
  Ui().CursorValueForObject(tank);
  EXPECT_EQ(Ui().tooltipObject.Get(), nullptr) << "moved beyond the hover distance";

  Ui().cursorTooltipMode = 1;
  Ui().CursorValueForObject(tank);
  EXPECT_EQ(Ui().tooltipObject.Get(), tank) << "description mode shows it at once";
}

}  // namespace
