// Sliding dialogs: the screen edge a dialog hides behind (also with the interface bar at the
// bottom), the skin's table of percentages read safely, the slide in and out one step per
// interface tick with the children carried along, the end of a slide ending the dialog, a turn
// in mid-slide going back from where it is, the eased and the following modes, SetShown's
// answers, and a click during a slide going to the procedure.
#include <gtest/gtest.h>

#include <vector>

#include "support/interface_fonts.h"
#include "support/scoped_service.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/ui_clock.h"
#include "ui/ui_game.h"
#include "ui/ui_manager.h"
#include "ui_fixture.h"

void RegisterTestResources();

namespace {

constexpr u32 kSlideShownStyle = 0x10000000;

std::vector<u32>& Ends() {
  static std::vector<u32> ends;
  return ends;
}
struct Message {
  u32 message, wParam, lParam;
  bool operator==(const Message&) const = default;
};
// What the procedure got besides the timer.
std::vector<Message>& Messages() {
  static std::vector<Message> messages;
  return messages;
}
i32 SlideProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  if (message == kDialogDestroy) Ends().push_back(lParam);
  if (message != kDialogTimer && message != kDialogMouseMove) Messages().push_back({message, wParam, lParam});
  return CDialog::DefaultProc(dialog, message, wParam, lParam);
}

// A dialog that counts its repaints.
class CCountingDialog : public CDialog {
 public:
  void Repaint() override {
    ++repaints;
    CDialog::Repaint();
  }
  i32 repaints = 0;
};

// The interface bar at a screen edge (0 top, 1 bottom, 2 left, 3 right).
struct InterfaceBar : IUiGame {
  u32 InterfaceOptions() override { return edge; }
  u32 edge = 0;
};

