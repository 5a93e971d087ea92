// Sliding dialogs: the screen edge a dialog hides behind, the skin's table of percentages read
// safely, the slide in and out one step per interface tick with the children carried along,
// the end of a slide ending the dialog, and a turn in mid-slide going back from where it is.
#include <gtest/gtest.h>

#include <vector>

#include "support/interface_fonts.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/ui_clock.h"
#include "ui/ui_manager.h"
#include "ui_fixture.h"

namespace {

constexpr u32 kSlideShownStyle = 0x10000000;

std::vector<u32>& Ends() {
  static std::vector<u32> ends;
  return ends;
}
i32 SlideProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  if (message == kDialogDestroy) Ends().push_back(lParam);
  return CDialog::DefaultProc(dialog, message, wParam, lParam);
}

class DialogSlideTest : public testing::Test {
 protected:
  void SetUp() override { Ends().clear(); }
  // A sliding dialog of skin 0 (table N then percentages), 200 x 100 at (x, y), hidden.
  CDialog* Sliding(std::vector<u32> table, i32 x, i32 y) {
    std::vector<u32> record = {0x00030000u | u32(table.size())};
    record.insert(record.end(), table.begin(), table.end());
    ui.Skin(0, {0}, record);
    CDialog* dialog = new CDialog;
    EXPECT_EQ(dialog->Create(kStyleMaySlide, {0, 0, 10, 10}, nullptr), 1);
    dialog->rect = {0, 0, 200, 100};
    dialog->SetPosition(x, y, -1);
    return dialog;
  }
  // One interface tick: the dialog's timer message.
  static void Tick(CDialog* dialog) {
    ++UITickCount;
    dialog->OnTimer(UITickCount.load());
  }

  testing_support::ScopedFixedGlyphs glyphs;
  ui_fixture::ScopedQuadLog quads;
  ui_fixture::ScopedInterface ui;
};

// The interface's own edge (top, by default) is never used; ties go to the earlier edge.
TEST_F(DialogSlideTest, TheHiddenPositionIsJustOffTheNearestEdgeThatIsNotTheInterfaces) {
  CDialog* dialog = Sliding({4, 0, 25, 50, 75, 100}, 0, 0);
  struct Case {
    UIRect r;
    i32 asked, position, vertical;
  } const cases[] = {
      {{400, 10, 600, 110}, -1, 640, 0},  // right: 40 away, the top (110) is not offered
      {{20, 10, 220, 110}, -1, -200, 0},  // left
      {{300, 400, 500, 470}, -1, 480, 1},  // bottom
      {{300, 400, 500, 470}, 2, -200, 0},  // asked: the left edge
      {{300, 10, 500, 110}, 0, 640, 0},    // asked the own edge: the nearest other, the right
  };
  for (const Case& c : cases) {
    i32 edge = c.asked;
    EXPECT_EQ(dialog->ChooseHiddenPosition(c.r, &edge), c.position) << c.r.left << "," << c.r.top;
    EXPECT_EQ(edge, c.vertical);
  }
  dialog->Release();
}

TEST_F(DialogSlideTest, TheSlideTableGivesOnlyTheStepsItHolds) {
  struct Case {
    std::vector<u32> record;
    i32 steps;
  } const cases[] = {
      {{0x00030006, 4, 0, 25, 50, 75, 100}, 4},
      {{0x00030004, 9, 0, 50, 100}, 2},  // claims 9 steps, holds 2
      {{0x00030001, 3}, -1},             // no percentages at all
      {{0x00010001, 5}, -1},             // no table
  };
  for (const Case& c : cases) {
    CDialog dialog;
    ui.Skin(0, {0}, c.record);
    dialog.Create(0, {0, 0, 10, 10}, nullptr);
    const u32* values = nullptr;
    EXPECT_EQ(dialog.GetSlideTable(&values), c.steps) << c.record[1];
    if (c.steps > 0) {
      EXPECT_EQ(values[c.steps], 100u);
    }
  }
}

TEST_F(DialogSlideTest, ADialogSlidesInStepByStepCarryingItsChildrenAndSlidesOutBeforeItEnds) {
  CDialog* dialog = Sliding({4, 0, 25, 50, 75, 100}, 40, 200);
  ASSERT_EQ(dialog->rect.left, -200) << "hidden behind the left edge";
  CButton* button = new CButton;  // the dialog adopts it
  button->CreateNarrow("OK", kSlideShownStyle | kButtonStylePixels, {50, 210, 90, 230}, dialog, 1, nullptr);
  ASSERT_EQ(dialog->Run(SlideProc, 0, 0, 0), 1);
  CRefPtr<CDialog> held;  // the test reads it after the window stack let it go
  held.Attach(dialog);
  dialog->Show(1);
  std::vector<i32> lefts;
  for (i32 i = 0; i < 5; ++i) {
    Tick(dialog);
    lefts.push_back(dialog->rect.left);
  }
  EXPECT_EQ(lefts, (std::vector<i32>{-140, -80, -20, 40, 40}));
  EXPECT_EQ(dialog->GetAnimationCounter(), 0) << "settled";
  EXPECT_EQ(button->rect.left, 50) << "the child stands where it was laid out";
  EXPECT_EQ(dialog->GetPlacementRect().left, 40);

  EXPECT_EQ(dialog->EndDialog(7), 0) << "slides out first";
  EXPECT_EQ(CUIManager::GetWindowCount(), 1);
  lefts.clear();
  for (i32 i = 0; i < 5 && CUIManager::GetWindowCount() == 1; ++i) {
    Tick(dialog);
    lefts.push_back(dialog->rect.left);
  }
  EXPECT_EQ(lefts, (std::vector<i32>{-20, -80, -140, -200, -200}));
  EXPECT_EQ(CUIManager::GetWindowCount(), 0);
  EXPECT_EQ(Ends(), (std::vector<u32>{7}));
}

TEST_F(DialogSlideTest, TurningInMidSlideGoesBackFromWhereItIs) {
  CDialog* dialog = Sliding({4, 0, 25, 50, 75, 100}, 40, 200);
  ASSERT_EQ(dialog->Run(SlideProc, 0, 0, 0), 1);
  dialog->Release();
  dialog->Show(1);
  Tick(dialog);
  Tick(dialog);
  ASSERT_EQ(dialog->rect.left, -80);
  dialog->Show(0);
  std::vector<i32> lefts;
  for (i32 i = 0; i < 3; ++i) {
    Tick(dialog);
    lefts.push_back(dialog->rect.left);
  }
  EXPECT_EQ(lefts, (std::vector<i32>{-140, -200, -200}));
  EXPECT_NE(dialog->dialogState & kDialogHidden, 0u);
  EXPECT_EQ(CUIManager::GetWindowCount(), 1) << "hidden, not ended";
}

}  // namespace
