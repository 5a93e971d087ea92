// Line splitting and measuring of plain captions.
#include "ui/plain_text.h"

#include "ui/ui_element.h"
#include "ui/ui_font.h"

// Measures and splits captions with one shared rule for what a character adds, so that a line's
// stored width agrees with the test that broke it. Tabs make that rule depend on the pen offset,
// which is why measuring starts again from zero at each line's start. With spaces 4 wide the stops
// lie 32 apart: offset 10 moves to 32, and offset 32 moves on to 64.
i32 NextTabStop(i32 x, const CUIFont& font) {
  const i32 stop = 8 * (font.Advance(u' ') > 0 ? font.Advance(u' ') : 1);
  return (x / stop + 1) * stop;
}

namespace {

// The advance a character adds at pen offset x; an '&' that marks a mnemonic adds nothing.
i32 AdvanceAt(const char16_t* text, i32 i, i32 end, u32 flags, const CUIFont& font, i32 x, bool* skipNext) {
  const char16_t c = text[i];
  *skipNext = false;
  if (c == u'&' && !(flags & kTextNoMnemonic)) {
    // The range's end is respected: an '&' whose partner lies beyond it counts as a mnemonic mark
    // and adds nothing.
    if (i + 1 < end && text[i + 1] == u'&') {
      *skipNext = true;
      return font.Advance(u'&');
    }
    return 0;
  }
  if (c == u'\t') return NextTabStop(x, font) - x;
  return font.Advance(c);
}

}  // namespace

i32 MeasurePlainText(const char16_t* text, i32 start, i32 length, u32 flags, const CUIFont& font) {
  i32 x = 0;
  const i32 end = start + length;
  for (i32 i = start; i < end; ++i) {
    bool skip = false;
    x += AdvanceAt(text, i, end, flags, font, x, &skip);
    if (skip) ++i;
  }
  return x;
}

void SplitPlainText(const char16_t* text, i32 length, u32 flags, const CUIFont& font, i32 width,
                    std::vector<PlainTextLine>* lines) {
  lines->clear();
  const bool singleLine = (flags & kTextSingleLine) != 0;
  const bool wrap = (flags & kTextWordWrap) && !singleLine && width > 0;
  i32 lineStart = 0;
  while (true) {
    i32 end = lineStart;
    while (end < length && (singleLine || text[end] != u'\n')) ++end;
    // One source line, wrapped into as many lines as it needs.
    i32 start = lineStart;
    while (true) {
      i32 x = 0, lastSpace = -1, i = start;
      for (; i < end; ++i) {
        bool skip = false;
        const i32 advance = AdvanceAt(text, i, end, flags, font, x, &skip);
        // A line takes at least one character even when that is wider than the width; otherwise
        // start would never advance.
        if (wrap && x + advance > width && i > start) break;
        if (text[i] == u' ') lastSpace = i;
        x += advance;
        if (skip) ++i;
      }
      if (i >= end) {
        lines->push_back({start, end - start, MeasurePlainText(text, start, end - start, flags, font)});
        break;
      }
      // With characters 10 wide and width 30, "ab cdef" gives "ab", "cde" and "f": the space is
      // dropped at the first cut, and the second falls between characters.
      const i32 cut = lastSpace > start ? lastSpace : i;
      lines->push_back({start, cut - start, MeasurePlainText(text, start, cut - start, flags, font)});
      start = lastSpace > start ? lastSpace + 1 : i;
    }
    // Tested after the line is stored, so empty text gives one empty line and a final line break
    // adds one.
    if (end >= length) break;
    lineStart = end + 1;
  }
}

void MeasurePlainTextBlock(const char16_t* text, i32 length, u32 textFlags, const CUIFont& font, i32* width,
                           i32* height) {
  std::vector<PlainTextLine> lines;
  SplitPlainText(text, length, textFlags, font, 0, &lines);
  *width = 0;
  for (const PlainTextLine& line : lines) *width = line.width > *width ? line.width : *width;
  *height = i32(lines.size()) * font.lineHeight;
}
