// Rich text: what tags, mnemonics, tabs and images measure, where lines break, and what the
// renderer makes of colours, tab columns, typing, blinking, paragraphs and images.
#include <gtest/gtest.h>

#include <string>

#include "render/texture_cache.h"
#include "ui/rich_text_measure.h"
#include "ui/rich_text_render.h"
#include "ui/rich_text_tags.h"
#include "ui/ui_clock.h"
#include "ui/ui_manager.h"
#include "ui_text_fixture.h"

namespace {

using ui_text_fixture::CCaptionElement;

class RichTextTest : public ui_text_fixture::TextTest {
 protected:
  // The width -1 sets no limit, and the null caret pointer asks for no caret edges.
  RichTextSize Measure(const char16_t* text, u32 flags) {
    return MeasureRichText(CWideString(text), flags, fonts[0], -1, nullptr);
  }
  std::vector<RichTextLine> Split(const char16_t* text, u32 flags, i32 width) {
    std::vector<RichTextLine> lines;
    const CWideString wide(text);
    SplitRichTextLines(wide.Text(), wide.Length(), flags, fonts[0], width, &lines);
    return lines;
  }
  // A named live texture that image tags find by name.
  CRefPtr<CTexture> Icon(const char* name, u32 size) {
    // Tests keep the returned pointer in a local so that the texture stays alive while tags look
    // it up.
    CRefPtr<CTexture> icon;
    icon.Attach(CTexture::Create(size, size, 1, 0, name, -1));
    return icon;
  }
};

// Advance 7, half a space 3: n plain characters measure 7n + 6.
TEST_F(RichTextTest, TagsMnemonicsAndTabsMeasureAsTheyDraw) {
  const u32 m = kTextMarkup;
  // What a row adds to the 6 of an empty text is its visible characters: a doubled bracket is one
  // literal, a65 is one character and a0 none, a trailing ampersand nothing, and an unclosed tag
  // swallows the rest. Font 1 raises the height to 20, while f12 changes nothing. Edit mode shows
  // tags as text and ends with a whole space of 7 instead of half a one, so the four characters of
  // the br row give 3 + 28 + 7. A tab is 8 advances wide, but 2 in edit mode.
  struct Case {
    const char16_t* text;
    u32 flags;
    i32 width, height;
  } cases[] = {
      {u"", m, 6, 13},
      {u"<<>", m, 13, 13},
      {u"<0xFFFFFF00>word", m, 34, 13},
      {u"<0XFFFFFF00>", m, 6, 13},  // the x is lower case, or it is no colour tag: consumed
      {u"&File", m, 34, 13},
      {u"&File", m | kTextNoMnemonic, 41, 13},
      {u"File&", m, 34, 13},
      {u"a<bc", m, 13, 13},
      {u"<f12>x", m, 13, 13},
      {u"<f1>x", m, 13, 20},
      {u"<a65><a0>", m, 13, 13},
      {u"<ac2>x<l10>y<t+>", m, 20, 13},
      {u"<br>", m | kTextEditMode, 3 + 28 + 7, 13},
      {u"<br>", m, 6, 13},
      {u"\tx", m, 3 + 56 + 7 + 3, 13},
      {u"\tx", m | kTextEditMode, 3 + 14 + 7, 13},
  };
  for (const Case& c : cases) {
    const RichTextSize size = Measure(c.text, c.flags);
    EXPECT_EQ(size.width, c.width) << CWideString(c.text).ToNarrow().Text();
    EXPECT_EQ(size.height, c.height) << CWideString(c.text).ToNarrow().Text();
  }
}

TEST_F(RichTextTest, NewlinesEndLinesUnlessTheTextIsOneLine) {
  const std::vector<RichTextLine> lines = Split(u"ab\nc\n", kTextMarkup, -1);
  ASSERT_EQ(lines.size(), 3u);
  // A line's length counts its newline, and the last line counts the end of the text at index 5 as
  // one position, so an empty last line still has length 1.
  const i32 starts[] = {0, 3, 5}, lengths[] = {3, 2, 1};
  for (i32 i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[size_t(i)].start, starts[i]);
    EXPECT_EQ(lines[size_t(i)].length, lengths[i]);
  }
  EXPECT_EQ(lines[2].width, 6) << "the empty last line";
  ASSERT_EQ(Split(u"ab\nc\n", kTextMarkup | kTextSingleLine, -1).size(), 1u);
  EXPECT_EQ(Measure(u"ab\nc\n", kTextSingleLine).width, 5 * 7 + 6) << "a newline measured as a character";
  EXPECT_EQ(Measure(u"ab\nc\n", 0).height, 3 * 13);
}

