// The panels' tooltips on the 640 x 480 panel screen with the clock stepped by hand: the width
// tag and where a fixed-width tooltip ends up, the extended text's closing tag, the hover
// timing of short and extended texts, and the tooltip at the cursor.
#include "hud/panel/rich_tooltips.h"

#include <gtest/gtest.h>

#include "hud/command_panel_fixture.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/ui_manager.h"

namespace {

using namespace testing_support;

// The fixture all the hover tests share: one owner button on a full-screen panel, a clock and
// cursor moved only through At, and a list holding a reference to every tooltip made, so a test
// can still read a tooltip after it is closed.
class RichTooltipTest : public CommandPanelTest {
 protected:
  RichTooltipTest() {
    dialog = Panel({0, 0, 640, 480});
    owner = new CButton;
    const CWideString caption(u"Owner");
    owner->Create(&caption, 0x90000000 | kButtonStylePixels, 0, kOwnerRect, dialog, 0x6000, nullptr);
  }
  ~RichTooltipTest() override {
    // Tests close some tooltips themselves, so only those still open are closed here. The cursor
    // and the scale are globals and would otherwise carry over into the next test.
    for (CRefPtr<CRichTooltip>& tip : tips)
      if (tip->IsOpen()) tip->Close();
    InputCursorPos = {};
    UIScaleX = 1.0f;
  }
  template <class T>
  T* Make() {
    tips.emplace_back();
    T* made = new T;  // the window stack takes over this reference, the list holds its own
    tips.back().Reset(made);
    return made;
  }
  void At(u32 tick, i32 x, i32 y) {
    // The cursor is kept in eighths of a pixel, so pixel 310 is stored as 2480. Cursor and tick
    // are both set before the timers run, because the tooltips judge the hover from them.
    InputCursorPos.x = x * 8, InputCursorPos.y = y * 8;
    UITickCount = tick;
    CUIManager::DispatchTimers();
  }
  // The skin's fixed size is taken without its sign. It is what the frame adds around the content,
  // so a 200 wide text gives a window of 200 plus this.
  static i32 FrameWidth() { return std::abs(GetSkin(kDefaultTipSkin)->fixedWidth); }
  static i32 FrameHeight() { return std::abs(GetSkin(kDefaultTipSkin)->fixedHeight); }

