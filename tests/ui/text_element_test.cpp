// Tooltips over a button of a running dialog on an 800 x 600 display: shown at the first UI
// tick after the pointer entered, where the pointer then is; kept on the display; hidden by a
// dialog over the owner, by its suppression and by the owner's hiding; never hit; text flags
// by style; closed with its control.
#include "ui/text_element.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/interface_fonts.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/ui_manager.h"
#include "ui_fixture.h"

namespace {

constexpr u32 kTipOwnerShown = 0x10000000;
constexpr UIRect kLabelRect{600, 500, 800, 600};  // in the display's bottom right corner
// 20 glyphs of 7, the glyph cell's 6 and the 4-pixel frame: 150 pixels wide.
const std::string kTipText(20, 't');

i32 TipDialogProc(CDialog*, u32, u32, u32) { return 1; }

class TextElementTest : public testing::Test {
 protected:
  void SetUp() override {
    SetUIScreenSize(800, 600);
    ui.Skin(0, {0});
    ui.Skin(3, {0, 1, 4});
    ui.Skin(kDefaultTipSkin, {0});
    dialog = new CDialog;
    ASSERT_EQ(dialog->Create(kTipOwnerShown, {0, 0, 800, 600}, nullptr), 1);
    ASSERT_EQ(dialog->Run(&TipDialogProc, 0, 0, 0), 1);
    dialog->Release();  // the window stack holds it
    label = new CButton;
    const CWideString caption(u"Label");
    label->Create(&caption, kTipOwnerShown | kButtonStylePixels, 0, kLabelRect, dialog, 5, nullptr);
    tip = new CTextElement;
    ASSERT_EQ(tip->AttachToControl(CNarrowString(kTipText.c_str()).ToWide(), label, 0, nullptr, nullptr), 1);
  }
  void TearDown() override { InputCursorPos = {}; }
  void At(i32 tick, i32 x, i32 y) {
    InputCursorPos.x = x * 8, InputCursorPos.y = y * 8;
    UITickCount = u32(tick);
    CUIManager::DispatchTimers();
  }

  testing_support::ScopedFixedGlyphs glyphs;
  ui_fixture::ScopedInterface ui;
  CDialog* dialog = nullptr;
  CButton* label = nullptr;
  CTextElement* tip = nullptr;  // held by the stack and the label
};

TEST_F(TextElementTest, ShownAtTheFirstTickAfterEnteringWhereThePointerThenIs) {
  EXPECT_EQ(tip->rect.Width(), 150);
  EXPECT_EQ(tip->GetLayer(), 1u);
  At(100, 610, 510);
  EXPECT_FALSE(tip->IsShown()) << "the hover only begins";
  At(100, 620, 515);
  EXPECT_FALSE(tip->IsShown());
  At(101, 630, 520);
  ASSERT_TRUE(tip->IsShown());
  EXPECT_EQ(tip->rect.left, 630);
  EXPECT_EQ(tip->rect.top, 520 + 24);
  At(102, 640, 530);
  EXPECT_EQ(tip->rect.left, 630) << "a shown tooltip stays put";
  At(103, 500, 530);
  EXPECT_FALSE(tip->IsShown()) << "out of the anchor";
}

// Near the right edge the tooltip ends at the pointer instead of running past the edge or under
// the pointer's arrow; near the bottom it stands above the pointer; in the corner both.
TEST_F(TextElementTest, KeptWholeOnTheDisplayNearTheRightAndBottomEdges) {
  struct Case {
    const char* where;
    i32 x, y;
    UIRect expected;
  };
  const i32 h = tip->rect.Height();
  const Case cases[] = {
      {"room on both sides", 620, 510, {620, 534, 770, 534 + h}},
      {"near the right edge", 700, 510, {550, 534, 700, 534 + h}},
      {"a pixel from the right edge", 799, 510, {649, 534, 799, 534 + h}},
      {"near the bottom", 610, 589, {610, 589 - h, 760, 589}},
      {"in the bottom right corner", 795, 599, {645, 599 - h, 795, 599}},
  };
  i32 tick = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    At(tick++, 400, 100);
    At(tick++, c.x, c.y);
    At(tick++, c.x, c.y);
    EXPECT_TRUE(tip->IsShown());
    EXPECT_EQ(tip->rect, c.expected) << c.x << ", " << c.y;
    EXPECT_GE(tip->rect.left, 0);
    EXPECT_GE(tip->rect.top, 0);
    EXPECT_LE(tip->rect.right, 800);
    EXPECT_LE(tip->rect.bottom, 600);
  }
}

