// Progress bars in a running dialog over ui_fixture's 2-pixel frames: the fill's place on
// horizontal and vertical bars and with the skin's insets, the crop of a picture fill, when the
// fill is rebuilt, a frame fill too short for its skin, and fractions of empty ranges and
// positions outside the range.
#include "ui/progress_bar.h"

#include <gtest/gtest.h>

#include "support/interface_fonts.h"
#include "ui/dialog.h"
#include "ui/ui_manager.h"
#include "ui_fixture.h"

namespace {

constexpr u32 kBarShown = 0x10000000, kBarPixels = 0x80000000;
constexpr i32 kFrameFillSkin = 30, kPictureFillSkin = 31, kPictureBarSkin = 32;
constexpr UIRect kHorizontalBar{100, 100, 304, 120};  // inner 102 .. 302
constexpr UIRect kVerticalBar{100, 100, 120, 304};    // inner 102 .. 302

i32 BarDialogProc(CDialog*, u32, u32, u32) { return 1; }

class ProgressBarTest : public testing::Test {
 protected:
  void SetUp() override {
    ui.Skin(0, {0});
    // The second data word names the skin the fill is drawn with, so a bar created without a skin
    // gets a fill with a 2-pixel frame, while one on kPictureBarSkin gets the picture.
    ui.Skin(kDefaultProgressSkin, {0, 1}, {0x00020001, u32(kFrameFillSkin)});
    ui.Skin(kFrameFillSkin, {0, 1});
    // A picture: piece 0 of the fill skin is texels (2, 2) .. (18, 10) of the 64 x 64 texture.
    CSkin* picture = ui.Skin(kPictureFillSkin, {0, 1}, {}, 20, 12);
    picture->flags |= kSkinFixedWidth | kSkinFixedHeight;
    ui.Skin(kPictureBarSkin, {0}, {0x00020001, u32(kPictureFillSkin)});
    dialog = new CDialog;
    ASSERT_EQ(dialog->Create(kBarShown, {0, 0, 640, 480}, nullptr), 1);
    ASSERT_EQ(dialog->Run(&BarDialogProc, 0, 0, 0), 1);
    dialog->Release();  // the window stack holds it
  }
  CProgressBar* Bar(const UIRect& rect, CSkin* skin = nullptr) {
    CProgressBar* bar = new CProgressBar;  // the dialog adopts it
    bar->Create(kBarShown | kBarPixels, rect, dialog, 3, skin);
    return bar;
  }
  // The fill object exists even while nothing of it shows, so its created bit, not a null pointer,
  // tells whether it is drawn.
  static bool Drawn(const CProgressBar* bar) { return (bar->GetFill()->state & kElementCreated) != 0; }

