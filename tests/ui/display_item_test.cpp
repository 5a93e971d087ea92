// Display items: the blink window inside its cycle, the appear tick, clipped drawing, copies,
// and the colour order and drawing offset of the quad call.
#include "ui/display_item.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ui/display_list.h"
#include "ui/ui_clock.h"
#include "ui_fixture.h"

namespace {

using ui_fixture::DrawnQuads;

// Quads that items draw are caught by the log member and read back through DrawnQuads. The tick
// count and the drawing offset are globals, so they go back to zero after a test.
class DisplayItemTest : public testing::Test {
 protected:
  void SetUp() override {
    texture.Attach(CTexture::Create(16, 16, 1, 0, nullptr, -1));
    UITickCount = 0;
  }
  void TearDown() override {
    UITickCount = 0;
    CurrentDrawOffset[0] = CurrentDrawOffset[1] = 0;
  }
  // Makes an item that shows the whole texture in colour 0xFF102030, which the colour test relies
  // on. The timing values default to no blinking and no delay. The caller deletes the item.
  CDisplayItem* Textured(const UIRect& rect, u32 period = 0, u32 start = 0, u32 onLength = 0, u32 appear = 0) {
    CDisplayItem* item = new CDisplayItem(rect);
    const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    item->SetTexture(uv, texture.Get(), 0, 0xFF102030, period, true, false, start, onLength, appear);
    return item;
  }
  ui_fixture::ScopedQuadLog log;
  CRefPtr<CTexture> texture;
};

TEST_F(DisplayItemTest, BlinkWindowsShowOnTheirTicksOfTheCycle) {
  struct Case {
    u32 period, start, onLength;
    std::vector<u32> visible;  // ticks 0..19 of one cycle
  };
  // The cycle is twice the period, 20 ticks here, and an on-length of 0 stands for one period. In
  // the second case the end is (15 + 10) % 20 = 5; in the third (3 + 20) % 20 falls back on the
  // start, which leaves an empty window.
  const Case cases[] = {
      {10, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {10, 15, 10, {15, 16, 17, 18, 19, 0, 1, 2, 3, 4}},  // start 15, end 5: across the wrap
      {10, 3, 20, {}},                                     // end = start: never
  };
  for (const Case& c : cases) {
    CDisplayItem* item = Textured({0, 0, 4, 4}, c.period, c.start, c.onLength);
    EXPECT_EQ(item->blinkCycle, 20);
    // Two full cycles, so the step from tick 19 to 20 is covered.
    for (u32 tick = 0; tick < 40; ++tick) {
      const bool expected = std::find(c.visible.begin(), c.visible.end(), tick % 20) != c.visible.end();
      EXPECT_EQ(item->IsBlinkVisible(tick), expected) << "start " << c.start << " tick " << tick;
    }
    delete item;
  }
}

TEST_F(DisplayItemTest, AnItemAppearsAtItsTickAndASpaceNeverDraws) {
  CDisplayItem* late = Textured({0, 0, 4, 4}, 0, 0, 0, 100);
  UITickCount = 99;
  late->Draw(0);
  EXPECT_EQ(late->DrawClipped(0, 0), 0);
  EXPECT_TRUE(DrawnQuads().empty());
  // The appear tick itself already counts as visible. Draw and DrawClipped then add one quad
  // apiece.
  UITickCount = 100;
  late->Draw(0);
  EXPECT_EQ(late->DrawClipped(0, 0), 1);
  EXPECT_EQ(DrawnQuads().size(), 2u);

  // An item without a texture; the quad count has to stay at 2.
  CDisplayItem space({0, 0, 7, 13});
  space.Draw(0);
  EXPECT_EQ(DrawnQuads().size(), 2u);
  delete late;
}

TEST_F(DisplayItemTest, QuadsSwapRedAndBlueAndFollowTheDrawingOffset) {
  CDisplayItem* item = Textured({10, 20, 30, 25});
  CurrentDrawOffset[0] = 100;
  CurrentDrawOffset[1] = 50;
  item->Draw(0);
  item->Draw(kRenderNearDepth);
  ASSERT_EQ(DrawnQuads().size(), 2u);
  // Colour 0xFF102030 becomes 0xFF302010, and the offset (100, 50) moves x 10..30 to 110..130 and
  // y 20..25 to 70..75.
  const ui_fixture::DrawnQuad& q = DrawnQuads()[0];
  EXPECT_EQ(q.colour, 0xFF302010u);
  EXPECT_FLOAT_EQ(q.x0, 110.0f);
  EXPECT_FLOAT_EQ(q.x1, 130.0f);
  EXPECT_FLOAT_EQ(q.y0, 70.0f);
  EXPECT_FLOAT_EQ(q.y1, 75.0f);
  EXPECT_FLOAT_EQ(q.depth, 0.001f);
  EXPECT_FLOAT_EQ(DrawnQuads()[1].depth, 0.0005f);
  delete item;
}

TEST_F(DisplayItemTest, ClippedDrawingCutsTheRangeAndSkipsAnEmptyOne) {
  CDisplayItem* item = Textured({0, 0, 8, 10});
  item->clipTop = 2;
  item->clipBottom = 6;
  // The cuts are fractions of the 10-pixel height and have to agree with the clip range: 2 / 10
  // off the top and (10 - 6) / 10 off the bottom. Drawn 3 lower, the range 2..6 becomes 5..9, with
  // v running from 0.2 to 1 - 0.4 = 0.6.
  item->topCut = 0.2f;
  item->bottomCut = 0.4f;
  EXPECT_EQ(item->DrawClipped(3, 0), 1);
  ASSERT_EQ(DrawnQuads().size(), 1u);
  EXPECT_FLOAT_EQ(DrawnQuads()[0].y0, 5.0f);
  EXPECT_FLOAT_EQ(DrawnQuads()[0].y1, 9.0f);
  EXPECT_FLOAT_EQ(DrawnQuads()[0].v0, 0.2f);
  EXPECT_FLOAT_EQ(DrawnQuads()[0].v1, 0.6f);
  item->clipBottom = 2;
  // The answer 1 says that the item has appeared, not that a quad was drawn: the empty range adds
  // none.
  EXPECT_EQ(item->DrawClipped(0, 0), 1);
  EXPECT_EQ(DrawnQuads().size(), 1u);

  CDisplayItem* copy = CDisplayItem::CopyWithColour(*item, 0x80FFFFFF);
  EXPECT_EQ(copy->clipTop, 0) << "a copy's clip range is its rectangle's";
  EXPECT_EQ(copy->clipBottom, 10);
  EXPECT_EQ(copy->colour, 0x80FFFFFFu);
  EXPECT_EQ(copy->texture.Get(), texture.Get());
  delete copy;
  delete item;
}

TEST_F(DisplayItemTest, FindLineItemWalksIntoTheNextLineWithItems) {
  CDisplayList* list = new CDisplayList;
  list->NewLine();
  list->AddGlyph(new CDisplayItem({0, 0, 1, 1}));
  list->NewLine();
  list->NewLine();
  list->AddGlyph(new CDisplayItem({1, 0, 2, 1}));
  EXPECT_EQ(list->FindLineItem(0, 0), list->glyphItems[1]);
  EXPECT_EQ(list->FindLineItem(2, 0), nullptr);
  EXPECT_EQ(list->FindLineItem(7, 0), nullptr);
  list->Release();
}

}  // namespace