TEST_F(RichTextTest, TheCaretWordHoldsTheEdgesAroundTheCaretAndItsLine) {
  const u32 edit = kTextEditMode;
  // The word goes in as a character index and comes back packed with edges and line number, so it
  // has to be set again before each measurement.
  u64 caret = 0;
  MeasureRichText(CWideString(u"abc"), edit, fonts[0], -1, &caret);
  EXPECT_EQ(TextField(caret, 0), 0u) << "left edge of index 0";
  EXPECT_EQ(TextField(caret, 1), 7u + 10u) << "a space past the first character's right edge";
  // Two characters after the half space of 3 put the left edge at 3 + 14 = 17 and the right edge
  // at 24, to which a space of 7 is added. Index 0 reports 0 rather than 3 as its left edge.
  caret = 2;
  MeasureRichText(CWideString(u"abc"), edit, fonts[0], -1, &caret);
  EXPECT_EQ(TextField(caret, 0), 17u);
  EXPECT_EQ(TextField(caret, 1), 7u + 24u);
  caret = 4;
  MeasureRichText(CWideString(u"ab\ncd"), edit, fonts[0], -1, &caret);
  EXPECT_EQ(TextField(caret, 2), 1u) << "the second line";
  EXPECT_EQ(TextField(caret, 0), 10u);
  caret = 1500;
  MeasureRichText(CWideString(u"ab"), edit, fonts[0], -1, &caret);
  EXPECT_EQ(caret, 1500u) << "no line holds the index";
}

TEST_F(RichTextTest, ImagesMeasureTheirDisplayedSizeAndLoadOnlyConfinedNames) {
  // At this screen size images show at 1.25 times their size, so 16 becomes 20 and 32 becomes 40.
  // The width follows the shape of the source: the 64 x 32 rectangle at height 20 is 40 wide.
  SetUIScreenSize(800, 600);
  EXPECT_EQ(DisplayedImageHeight(16), 20);
  const CRefPtr<CTexture> icon = Icon("Interface\\Icon.tex", 32);
  const RichTextSize bottom = Measure(u"<ico16b0b,'Interface\\Icon.tex'>", kTextMarkup);
  EXPECT_EQ(bottom.width, 3 + 20 + 3);
  EXPECT_EQ(bottom.height, 20 + 3) << "on the baseline: its height and the descent";
  EXPECT_EQ(Measure(u"<ico16t0b,'Interface\\Icon.tex'>", kTextMarkup).height, 20);
  EXPECT_EQ(Measure(u"<ico16b0b,0,0,64,32,'Interface\\Icon.tex'>", kTextMarkup).width, 3 + 40 + 3);
  EXPECT_EQ(Measure(u"<icob0b,'Interface\\Icon.tex'>", kTextMarkup).width, 3 + 40 + 3) << "unsized: 32 high";
  // In order: a path that climbs out of its folder, one with a drive, a name no texture has, and a
  // quote left open. Each must measure as the empty text does, 6 wide.
  for (const char16_t* refused : {u"<ico16b0b,'..\\Icon.tex'>", u"<ico16b0b,'C:\\Icon.tex'>",
                                  u"<ico16b0b,'Interface\\None.tex'>", u"<ico16b0b,'Interface\\Icon.tex>"}) {
    EXPECT_EQ(Measure(refused, kTextMarkup).width, 6) << CWideString(refused).ToNarrow().Text();
  }
}

TEST_F(RichTextTest, WordWrapBreaksAtTheLastSpaceThatFits) {
  const u32 wrap = kTextMarkup | kTextWordWrap;
  // The limit is inclusive: five characters measure 5 * 7 + 6 = 41, so "ab cd" stays together at
  // 41 and parts at 40. Starts are indices into the raw text, tags included, which is why the
  // 12-character colour tag puts "cd" at 15. The splitter leaves a paragraph in one piece however
  // wide it is, and the start at 39 is the end of the text.
  struct Case {
    const char16_t* text;
    i32 width;
    std::vector<i32> starts;
  } cases[] = {
      {u"abcdefghij klm", 40, {0, 11}},        // an overlong first word stays whole
      {u"abcdefghijklmnop", 40, {0}},          // no space, no break
      {u"ab cd ef gh", 41, {0, 6}},            // "ab cd" is 41 wide
      {u"ab cd ef gh", 40, {0, 3, 6, 9}},
      {u"ab  cd", 20, {0, 3, 4}},              // a continuation that begins with a space
      {u"<0xFF00FF00>ab cd", 27, {0, 15}},     // tags measure nothing
      {u"x <pl,f=0,r=0,i=100>aaa bbb ccc ddd</p>", 40, {0, 39}},  // one block, then the end
  };
  for (const Case& c : cases) {
    const std::vector<RichTextLine> lines = Split(c.text, wrap, c.width);
    std::vector<i32> starts;
    for (const RichTextLine& line : lines) starts.push_back(line.start);
    EXPECT_EQ(starts, c.starts) << CWideString(c.text).ToNarrow().Text();
  }
  EXPECT_EQ(Split(u"ab cd ef gh", kTextMarkup, 10).size(), 1u) << "without word wrap";
  EXPECT_EQ(MeasureRichText(CWideString(u"ab cd ef gh"), wrap, fonts[0], 0, nullptr).height, 13)
      << "no width, no wrap";
  EXPECT_EQ(MeasureRichText(CWideString(u"ab"), wrap, nullptr, 40, nullptr).width, 0) << "no font";
}