  testing_support::ScopedFixedGlyphs glyphs;
  ui_fixture::ScopedQuadLog quads;
  ui_fixture::ScopedInterface ui;
  CDialog* dialog = nullptr;
};

TEST_F(ProgressBarTest, AQuarterFillsFromTheInnerLeftOrStandsOnTheInnerBottom) {
  // The inner length is 302 - 102 = 200, so 25 of the starting range 0..100 is 50 pixels: the
  // right edge lands on 152 across, and the top edge on 302 - 50 = 252 upwards.
  CProgressBar* across = Bar(kHorizontalBar);
  EXPECT_EQ(across->GetFullLength(), 200);
  across->SetPos(25);
  EXPECT_EQ(across->GetFill()->rect, (UIRect{102, 100, 152, 120}));
  EXPECT_EQ(across->GetChild(0), across->GetFill());
  CProgressBar* up = Bar(kVerticalBar);
  up->SetPos(25);
  EXPECT_EQ(up->GetFill()->rect, (UIRect{100, 252, 120, 302}));
  up->SetPos(100);
  EXPECT_EQ(up->GetFill()->rect, (UIRect{100, 102, 120, 302}));
}

TEST_F(ProgressBarTest, TheSkinsInsetsPlaceAVerticalFillInDialogUnits) {
  ui.Skin(kDefaultProgressSkin, {0}, {0x00020001, u32(kFrameFillSkin), 0x00030002, 10, 20});
  // The insets 10 and 20 double at this scale: the top is 100 + 20 = 120, the bottom 304 - 40 =
  // 264, the length 144 and half of it 72. The scale is a global, hence the reset at the end.
  UIScaleY = 2.0f;
  CProgressBar* up = Bar(kVerticalBar);
  EXPECT_EQ(up->GetFullLength(), 304 - 40 - 120);
  up->SetPos(50);
  EXPECT_EQ(up->GetFill()->rect, (UIRect{100, 264 - 72, 120, 264}));
  UIScaleY = 1.0f;
}

TEST_F(ProgressBarTest, APictureFillAtHalfShowsTheLeftHalfOfThePicture) {
  CProgressBar* bar = Bar(kHorizontalBar, GetSkin(kPictureBarSkin));
  bar->SetPos(50);
  EXPECT_EQ(bar->GetFill()->rect, (UIRect{102, 100, 202, 120})) << "a picture takes the fill as it is";
  CUIManager::RenderAll();
  const ui_fixture::DrawnQuad* fill = nullptr;
  // The log can hold quads of other elements, so the fill is recognised by its left and right
  // edges.
  for (const ui_fixture::DrawnQuad& quad : ui_fixture::DrawnQuads()) {
    if (quad.x0 == 102.0f && quad.x1 == 202.0f) fill = &quad;
  }
  ASSERT_NE(fill, nullptr);
  EXPECT_FLOAT_EQ(fill->u0, 2.0f / 64.0f);
  EXPECT_FLOAT_EQ(fill->u1, 10.0f / 64.0f) << "8 of the picture's 16 texels";
  EXPECT_FLOAT_EQ(fill->v0, 2.0f / 64.0f);
  EXPECT_FLOAT_EQ(fill->v1, 10.0f / 64.0f) << "all of its 8 rows";
}

TEST_F(ProgressBarTest, TheSamePositionKeepsTheFillAndSetRangeAlwaysRebuildsIt) {
  CProgressBar* bar = Bar(kHorizontalBar);
  bar->SetPos(40);
  const CProgressFill* first = bar->GetFill();
  bar->SetPos(40);
  EXPECT_EQ(bar->GetFill(), first);
  // The range is 0..100 already, yet a new fill must appear. The old pointer is compared but not
  // read, and 40 of 100 gives 80 pixels, from 102 to 182.
  bar->SetRange(0, 100);
  EXPECT_NE(bar->GetFill(), first);
  EXPECT_EQ(bar->GetFill()->rect, (UIRect{102, 100, 182, 120}));
}

TEST_F(ProgressBarTest, AFrameFillShorterThanItsFrameIsNotDrawn) {
  CProgressBar* bar = Bar(kHorizontalBar);
  EXPECT_FALSE(Drawn(bar)) << "empty at the start";
  bar->SetPos(1);
  EXPECT_FALSE(Drawn(bar)) << "2 pixels against a 4-pixel frame";
  // 2 of 100 is 4 pixels, exactly the frame's two sides, and that is already enough.
  bar->SetPos(2);
  EXPECT_TRUE(Drawn(bar));
}

TEST_F(ProgressBarTest, EmptyRangesAndPositionsOutsideTheRangeKeepTheFillInsideTheBar) {
  CProgressBar* bar = Bar(kHorizontalBar);
  struct Case {
    i32 minimum, maximum, position, right;
  };
  // A range may run backwards: 25 in 100..0 is (25 - 100) / (0 - 100) = 0.75, or 150 pixels,
  // ending at 252. An empty range gives no fill, even for a position above it.
  const Case cases[] = {{0, 100, 150, 302}, {0, 100, -10, 102}, {50, 50, 50, 102}, {50, 50, 80, 102},
                        {100, 0, 25, 252},  {-100, 100, 0, 202}};
  for (const Case& c : cases) {
    // The position is set under the range of the case before and must survive it: if 25 were
    // clamped to 50 while 50..50 is in force, the backward range would end at 202, not 252.
    bar->SetPos(c.position);
    bar->SetRange(c.minimum, c.maximum);
    EXPECT_EQ(bar->GetFillRect().right, c.right) << c.minimum << ".." << c.maximum << " at " << c.position;
  }
}

}  // namespace