  // 40 pixels square: the hover points (310, 320) and (312, 320) lie inside it, (100, 100)
  // outside.
  static constexpr UIRect kOwnerRect{300, 300, 340, 340};
  TPanelDialog* dialog = nullptr;
  CButton* owner = nullptr;
  std::vector<CRefPtr<CRichTooltip>> tips;
};

TEST(TooltipWidthTag, IsReadAnywhereAndClampedToTheScreen) {
  // The width is clamped to this screen size, so it must be set first: 99999 comes back as 640.
  // Zero and negative widths come back as 1, while a tag without a number counts as no tag.
  SetUIScreenSize(640, 480);
  struct Case {
    const char16_t* text;
    bool found;
    i32 width;
  } cases[] = {
      {u"<d=200>text", true, 200},    {u"some <d=200> text", true, 200}, {u"<d=99999>x", true, 640},
      {u"<d=0>x", true, 1},           {u"<d=-5>x", true, 1},             {u"<d=>x", false, 0},
      {u"<d=x>200", false, 0},        {u"plain", false, 0},
  };
  for (const Case& c : cases) {
    i32 width = 0;
    EXPECT_EQ(FindTooltipWidthTag(CWideString(c.text), width), c.found) << Narrow(CWideString(c.text));
    if (c.found) {
      EXPECT_EQ(width, c.width) << Narrow(CWideString(c.text));
    }
  }
  SetUIScreenSize(0, 0);
}

// The tag is moved, not added: a text without one stays without, and one already ending in it is
// unchanged.
TEST(TooltipFloatEnd, AnInnerParagraphEndMovesToTheEnd) {
  EXPECT_EQ(Narrow(MoveFloatEndToTail(CWideString(u"a<p/>b"))), "ab<p/>");
  EXPECT_EQ(Narrow(MoveFloatEndToTail(CWideString(u"ab<p/>"))), "ab<p/>");
  EXPECT_EQ(Narrow(MoveFloatEndToTail(CWideString(u"ab"))), "ab");
}

TEST_F(RichTooltipTest, AWidthTagFixesTheWidthAndTheTooltipStaysOnTheScreen) {
  CRichTooltip* tip = Make<CRichTooltip>();
  const UIRect at{20, 200, 30, 210};
  ASSERT_EQ(tip->Create(CWideString(u"a <d=200> b"), at, 1, 0, nullptr, &at, nullptr), 1);
  EXPECT_EQ(tip->fixedWidth, 1);
  EXPECT_EQ(tip->rect.Width(), 200 + FrameWidth());
  EXPECT_EQ(tip->rect.left, 20);

  // The scale applies to the tag's width but not to the frame: 200 * 1.5 gives 300 of content,
  // plus the unscaled frame.
  UIScaleX = 1.5f;
  tip->SetText(CWideString(u"<d=200>again"));
  EXPECT_EQ(tip->contentWidth, 300);
  EXPECT_EQ(tip->rect.Width(), 300 + FrameWidth());
  EXPECT_EQ(tip->rect.left, 20) << "the bottom-left corner stays";
  UIScaleX = 1.0f;

  CRichTooltip* right = Make<CRichTooltip>();
  // 200 pixels starting at 600 would reach 800, so the window is pushed left until its right edge
  // is at 640, with its width kept.
  const UIRect edge{600, 200, 610, 210};
  ASSERT_EQ(right->Create(CWideString(u"<d=200>x"), edge, 1, 0, nullptr, &edge, nullptr), 1);
  EXPECT_EQ(right->rect.right, 640);
  EXPECT_EQ(right->rect.Width(), 200 + FrameWidth());

  // Many short lines at the top: moved down to the edge, its height kept.
  CWideString tall(u"<d=20>");
  // Forty words in a 20 pixel column wrap into far more height than the 2 pixels free above the
  // rectangle.
  for (i32 i = 0; i < 40; ++i) tall.Append(u"word ");
  CRichTooltip* high = Make<CRichTooltip>();
  const UIRect top{100, 2, 110, 12};
  ASSERT_EQ(high->Create(tall, top, 1, 0, nullptr, &top, nullptr), 1);
  EXPECT_EQ(high->rect.top, 0);
  // Without this check an unmeasured text of height 0 could still satisfy the comparison below.
  EXPECT_GT(high->textHeight, 0);
  EXPECT_EQ(high->rect.Height(), high->textHeight + FrameHeight());
}

TEST_F(RichTooltipTest, RestingShowsTheShortTextThenTheExtendedOneKeepingTheBottomEdge) {
  CExtendedTooltip* tip = Make<CExtendedTooltip>();
  ASSERT_EQ(tip->Create(CWideString(u"Tank"), CWideString(u"A tank<br>with a long description"), 0, owner, 0x800000,
                        nullptr, nullptr),
            1);
  At(100, 310, 320);
  EXPECT_FALSE(tip->IsShown()) << "the rest only begins";
  // The tick is still 100, so only the position changes here; the short text then needs one step
  // at rest, to 101.
  At(100, 312, 320);
  EXPECT_FALSE(tip->IsShown()) << "a move before the first step restarts the wait";
  At(101, 312, 320);
  ASSERT_TRUE(tip->IsShown());
  EXPECT_EQ(Narrow(*tip->GetText()), "Tank");
  EXPECT_EQ(tip->rect.bottom, 320) << "its bottom on the cursor's row";
  // The extended text has a line break and is taller, so the window has to grow upwards for this
  // edge to hold.
  const i32 bottom = tip->rect.bottom;
  // Counted from the short text's appearance at 101: 141 is 40 steps later, 142 is the 41st and
  // brings the extended text.
  At(141, 312, 320);
  EXPECT_EQ(Narrow(*tip->GetText()), "Tank") << "40 steps are not enough";
  At(142, 312, 320);
  EXPECT_EQ(Narrow(*tip->GetText()), "A tank<br>with a long description");
  EXPECT_EQ(tip->rect.bottom, bottom);
  At(143, 100, 100);
  EXPECT_FALSE(tip->IsShown()) << "leaving hides it";
  // Two calls are needed again: the first begins a new rest, the second shows the tooltip.
  At(144, 312, 320);
  At(145, 312, 320);
  ASSERT_TRUE(tip->IsShown());
  EXPECT_EQ(Narrow(*tip->GetText()), "Tank") << "returning shows the short text again";
}

TEST_F(RichTooltipTest, TheTooltipModeShowsTheExtendedTextAtOnceAndAnEmptyOneKeepsTheShort) {
  gameInterface->cursorTooltipMode = 1;
  CExtendedTooltip* tip = Make<CExtendedTooltip>();
  ASSERT_EQ(tip->Create(CWideString(u"Tank"), CWideString(u"Long"), 0, owner, 0, nullptr, nullptr), 1);
  At(200, 310, 320);
  At(201, 310, 320);
  ASSERT_TRUE(tip->IsShown());
  EXPECT_EQ(Narrow(*tip->GetText()), "Long");

  CExtendedTooltip* plain = Make<CExtendedTooltip>();
  ASSERT_EQ(plain->Create(CWideString(u"Only"), CWideString(), 0, owner, 0, nullptr, nullptr), 1);
  At(300, 311, 320);
  At(301, 311, 320);
  // 99 steps after 301, well past the 41 that would otherwise bring an extended text.
  At(400, 311, 320);
  EXPECT_EQ(Narrow(*plain->GetText()), "Only");
  gameInterface->cursorTooltipMode = 0;
}

TEST_F(RichTooltipTest, AWideTooltipNearTheLeftEdgeStartsAtZeroAndADisabledOneNeverShows) {
  owner->Move(-290, 0);  // now 10..50 across
  CExtendedTooltip* tip = Make<CExtendedTooltip>();
  ASSERT_EQ(tip->Create(CWideString(u"<d=100>x"), CWideString(), 0, owner, 0, nullptr, nullptr), 1);
  ASSERT_EQ(tip->rect.Width(), 100 + FrameWidth());
  At(500, 10, 320);
  At(501, 10, 320);
  ASSERT_TRUE(tip->IsShown());
  // The cursor is at column 10, yet the window begins at the screen's edge.
  EXPECT_EQ(tip->rect.left, 0);

  tip->Close();
  CExtendedTooltip* off = Make<CExtendedTooltip>();
  ASSERT_EQ(off->Create(CWideString(u"x"), CWideString(u"y"), 0, owner, 0, nullptr, nullptr), 1);
  off->SetVisible(0);
  // A hundred steps at rest over the moved owner, enough for both the short and the extended text
  // to have appeared.
  for (u32 t = 600; t < 700; ++t) At(t, 20, 320);
  EXPECT_FALSE(off->IsShown());
}

TEST_F(RichTooltipTest, TheCursorTooltipStaysOnTheScreenAndIgnoresTheTimer) {
  struct Case {
    i32 x, y;
    bool top, right, bottom;
  } cases[] = {{320, 5, true, false, false}, {639, 479, false, true, false}, {320, 240, false, false, false}};
  for (const Case& c : cases) {
    // Set directly, not through At, so that no timer runs before the tooltip is shown.
    InputCursorPos.x = c.x * 8, InputCursorPos.y = c.y * 8;
    CCursorTooltip* tip = Make<CCursorTooltip>();
    ASSERT_EQ(tip->ShowAtCursor(CWideString(u"Enemy tank")), 1);
    EXPECT_TRUE(tip->IsShown());
    if (c.top) {
      EXPECT_EQ(tip->rect.top, 0);
    }
    if (c.right) {
      EXPECT_EQ(tip->rect.right, 640);
    }
    EXPECT_LE(tip->rect.bottom, 480);
    EXPECT_GE(tip->rect.left, 0);
    // With the cursor on row 5 there is no room above it, so the tooltip held at the top may cover
    // the cursor and is not checked.
    if (!c.top) {
      EXPECT_LT(tip->rect.bottom, c.y) << "above the cursor";
    }
    At(900, 0, 0);
    EXPECT_TRUE(tip->IsShown()) << "the timer leaves it alone";
    tip->Close();
  }
}

}  // namespace