TEST_F(RichTextTest, StrippedMarkupKeepsOnlyTheCharactersAndLiteralBrackets) {
  // The unclosed bracket before the e drops everything after it, while the doubled one survives as
  // a single character. The second argument below caps the number of characters kept.
  EXPECT_EQ(StripRichTextMarkup(CWideString(u"<0xFFFFFF00>a<<>b<f1>c<ico16b0b,'x.tex'>d<e")), CWideString(u"a<bcd"));
  EXPECT_EQ(StripRichTextMarkup(CWideString(u"abcdef"), 3), CWideString(u"abc"));
}

TEST_F(RichTextTest, ColourTagsChangeTheWordTheirChannelsAndResetToThePart) {
  CCaptionElement element;
  const CDisplayList& list = Paint(element, u"<r0>a<*><b0>b<*>c<0xFF112233>d<f1>e<f->f", kTextMarkup | kTextLeft);
  const std::vector<const CDisplayItem*> drawn = Drawn(list);
  ASSERT_EQ(drawn.size(), 6u);
  // Red is the lowest byte and blue the third, so r0 and b0 each clear one byte of the part's
  // colour. The star tag restores that colour, a full colour replaces it, f1 brings the colour of
  // part one, and f- goes back to part zero.
  const u32 expected[] = {0xFFFFFF00u & ui_text_fixture::kPartZeroColour, 0xFF00FFFFu & ui_text_fixture::kPartZeroColour,
                          ui_text_fixture::kPartZeroColour, 0xFF112233u, ui_text_fixture::kPartOneColour,
                          ui_text_fixture::kPartZeroColour};
  for (size_t i = 0; i < drawn.size(); ++i) EXPECT_EQ(drawn[i]->colour, expected[i]) << i;
  EXPECT_EQ(drawn[4]->rect.Height(), 20) << "the part's font";
}

TEST_F(RichTextTest, TabStopsPlaceColumnsAndCutWhatOverflows) {
  CCaptionElement element;
  UIRect client;
  // The client is 300 wide, so 50% is 150. A stop at 101% is refused, and b simply follows a at 7,
  // as it does when t- finds no earlier stop. With the second stop at 14 the first column has room
  // for two characters, so c and d are cut. Going back to t1 draws over what is there. An r column
  // ends at the client's right edge, not at its own number: two characters and the space take 21,
  // giving 279.
  struct Case {
    const char16_t* text;
    std::vector<i32> lefts;  // of the drawn glyphs, from the client's left
  } cases[] = {
      {u"<t1=0l><t2=50%l>ab<t+>42", {0, 7, 150, 157}},
      {u"<t1=0l><t2=101%l>a<t+>b", {0, 7}},
      {u"<t1=0l><t2=14l>abcd<t+>e", {0, 7, 14}},
      {u"<t1=0l><t2=50l>a<t->b", {0, 7}},
      {u"<t1=0l><t2=50l>a<t2>b<t1>c", {0, 50, 0}},
      // The column ends with the space that stands in for the text's end.
      {u"<t1=0l><t2=100r>a<t+>bc", {0, 300 - 21, 300 - 14}},
  };
  for (const Case& c : cases) {
    const CDisplayList& list = Paint(element, c.text, kTextMarkup | kTextLeft);
    element.GetClientRect(&client);
    std::vector<i32> lefts;
    for (const CDisplayItem* item : Drawn(list)) lefts.push_back(item->rect.left - client.left);
    EXPECT_EQ(lefts, c.lefts) << CWideString(c.text).ToNarrow().Text();
  }
}