TEST_F(TextElementTest, ADialogOverTheOwnerHidesItThoughThePointerStaysInTheAnchor) {
  At(300, 700, 550);
  At(301, 700, 550);
  ASSERT_TRUE(tip->IsShown());
  CDialog* over = new CDialog;
  ASSERT_EQ(over->Create(kTipOwnerShown, {650, 520, 760, 580}, nullptr), 1);
  ASSERT_EQ(over->Run(&TipDialogProc, 0, 0, 0), 1);
  over->Release();
  At(302, 700, 550);
  EXPECT_FALSE(tip->IsShown());
  At(303, 700, 550);
  EXPECT_FALSE(tip->IsShown());
}

TEST_F(TextElementTest, SuppressionHidesItAndAllowedAgainItWaitsForTheNextHover) {
  At(400, 700, 550);
  At(401, 700, 550);
  ASSERT_TRUE(tip->IsShown());
  tip->SetVisible(0);
  EXPECT_FALSE(tip->IsShown());
  At(402, 700, 550);
  EXPECT_FALSE(tip->IsShown());
  tip->SetVisible(1);
  EXPECT_FALSE(tip->IsShown());
  At(403, 700, 550);
  EXPECT_FALSE(tip->IsShown()) << "a new hover begins";
  At(404, 700, 550);
  EXPECT_TRUE(tip->IsShown());
  // Clicks where it shows reach the button beneath.
  const i32 x = std::max(tip->rect.left, kLabelRect.left) + 2, y = std::min(tip->rect.top + 2, kLabelRect.bottom - 2);
  EXPECT_EQ(CUIManager::WindowFromPoint(x, y), dialog);
  CUIManager::OnLButtonDown(x, y, 0);
  EXPECT_TRUE(label->controlState & kButtonPressed);
}

TEST_F(TextElementTest, TheOwnersHidingSuppressesItAndItsCloseClosesIt) {
  At(500, 700, 550);
  At(501, 700, 550);
  ASSERT_TRUE(tip->IsShown());
  label->Show(0);
  EXPECT_FALSE(tip->IsShown());
  At(502, 700, 550);
  At(503, 700, 550);
  EXPECT_FALSE(tip->IsShown());
  label->Show(1);
  At(504, 700, 550);
  At(505, 700, 550);
  EXPECT_TRUE(tip->IsShown());
  const i32 windows = CUIManager::GetWindowCount();
  CRefPtr<CButton> keep(label);  // the dialog lets go of it
  label->Close();
  EXPECT_EQ(CUIManager::GetWindowCount(), windows - 1);
  EXPECT_FALSE(label->attachedText);
}

TEST_F(TextElementTest, TheEndOfItsDialogTakesItOffTheWindowStack) {
  ASSERT_EQ(CUIManager::GetWindowCount(), 2);
  CRefPtr<CButton> keep(label);  // the dialog goes with the stack's reference
  dialog->EndDialog(1);
  EXPECT_EQ(CUIManager::GetWindowCount(), 0);
  EXPECT_FALSE(label->attachedText);
}

TEST(TextElementFlags, TheStyleGivesTheAlignmentAndTheMarkupBit) {
  testing_support::ScopedFixedGlyphs glyphs;
  ui_fixture::ScopedInterface ui;
  ui.Skin(kDefaultTipSkin, {0});
  struct Case {
    u32 style, flags;
  };
  const Case cases[] = {{1, 0},   {2, 0x8},  {0, 0x4},  {1 | kTipStyleMarkup, 0x40},
                        {2 | kTipStyleMarkup, 0x48}, {0 | kTipStyleMarkup, 0x44}, {7, 0x4}};
  for (const Case& c : cases) {
    CTextElement* tip = new CTextElement;
    ASSERT_EQ(tip->Create(CWideString(u"Tip"), {0, 0, 10, 10}, c.style, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(tip->GetTextFlags(), c.flags) << "style " << c.style;
    EXPECT_EQ(tip->HitTest(2, 2), 0);
    tip->Close();
  }
}

}  // namespace