class DialogSlideTest : public testing::Test {
 protected:
  void SetUp() override {
    Ends().clear();
    Messages().clear();
  }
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

// The interface bar's edge (top by default, here also the bottom) is never used; ties go to
// the earlier edge.
TEST_F(DialogSlideTest, TheHiddenPositionIsJustOffTheNearestEdgeThatIsNotTheInterfaces) {
  InterfaceBar bar;
  testing_support::ScopedService<IUiGame> served(uiGame, bar);
  CDialog* dialog = Sliding({4, 0, 25, 50, 75, 100}, 0, 0);
  struct Case {
    u32 barEdge;
    UIRect r;
    i32 asked, position, vertical;
  } const cases[] = {
      {0, {400, 10, 600, 110}, -1, 640, 0},   // right: 40 away, the top (110) is not offered
      {0, {20, 10, 220, 110}, -1, -200, 0},   // left
      {0, {300, 400, 500, 470}, -1, 480, 1},  // bottom
      {0, {300, 400, 500, 470}, 2, -200, 0},  // asked: the left edge
      {0, {300, 10, 500, 110}, 0, 640, 0},    // asked the bar's edge: the nearest other, the right
      {1, {270, 380, 370, 470}, -1, -100, 0}, // 10 from the bottom; left and right both 370 away
      {1, {270, 380, 370, 470}, 1, -100, 0},  // asked the bar's edge
      {1, {270, 10, 370, 100}, -1, -90, 1},   // the top, 100 away
      {1, {500, 380, 600, 470}, -1, 640, 0},  // the right, 140 away
  };
  for (const Case& c : cases) {
    bar.edge = c.barEdge;
    i32 edge = c.asked;
    EXPECT_EQ(dialog->ChooseHiddenPosition(c.r, &edge), c.position)
        << c.r.left << "," << c.r.top << ", bar " << c.barEdge;
    EXPECT_EQ(edge, c.vertical);
  }
  dialog->Release();
}

// A template's extended style can name the edge: the panel in the right half slides in from the left.
TEST_F(DialogSlideTest, ATemplateCreatedVisibleSlidesInThroughTheEdgeItNames) {
  ui.Skin(0, {0}, {0x00030006, 4, 0, 25, 50, 75, 100});
  RegisterTestResources();
  CDialog* dialog = new CDialog;
  ASSERT_NE(dialog->LoadFromResource("TestSlidingLeft", nullptr), 0u);
  ASSERT_EQ(dialog->Run(SlideProc, 0, 0, 0), 1);
  dialog->Release();
  const UIRect placed = dialog->GetPlacementRect();
  ASSERT_GT(placed.left, 320) << "nearer the right edge";
  EXPECT_EQ(dialog->rect.right, 0) << "behind the left edge";
  EXPECT_EQ(dialog->GetAnimationCounter(), 3) << "sliding in";
  for (i32 i = 0; i < 5; ++i) Tick(dialog);
  EXPECT_EQ(dialog->rect.left, placed.left);
  EXPECT_EQ(dialog->GetItem(1)->rect.left - dialog->rect.left, 25 + 2) << "the button came along (2: the frame)";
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

// Without a table the dialog eases: a fifth of the way left and at least a pixel each tick,
// message 0x14 at the tick after it arrived.
TEST_F(DialogSlideTest, TheEasedModeCovers12PixelsIn3_2_2_2_1_1_1AndSettlesAtTheNextTick) {
  ui.Skin(0, {0});
  CDialog* dialog = new CDialog;
  ASSERT_EQ(dialog->Create(kStyleMaySlide, {0, 0, 10, 10}, nullptr), 1);
  dialog->rect = {28, 100, 228, 200};
  dialog->SetAnchor(0, 40, 28);
  ASSERT_EQ(dialog->Run(SlideProc, 0, 0, 0), 1);
  dialog->Release();
  Messages().clear();
  dialog->Show(1);
  EXPECT_EQ(dialog->GetAnimationCounter(), 2);
  std::vector<i32> steps;
  for (i32 i = 0; i < 7; ++i) {
    const i32 before = dialog->rect.left;
    Tick(dialog);
    steps.push_back(dialog->rect.left - before);
  }
  EXPECT_EQ(steps, (std::vector<i32>{3, 2, 2, 2, 1, 1, 1}));
  EXPECT_TRUE(Messages().empty()) << "arrived, not yet settled";
  dialog->OnTimer(UITickCount.load());
  EXPECT_TRUE(Messages().empty()) << "one step per tick, however often the timer comes";
  Tick(dialog);
  EXPECT_EQ(Messages(), (std::vector<Message>{{kDialogShown, 0, 0}}));
  EXPECT_EQ(dialog->GetAnimationCounter(), 0);
  EXPECT_EQ(dialog->rect.left, 40);
}

// Following: the dialog keeps its bottom edge with the reference window's, in one call.
TEST_F(DialogSlideTest, AFollowingDialogMovesTheWholeDistanceInOneCall) {
  CDialog* dialog = Sliding({4, 0, 25, 50, 75, 100}, 100, 200);
  dialog->SetAnchor(1, 200, 480);
  ASSERT_EQ(dialog->Run(SlideProc, 0, 0, 0), 1);
  dialog->Release();
  dialog->Show(1);
  CUIElement reference;
  reference.rect = {0, 0, 640, dialog->rect.bottom + 30};
  const i32 top = dialog->rect.top;
  Messages().clear();
  dialog->StepSlide(&reference, 0, 0, 0);
  EXPECT_EQ(dialog->rect.top, top + 30);
  EXPECT_EQ(dialog->rect.bottom, reference.rect.bottom);
  EXPECT_TRUE(Messages().empty());
  dialog->StepSlide(&reference, 0, 0, 0);
  EXPECT_EQ(Messages(), (std::vector<Message>{{kDialogShown, 0, 0}})) << "level with it: settled";
}

TEST_F(DialogSlideTest, SetShownOnAShownDialogAnswersWithoutRepaintingUnlessAsked) {
  ui.Skin(0, {0});
  CCountingDialog* dialog = new CCountingDialog;
  ASSERT_EQ(dialog->Create(kSlideShownStyle, {0, 0, 100, 100}, nullptr), 1);
  ASSERT_EQ(dialog->Run(SlideProc, 0, 0, 0), 1);
  dialog->Release();
  const i32 repaints = dialog->repaints;
  EXPECT_NE(dialog->SetShown(1, 1), 0);
  EXPECT_EQ(dialog->repaints, repaints);
  EXPECT_EQ(dialog->SetShown(1, 0), 0) << "shown";
  EXPECT_EQ(dialog->repaints, repaints + 1);
  EXPECT_EQ(dialog->SetShown(0, 1), 1) << "now hidden";
  EXPECT_NE(dialog->dialogState & kDialogHidden, 0u);
  EXPECT_EQ(dialog->GetAnimationCounter(), 0) << "no animation";
}

// Children take no input while the dialog moves: the procedure gets the click as its own.
TEST_F(DialogSlideTest, AClickDuringASlideReachesTheProcedureAsItsOwn) {
  CDialog* dialog = Sliding({4, 0, 25, 50, 75, 100}, 40, 200);
  CButton* button = new CButton;
  button->CreateNarrow("OK", kSlideShownStyle | kButtonStylePixels, {50, 210, 150, 250}, dialog, 1, nullptr);
  ASSERT_EQ(dialog->Run(SlideProc, 0, 0, 0), 1);
  dialog->Release();
  dialog->Show(1);
  for (i32 i = 0; i < 3; ++i) Tick(dialog);
  ASSERT_NE(dialog->GetAnimationCounter(), 0);
  const i32 x = (button->rect.left + button->rect.right) / 2, y = (button->rect.top + button->rect.bottom) / 2;
  ASSERT_GT(x, 0) << "on the screen";
  Messages().clear();
  CUIManager::OnLButtonDown(x, y, 0);
  CUIManager::OnLButtonUp(x, y, 0);
  EXPECT_EQ(Messages(), (std::vector<Message>{{0x201, 0, PackPoint(x, y)}, {0x202, 0, PackPoint(x, y)}}));
  EXPECT_EQ(button->controlState & kButtonPressed, 0u);
}

}  // namespace
