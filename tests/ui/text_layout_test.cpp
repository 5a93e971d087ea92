// The paragraph layout on items placed by hand: alignment, stacking with the line gap, the
// word carried over at a wrap, and the scroll of laid-out text with its visible lines.
#include "ui/text_layout.h"

#include <gtest/gtest.h>

#include "ui/display_list.h"
#include "ui/text_scroll.h"
#include "ui/ui_element.h"

namespace {

// Places display items of known size by hand and checks where the layout and the scroll put them,
// so expected positions are plain sums and no font is needed. The layout tests share one display
// list: Item adds to it and returns the index that the layout stores, and At reads the item back
// once the layout has moved it. Items must be added before AlignLines, and StackLines comes after
// that. The scroll test works on an element whose cache holds a finished look.
class TextLayoutTest : public testing::Test {
 protected:
  // An item of width w at x on the line at y (13 high); its index.
  i32 Item(i32 x, i32 w, i32 y = 0) {
    return list.glyphItems.Add(new CDisplayItem({x, y, x + w, y + 13}));
  }
  const UIRect& At(i32 index) const { return list.glyphItems[index]->rect; }

  CDisplayList list;
};

TEST_F(TextLayoutTest, LinesAlignBetweenTheirEdges) {
  struct Case {
    char16_t align;
    i32 left;  // of the first item after alignment
  } cases[] = {{u'c', 100}, {u'r', 200}, {u'l', 0}, {u'a', 10}};
  for (const Case& c : cases) {
    // Item indexes start at 0 again, so At(0) and At(1) are this case's items.
    list.glyphItems.RemoveAll();
    CTextLayout layout(nullptr, &list);
    layout.Begin(0, 300, 0, 0, c.align, 0);
    layout.AddItem(Item(10, 50), false);
    layout.AddItem(Item(60, 50), false);
    layout.AlignLines();
    // The two items fill 100 of 300 pixels: centred they start at (300 - 100) / 2 = 100, to the
    // right at 200.
    EXPECT_EQ(At(0).left, c.left) << char(c.align);
    EXPECT_EQ(At(1).left, c.left + 50) << char(c.align) << ": a single justified line does not move";
  }
}

TEST_F(TextLayoutTest, StackedLinesKeepTheGapBelowTheLowestItem) {
  CTextLayout layout(nullptr, &list);
  layout.Begin(0, 300, 0, 0, u'l', 2);
  layout.AddItem(Item(0, 7), false);
  layout.AddItem(Item(7, 7, 4), false);  // reaches 17
  layout.NewLine();
  layout.AddItem(Item(0, 7), false);
  layout.NewLine();
  layout.NewLine();  // no words: no empty line
  layout.AddItem(Item(0, 7), false);
  layout.AlignLines();
  layout.StackLines();
  EXPECT_EQ(At(2).top, 17 + 2);
  EXPECT_EQ(At(3).top, 17 + 2 + 13 + 2);
  EXPECT_EQ(layout.penY, 17 + 2 + 13 + 2);
  EXPECT_EQ(list.glyphItems[2]->clipTop, 19) << "clip ranges move with the items";
}

TEST_F(TextLayoutTest, AWordCrossingTheEdgeMovesWholeToTheNextLine) {
  CTextLayout layout(nullptr, &list);
  layout.Begin(0, 50, 0, 0, u'l', 0);
  const i32 words[][2] = {{0, 7}, {21, 28}, {42, 49}};
  for (const auto& word : words) {
    layout.AddItem(-1, true);
    layout.AddItem(Item(word[0], 7), false);
    layout.AddItem(Item(word[1], 7), false);
  }
  // The third word ends at 49 + 7 = 56, past the edge at 50; its two items, 14 wide together, are
  // carried over.
  layout.penX = 56;
  EXPECT_EQ(layout.WrapOverflow(7, true), 14);
  EXPECT_EQ(At(4).left, 0);
  EXPECT_EQ(At(5).left, 7);
  EXPECT_EQ(At(2).left, 21) << "the middle word stays";
  EXPECT_EQ(layout.LineCount(), 2);

  CDisplayList alone;
  CTextLayout single(nullptr, &alone);
  single.Begin(0, 20, 0, 0, u'l', 0);
  // Four items end at 28 with the edge at 20 and no word start to break at, so only the last one
  // moves.
  for (i32 x = 0; x < 28; x += 7) single.AddItem(alone.glyphItems.Add(new CDisplayItem({x, 0, x + 7, 13})), false);
  EXPECT_EQ(single.WrapOverflow(7, true), 7) << "a word alone breaks before its last item";
  EXPECT_EQ(alone.glyphItems[3]->rect.left, 0);
  EXPECT_EQ(alone.glyphItems[2]->rect.left, 14);
}

// A fixed client, 100 to 150 down the display, so that the scroll's numbers need no skin.
class CScrolledElement : public CUIElement {
 public:
  UIRect* GetClientRect(UIRect* out) override {
    *out = {0, 100, 200, 150};
    return out;
  }
};

TEST(TextScrollTest, TheScrollStartsBelowTheClientAndShowsTheLinesInView) {
  CScrolledElement element;
  CRefPtr<CDisplayList> look;
  look.Attach(new CDisplayList);
  for (i32 line = 0; line < 6; ++line) {
    look->NewLine();
    look->AddGlyph(new CDisplayItem({0, 20 * line, 7, 20 * line + 13}));
  }
  look->NewLine();  // empty
  element.cache.Add(look);
  element.textScrollState = kTextScrollStartRequested;
  ScrollText(element, 40, 1);
  EXPECT_EQ(element.textScrollState, kTextScrollRunning);
  EXPECT_EQ(element.textScrollOffset, 150) << "the first line just below the client";
  ScrollText(element, 50, 1);
  EXPECT_EQ(element.textScrollOffset, 140) << "a pixel a tick";
  element.textScrollOffset = 80;  // lines at 80, 100, 120, 140, ...
  UpdateVisibleLines(element);
  EXPECT_EQ(element.firstLine, 1);
  EXPECT_EQ(element.lastLine, 4);
  const CDisplayItem& cut = *look->glyphItems[3];
  // Clip values are in the look's own coordinates, without the offset: 150 - 80 = 70.
  EXPECT_EQ(cut.clipTop, 60);
  EXPECT_EQ(cut.clipBottom, 70) << "cut at the client's bottom";
  element.textScrollState = kTextScrollStartRequested;
  ScrollText(element, 0, 3);
  // The last glyph ends at 100 + 13 = 113; the empty line after it does not count.
  EXPECT_EQ(element.textScrollOffset, 100 - 113) << "the last line just above the client";
  element.cache.RemoveAll();
  UpdateVisibleLines(element);
  EXPECT_EQ(element.firstLine, -1);
  EXPECT_EQ(element.lastLine, -1);
}

}  // namespace