TEST_F(RichTextTest, HostileMarkupGrowsNoMoreThanItsCaps) {
  std::u16string text;
  // Stop n stands at n - 1 pixels, so stop 64 is at 63. Were stop 65 kept, b would be drawn at 64;
  // as it is refused, b follows a at 63 + 7 = 70.
  for (i32 n = 1; n <= 70; ++n) {
    const std::string tag = "<t" + std::to_string(n) + "=" + std::to_string(n - 1) + "l>";
    text += std::u16string(tag.begin(), tag.end());
  }
  text += u"<t64>a<t65>b";
  CCaptionElement element;
  UIRect client;
  const std::vector<const CDisplayItem*> drawn = Drawn(Paint(element, text.c_str(), kTextMarkup | kTextLeft));
  element.GetClientRect(&client);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0]->rect.left - client.left, 63);
  EXPECT_EQ(drawn[1]->rect.left - client.left, 70) << "no stop past the 64th";
  const std::u16string longName = u"<ac2,'" + std::u16string(300, u'x') + u"'>a";
  EXPECT_EQ(Measure(longName.c_str(), kTextMarkup).width, 13) << "a sound name past its cap voids the tag";
  // Numbers too large for an integer and a misspelt paragraph tag must not take the plain
  // character with them: exactly one glyph is drawn.
  const std::u16string hugeNumbers = u"<t1=99999999999999999999l><l99999999999999999999>a<p l,f=1,r=1,i=1>";
  EXPECT_EQ(Drawn(Paint(element, hugeNumbers.c_str(), kTextMarkup | kTextLeft)).size(), 1u);
}

TEST_F(RichTextTest, TypedTextAppearsTickByTickAndBlinkingTextBlinks) {
  CCaptionElement element;
  // Appear ticks count from this global: at 2 ticks a character they are 102, 104 and 106, while
  // aw gives both letters of a word the same tick, 110 and then 120. It goes back to 0 at the end
  // because other tests share it.
  UITickCount = 100;
  std::vector<u32> ticks;
  for (const CDisplayItem* item : Drawn(Paint(element, u"<ac2>abc", kTextMarkup | kTextLeft))) ticks.push_back(item->appearTick);
  EXPECT_EQ(ticks, (std::vector<u32>{102, 104, 106}));
  ticks.clear();
  for (const CDisplayItem* item : Drawn(Paint(element, u"<aw10>ab cd", kTextMarkup | kTextLeft))) {
    ticks.push_back(item->appearTick);
  }
  EXPECT_EQ(ticks, (std::vector<u32>{110, 110, 120, 120}));
  // A blink tag's numbers are doubled: 10 makes a cycle of 20, and 0 and 3 make a window from 0 to
  // 6. Without a window the middle half of the cycle is used, 5 to 15. The bare l tag ends
  // blinking.
  const std::vector<const CDisplayItem*> blinking = Drawn(Paint(element, u"a<l10>b<l10,0,3>c<l>d", kTextMarkup | kTextLeft));
  ASSERT_EQ(blinking.size(), 4u);
  EXPECT_EQ(blinking[0]->blinkCycle, 0);
  EXPECT_EQ(blinking[1]->blinkCycle, 20);
  EXPECT_EQ(blinking[1]->blinkStart, 5);
  EXPECT_EQ(blinking[1]->blinkEnd, 15);
  EXPECT_EQ(blinking[2]->blinkStart, 0);
  EXPECT_EQ(blinking[2]->blinkEnd, 6);
  EXPECT_EQ(blinking[3]->blinkCycle, 0);
  UITickCount = 0;
}

TEST_F(RichTextTest, ParagraphsJustifyAllButTheirLastLine) {
  CCaptionElement element;
  UIRect client;
  // A client 100 wide: "aa bb cc dd" takes 77, the next word passes the edge.
  const CDisplayList& list =
      Paint(element, u"<pa,f=0,r=0,i=0>aa bb cc dd ee ff gg</p>", kTextMarkup | kTextLeft, {0, 0, 108, 108});
  element.GetClientRect(&client);
  const std::vector<const CDisplayItem*> drawn = Drawn(list);
  ASSERT_EQ(drawn.size(), 14u);
  EXPECT_EQ(drawn[0]->rect.left, client.left);
  // Spaces make no items, so glyphs 0 to 9 are the five words of the first line. Unstretched they
  // would end at 14 * 7 = 98, a pixel short of this bound, so the check fails without
  // justification.
  EXPECT_GE(drawn[9]->rect.right, client.right - 1) << "the first line reaches the right edge";
  EXPECT_LT(drawn[0]->rect.top, drawn[10]->rect.top) << "lines stacked";
  EXPECT_EQ(drawn[10]->rect.left, client.left) << "the last line's first word at the margin";
  EXPECT_EQ(drawn[12]->rect.left - client.left, 28) << "and the rest as laid out";
  EXPECT_EQ(element.markupFlag, 1u);

  const std::vector<const CDisplayItem*> single = Drawn(Paint(element, u"<pa,f=0,r=0,i=0>aa bb</p>", kTextMarkup | kTextLeft));
  element.GetClientRect(&client);
  ASSERT_EQ(single.size(), 4u);
  // Two letters and a plain space are 3 * 7 = 21; a stretched space would push this glyph further
  // right.
  EXPECT_EQ(single[2]->rect.left - client.left, 21) << "one line is not justified";

  CCaptionElement plain;
  const std::vector<const CDisplayItem*> closed = Drawn(Paint(plain, u"a</p>b", kTextMarkup | kTextLeft));
  ASSERT_EQ(closed.size(), 2u);
  EXPECT_EQ(closed[1]->rect.left - closed[0]->rect.left, 7) << "a close without a paragraph does nothing";
}

