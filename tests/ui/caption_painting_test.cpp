// Captions placed in the client area by their flags, offsets and the font's shadow; a look
// reused under another part; the caret and the selection of edit mode.
#include <gtest/gtest.h>

#include "ui/rich_text_measure.h"
#include "ui/skin.h"
#include "ui_text_fixture.h"

namespace {

using ui_text_fixture::CCaptionElement;

// Each test paints a caption through the fixture and checks the display list it gets back;
// expected positions are measured from the element's client rectangle, so they hold wherever that
// lies.
class CaptionPaintingTest : public ui_text_fixture::TextTest {
 protected:
  UIRect Client(CCaptionElement& element) {
    UIRect client;
    element.GetClientRect(&client);
    return client;
  }
  static u64 State(u64 caret, u64 start, u64 end) { return PackTextFields(caret, start, end); }
  // The mask is the largest value a field can hold. As a caret it means no caret is drawn, and as
  // a selection's end it lies past the last character.
  static constexpr u64 kNone = kTextFieldMask;
};

TEST_F(CaptionPaintingTest, TheBlockOfLinesIsPlacedByTheFlagsOffsetsAndShadow) {
  CCaptionElement element;
  element.part = 2;  // line height 16
  const CDisplayList& bottom = Paint(element, u"a\nb", kTextBottom | kTextLeft);
  // Two lines of 16 pixels make a block of 32, so its top is 32 above the client's bottom.
  EXPECT_EQ(Drawn(bottom)[0]->rect.top, Client(element).bottom - 32);

  element.part = 4;  // line height 16, shadow (0, 2)
  const CDisplayList& centred = Paint(element, u"a", kTextLeft);
  const UIRect c = Client(element);
  // The 18 is the 16-pixel line plus the 2 pixels its shadow falls below it.
  EXPECT_EQ(Drawn(centred)[0]->rect.top, c.top + (c.Height() - 2 - 18) / 2);

  element.part = 0;
  element.offsetX = 5;
  const CDisplayList& scrolled = Paint(element, u"ab", kTextLeft | kTextTop);
  EXPECT_EQ(Drawn(scrolled)[0]->rect.left, Client(element).left) << "cut at the client";
  // Text starts 3 pixels in and each glyph advances 7. Scrolled by 5, the a would start at -2 and
  // is cut at 0, while the b starts at 5.
  EXPECT_EQ(Drawn(scrolled)[1]->rect.left, Client(element).left - 5 + 3 + 7);
}

TEST_F(CaptionPaintingTest, AnotherPartWithTheSameFontMovesAndRecoloursTheGlyphs) {
  CCaptionElement element;
  Paint(element, u"OK", kTextLeft | kTextTop);
  const std::vector<const CDisplayItem*> before = Drawn(*element.GetCurrentLook());
  std::vector<UIRect> places;
  // Rectangles are copied by value because the list holds only pointers to the look's items, and
  // the repaint follows.
  for (const CDisplayItem* item : before) places.push_back(item->rect);
  const i32 pages = fonts[0]->GetPageCount();
  element.part = 3;
  element.Repaint();
  const std::vector<const CDisplayItem*> after = Drawn(*element.GetCurrentLook());
  ASSERT_EQ(after.size(), places.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i]->rect.left, places[i].left + 2);
    EXPECT_EQ(after[i]->rect.top, places[i].top + 2);
    EXPECT_EQ(after[i]->colour, ui_text_fixture::kHoverColour);
    EXPECT_EQ(after[i]->texture.Get(), before[i]->texture.Get());
  }
  // An unchanged page count shows that the new colour and place needed no further glyph pages in
  // the font.
  EXPECT_EQ(fonts[0]->GetPageCount(), pages);
}

TEST_F(CaptionPaintingTest, TheCaretStandsAtItsCharacterAndBlinks) {
  CCaptionElement element;
  // The selection's start is one greater than its end, which makes it empty, so only the caret at
  // character 3 is drawn.
  element.textState = State(3, kNone - 1, kNone - 2);
  const CDisplayList& list = Paint(element, u"abcdefghij", kTextEditMode | kTextLeft | kTextTop);
  ASSERT_NE(list.caretItem, nullptr);
  EXPECT_EQ(list.caretItem->rect.left, list.glyphItems[3]->rect.left);
  EXPECT_EQ(list.caretItem->blinkCycle, 20);
  EXPECT_EQ(list.imageItems.GetSize(), 0) << "no selection, no quads";

  // Fields of more than 1,023 characters keep their caret.
  CCaptionElement field;
  std::u16string text(1100, u'a');
  field.textState = State(1050, kNone - 1, kNone - 2);
  // Character 1050 stands at 7350 and the scroll is 7300, which leaves 50 pixels; the 3-pixel
  // inset makes 53.
  field.offsetX = 1050 * 7 - 50;
  const CDisplayList& wide = Paint(field, text.c_str(), kTextEditMode | kTextLeft | kTextTop | kTextSingleLine);
  ASSERT_NE(wide.caretItem, nullptr);
  EXPECT_EQ(wide.caretItem->rect.left, Client(field).left + 53);
}

TEST_F(CaptionPaintingTest, ASelectionRunsFromItsStartToTheEndOfEveryLine) {
  CCaptionElement element;
  // No caret, and a selection from the c onwards with no end inside the text.
  element.textState = State(kNone, 2, kNone);
  const CDisplayList& list = Paint(element, u"abc\ndef\nghi", kTextEditMode | kTextLeft | kTextTop);
  ASSERT_EQ(list.imageItems.GetSize(), 3);
  // Glyph items are indexed by character with line breaks counted: 3 is the first break, 4 the d
  // and 8 the g.
  EXPECT_EQ(list.imageItems[0]->rect.left, list.glyphItems[2]->rect.left);
  EXPECT_EQ(list.imageItems[0]->rect.right, list.glyphItems[3]->rect.left) << "to the line's break";
  EXPECT_EQ(list.imageItems[1]->rect.left, list.glyphItems[4]->rect.left);
  EXPECT_EQ(list.imageItems[2]->rect.top, list.glyphItems[8]->rect.top);
  EXPECT_EQ(list.caretItem, nullptr);
}

}  // namespace
