// Scrollable views: when their bars exist and where they sit, the corner between them, what a
// re-made bar keeps, the bars' reports going to the view rather than the dialog, and the hit
// tests and child order that drawing and input walk.
#include "ui/scroll_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "scroll_fixture.h"
#include "ui/dialog.h"
#include "ui/ui_manager.h"

namespace {

// The first field is 1 for the vertical bar and 0 for the horizontal one. The defaulted comparison
// lets a whole sequence of reports be checked at once.
struct ScrollReport {
  i32 vertical, position, final;
  bool operator==(const ScrollReport&) const = default;
};

class CRecordingView : public CScrollView {
 public:
  i32 OnHScroll(i32 position, i32 final) override {
    reports.push_back({0, position, final});
    return 1;
  }
  i32 OnVScroll(i32 position, i32 final) override {
    reports.push_back({1, position, final});
    return 1;
  }
  // The two page sizes differ so that a bar asking for the wrong one shows up in the checks.
  i32 GetVPageSize() override { return 3; }
  i32 GetHPageSize() override { return 40; }
  std::vector<ScrollReport> reports;
};

i32 dialogScrollMessages = 0;
i32 CountingScrollProc(CDialog*, u32 message, u32, u32) {
  if (message == 0x114 || message == 0x115) ++dialogScrollMessages;
  return 1;
}

constexpr u32 kViewShown = scroll_fixture::kShownStyle;
constexpr i32 kViewSkin = 6, kViewBar = scroll_fixture::kBarThickness;
constexpr i32 kVBarSkin = 10, kHBarSkin = 13, kCornerSkin = 12;

class ScrollViewTest : public scroll_fixture::ScrollingTest {
 protected:
  void SetUp() override {
    // The counter is a global that outlives a test, so it starts from zero here.
    dialogScrollMessages = 0;
    // The words after the first name the skins of the horizontal bar, the vertical bar and the
    // corner, in that order. They are numbers, so RunDialog may register those skins afterwards.
    ui.Skin(kViewSkin, {0}, {0x00020003, u32(kHBarSkin), u32(kVBarSkin), u32(kCornerSkin)});
    RunDialog(CountingScrollProc);
  }
  // A view at (20, 20) with a 2-pixel frame: its client starts at (22, 22).
  CRecordingView* AddView(i32 height = 150, u32 bits = 0) {
    CRecordingView* view = new CRecordingView;
    view->Create(kViewShown | bits, {20, 20, 220, 20 + height}, GetSkin(kViewSkin), dialog, 5, kCreatePixels);
    return view;
  }
};

TEST_F(ScrollViewTest, ASecondBarShortensTheFirstAddsTheCornerAndEitherGoingTakesIt) {
  CRecordingView* view = AddView();
  ASSERT_EQ(view->CreateVerticalScrollBar(0, 10), 1);
  CScrollViewBar* vertical = view->GetVerticalBar();
  ASSERT_NE(vertical, nullptr);
  // The client runs from (22, 22) to (218, 168), and a bar 20 thick takes its right side from 198.
  // The horizontal bar then takes the bottom from 148, which leaves the corner the square between
  // them.
  EXPECT_EQ(vertical->rect, (UIRect{198, 22, 218, 168}));
  EXPECT_EQ(vertical->page, 3);
  EXPECT_EQ(dialog->GetChildCount(), 1) << "only the view is the dialog's";
  EXPECT_EQ(vertical->GetParent(), view);
  ASSERT_EQ(view->CreateHorizontalScrollBar(0, 50), 1);
  ASSERT_NE(view->GetHorizontalBar(), nullptr);
  EXPECT_EQ(view->GetHorizontalBar()->rect, (UIRect{22, 148, 198, 168}));
  EXPECT_EQ(view->GetVerticalBar()->rect, (UIRect{198, 22, 218, 148})) << "re-made shorter";
  ASSERT_NE(view->GetCorner(), nullptr);
  EXPECT_EQ(view->GetCorner()->rect, (UIRect{198, 148, 218, 168}));
  UIRect client;
  view->GetClientRect(&client);
  EXPECT_EQ(client, (UIRect{22, 22, 198, 148}));
  // Children come in a fixed order, horizontal bar, vertical bar, corner, and absent ones are
  // skipped rather than returned as null, so the first null ends the walk.
  EXPECT_EQ(view->GetChild(0), view->GetHorizontalBar());
  EXPECT_EQ(view->GetChild(1), view->GetVerticalBar());
  EXPECT_EQ(view->GetChild(2), view->GetCorner());
  EXPECT_EQ(view->GetChild(3), nullptr);

  // Equal ends make the range empty and remove the bar, whatever their value: 5..5 further down
  // does the same as 0..0.
  view->CreateVerticalScrollBar(0, 0);
  EXPECT_EQ(view->GetVerticalBar(), nullptr);
  EXPECT_EQ(view->GetCorner(), nullptr);
  EXPECT_EQ(view->GetHorizontalBar()->rect, (UIRect{22, 148, 218, 168})) << "grown back to the border";
  EXPECT_EQ(view->GetChild(0), view->GetHorizontalBar());
  EXPECT_EQ(view->GetChild(1), nullptr);
  view->CreateVerticalScrollBar(0, 10);
  ASSERT_NE(view->GetCorner(), nullptr);
  view->CreateHorizontalScrollBar(5, 5);
  EXPECT_EQ(view->GetCorner(), nullptr);
  EXPECT_EQ(view->GetVerticalBar()->rect, (UIRect{198, 22, 218, 168}));
  EXPECT_EQ(view->GetChild(0), view->GetVerticalBar()) << "index 0 is the first bar present";
}

TEST_F(ScrollViewTest, AViewNoTallerThanTheHorizontalBarGetsNone) {
  // The two 2-pixel frame sides leave a client exactly 20 tall, the bar's own thickness, so
  // equality already refuses the bar.
  CRecordingView* view = AddView(2 + kViewBar + 2);
  EXPECT_EQ(view->CreateHorizontalScrollBar(0, 50), 0);
  EXPECT_EQ(view->GetHorizontalBar(), nullptr);
  EXPECT_EQ(view->GetChild(0), nullptr);
}

TEST_F(ScrollViewTest, AnEmptyRangeDisablesAnAlwaysPresentBarAtZero) {
  CRecordingView* view = AddView(150, kViewVerticalAlways);
  view->CreateVerticalScrollBar(0, 20);
  view->GetVerticalBar()->SetPos(7, 1);
  // The always bit turns removal into disabling, and the position 7 falls back to 0. A range that
  // is not empty enables the bar again.
  view->CreateVerticalScrollBar(0, 0);
  ASSERT_NE(view->GetVerticalBar(), nullptr);
  EXPECT_EQ(view->GetVerticalBar()->GetPos(), 0);
  EXPECT_NE(view->GetVerticalBar()->controlState & kControlDisabled, 0u);
  view->CreateVerticalScrollBar(0, 20);
  EXPECT_EQ(view->GetVerticalBar()->controlState & kControlDisabled, 0u);
}

TEST_F(ScrollViewTest, ARemadeBarKeepsItsRangePositionPageStateAndSkin) {
  CRecordingView* view = AddView();
  view->CreateVerticalScrollBar(0, 30);
  CScrollViewBar* before = view->GetVerticalBar();
  before->SetPos(12, 1);
  // Nine differs from the 3 that GetVPageSize returns, so the check shows that the page was
  // carried over and not asked for again.
  before->page = 9;
  before->Enable(0);
  // Adding the other bar shortens this one, which replaces the object. Pointers to a bar must be
  // fetched again after such a call; the old one is compared here but not read.
  view->CreateHorizontalScrollBar(0, 50);
  CScrollViewBar* after = view->GetVerticalBar();
  ASSERT_NE(after, before);
  EXPECT_EQ(after->GetMinimum(), 0);
  EXPECT_EQ(after->GetMaximum(), 30);
  EXPECT_EQ(after->GetPos(), 12);
  EXPECT_EQ(after->page, 9);
  EXPECT_NE(after->controlState & kControlDisabled, 0u);
  EXPECT_TRUE(after->IsVertical());
  EXPECT_EQ(after->skin, GetSkin(kVBarSkin));
}

TEST_F(ScrollViewTest, ABarReportsToItsViewAndHitTestsStopAtAHiddenOrDisabledView) {
  CRecordingView* view = AddView();
  view->CreateVerticalScrollBar(0, 10);
  view->CreateHorizontalScrollBar(0, 10);
  CScrollViewBar* vertical = view->GetVerticalBar();
  EXPECT_EQ(dialog->ChildFromPoint(208, 60), vertical);
  EXPECT_EQ(dialog->ChildFromPoint(60, 158), view->GetHorizontalBar());
  EXPECT_EQ(dialog->ChildFromPoint(60, 60), view);
  // Drag the vertical thumb to the end, then page the horizontal bar.
  CUIManager::OnLButtonDown(208, vertical->GetThumbEdge() + 2, 0);
  // Dragging to 400, far below the bar, stops at the maximum of 10 and reports it as not final;
  // releasing the button reports it again as final.
  CUIManager::QueryCursor(208, 400, 1);
  CUIManager::OnLButtonUp(208, 400, 0);
  // The view would give a page of 40, more than the whole range of 10. With 4, the press beyond
  // the thumb moves from 0 to 4, and that one report is final at once.
  view->GetHorizontalBar()->page = 4;
  CUIManager::OnLButtonDown(190, 158, 0);
  EXPECT_EQ(view->reports, (std::vector<ScrollReport>{{1, 10, 0}, {1, 10, 1}, {0, 4, 1}}));
  EXPECT_EQ(dialogScrollMessages, 0);
  view->Enable(0);
  EXPECT_EQ(view->ChildFromPoint(208, 60), nullptr);
  // Enabling the view again first makes the hidden state the sole reason for the second miss.
  view->Enable(1);
  view->Show(0);
  EXPECT_EQ(view->ChildFromPoint(208, 60), nullptr);
}

}  // namespace