TEST_F(RichTextTest, WrapModeOneBreaksParagraphsByCharacters) {
  for (u32 mode : {0u, 1u}) {
    // The client is 70 wide and the text 11 * 7 = 77, so the second word cannot fit on the first
    // line whole. Glyph 3 is that word's first letter, and its line tells the two modes apart.
    WrapMode = mode;
    CCaptionElement element;
    const std::vector<const CDisplayItem*> drawn =
        Drawn(Paint(element, u"<pl,f=0,r=0,i=0>aaa bbbbbbb</p>", kTextMarkup | kTextLeft, {0, 0, 78, 108}));
    ASSERT_EQ(drawn.size(), 10u);
    if (mode == 0) EXPECT_LT(drawn[0]->rect.top, drawn[3]->rect.top) << "the word moves whole";
    else EXPECT_EQ(drawn[0]->rect.top, drawn[3]->rect.top) << "characters fill the line";
  }
  WrapMode = 0;
}

TEST_F(RichTextTest, ImagesDrawOnTheBaselineAndRefusedNamesDrawNothing) {
  CCaptionElement element;
  const CRefPtr<CTexture> icon = Icon("Interface\\Icon.tex", 16);
  const CDisplayList& list = Paint(element, u"a<ico16b0b,'Interface\\Icon.tex'>b", kTextMarkup | kTextLeft);
  const std::vector<const CDisplayItem*> drawn = Drawn(list);
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[1]->texture.Get(), icon.Get());
  EXPECT_EQ(drawn[1]->rect.Width(), 16);
  // The line is 13 high with a descent of 3, so the baseline lies 10 below the glyph's top.
  EXPECT_EQ(drawn[1]->rect.bottom, drawn[0]->rect.top + 10) << "its bottom on the baseline";
  EXPECT_EQ(drawn[2]->rect.left, drawn[1]->rect.right);
  EXPECT_EQ(list.textureReferences.GetSize(), 1);
  const CDisplayList& refused = Paint(element, u"a<ico16b0b,'..\\Icon.tex'>b", kTextMarkup | kTextLeft);
  EXPECT_EQ(Drawn(refused).size(), 2u);
  EXPECT_EQ(refused.textureReferences.GetSize(), 0);
}

TEST_F(RichTextTest, AnEditLineWithoutItemsSaysSoWithItsStart) {
  CCaptionElement element;
  // This offset moves all the text out of the client, so no line has items. The line's entry must
  // still carry its start, index 3, which is the character after the newline.
  element.offsetX = 2000;
  const CDisplayList& list = Paint(element, u"ab\ncd", kTextEditMode | kTextLeft | kTextTop);
  ASSERT_EQ(list.editLineInfos.GetSize(), 2);
  EXPECT_TRUE(list.editLineInfos[1] & kLineEmpty);
  EXPECT_EQ(TextField(list.editLineInfos[1], 1), 3u);
  element.offsetX = 0;
  const CDisplayList& shown = Paint(element, u"ab\ncd", kTextEditMode | kTextLeft | kTextTop);
  // The second line holds indices 3 and 4, and 5 is the end of the text.
  const u64 second = shown.editLineInfos[1];
  EXPECT_FALSE(second & kLineEmpty);
  EXPECT_EQ(TextField(second, 1), 3u);
  EXPECT_EQ(TextField(second, 2), 5u) << "the space standing in for the end";
  EXPECT_EQ(TextField(second, 0), 6u);
  EXPECT_TRUE(second & kLineUncut);
}

}  // namespace
