// Wrapping a text to a width at its blanks, and stripping rich-text tags.
#include "hud/panel/text_wrap.h"

#include "core/string_arrays.h"
#include "ui/rich_text_measure.h"
#include "ui/skin.h"
#include "ui/ui_element.h"
#include "ui/ui_font.h"

namespace {

// Kept between calls so that wrapping allocates no list each time; empty between calls.
CWideStringArray& WordList() {
  static CWideStringArray words;
  return words;
}

// A word of one line without tags is measured as one line, without the line list the whole
// text's measure builds: the same width, the font's shadow included.
i32 WidthOf(const CWideString& text, CUIFont* font, u32 flags) {
  if (text.FindChar(u'<') < 0 && text.FindChar(u'\n') < 0) {
    CUIFont* state = font;
    const i32 w = MeasureRichTextCore(text.Text(), text.Length(), flags, font, nullptr, nullptr, &state).width;
    return w + (font->shadowX < 0 ? -font->shadowX : font->shadowX);
  }
  return MeasureRichText(text, flags, font, -1, nullptr).width;
}

// Only blanks part words, so line feeds stay inside them for the caller: "a  b\nc" gives "a" and
// "b\nc". Blanks and tabs right after a parting blank are skipped, but a tab between letters
// stays.
void SplitWords(const CWideString& text, CWideStringArray& words) {
  const i32 length = text.Length();
  i32 start = 0;
  while (start < length) {
    const i32 blank = text.FindChar(u' ', start - 1);  // searches after the index given
    if (blank < 0) {
      words.Add(text.SubstringFrom(start));
      return;
    }
    words.Add(text.Substring(start, blank - start));
    start = blank + 1;
    while (start < length && (text[start] == u' ' || text[start] == u'\t')) ++start;
  }
}

}  // namespace

i32 WrapText(CWideString& text, i32 maxWidth, CSkin* skin, i32 lineLimit, i32 markup) {
  return WrapTextInFont(text, maxWidth, skin != nullptr ? skin->GetPartFont(0) : nullptr, lineLimit, markup);
}

i32 WrapTextInFont(CWideString& text, i32 maxWidth, CUIFont* font, i32 lineLimit, i32 markup) {
  if (font == nullptr) return 1;
  const u32 flags = markup ? u32(kTextMarkup) : 0u;
  CWideStringArray& words = WordList();
  words.RemoveAll();
  // This comes before the trimming, so a text that fits keeps its outer and repeated blanks.
  if (WidthOf(text, font, flags) <= maxWidth) return 1;
  CWideString trimmed = text;
  trimmed.TrimStart();
  trimmed.TrimEnd();
  SplitWords(trimmed, words);

  CWideString result;
  i32 lineWidth = 0, lines = 1;
  const i32 space = font->Advance(u' ');
  // The joining blank counts only when the line already holds something. With maxWidth 100,
  // lineWidth 60 and a blank of 4, a word of 36 fits and one of 37 does not.
  auto fits = [&](i32 w) { return (lineWidth > 0 ? space : 0) + w + lineWidth <= maxWidth; };
  auto moreLinesAllowed = [&] { return lineLimit == -1 || lines < lineLimit; };
  for (const CWideString& word : words) {
    const i32 feed = word.FindChar(u'\n');
    if (feed < 0) {
      const i32 w = WidthOf(word, font, flags);
      // Once the line limit is reached, words go on joining the last line even past maxWidth, so
      // none is lost.
      if (fits(w) || !moreLinesAllowed()) {
        if (lineWidth > 0) {
          result.AppendChar(u' ');
          lineWidth += space;
        }
        result.Append(word);
        lineWidth += w;
      } else {
        // A first word wider than maxWidth stays on the first line instead of leaving an empty one
        // above it.
        if (!result.IsEmpty()) {
          result.AppendChar(u'\n');
          ++lines;
        }
        result.Append(word);
        lineWidth = w;
      }
      continue;
    }
    // The part before the feed still belongs to the current line and may itself move to a new one;
    // the part after it opens the next line.
    const CWideString head = word.Head(feed);
    if (!fits(WidthOf(head, font, flags)) && moreLinesAllowed()) {
      if (!result.IsEmpty()) {
        result.AppendChar(u'\n');
        ++lines;
      }
    } else if (lineWidth > 0) {
      result.AppendChar(u' ');
    }
    result.Append(head);
    result.AppendChar(u'\n');
    // A feed from the text is kept and counted even when lineLimit is already reached.
    ++lines;
    const CWideString tail = word.SubstringFrom(feed + 1);
    result.Append(tail);
    // The next word is fitted against the tail alone, as what stood before the feed is on an
    // earlier line.
    lineWidth = WidthOf(tail, font, flags);
  }
  words.RemoveAll();
  text = result;
  return lines;
}

void StripMarkup(CWideString& text) {
  i32 open = text.FindChar(u'<');
  if (open < 0) return;
  CWideString result = text.Head(open);
  for (;;) {
    const i32 close = text.FindChar(u'>', open);
    if (close < 0) break;
    // In "a<<>b" open is 1 and close is 3, with a second "<" between them, so one "<" is kept and
    // the result is "a<b".
    if (close == open + 2 && text[open + 1] == u'<') result.AppendChar(u'<');
    // The search resumes after the closing bracket, so the "<" inside an escape is not taken for a
    // new tag.
    const i32 next = text.FindChar(u'<', close);
    if (next < 0) {
      result.Append(text.SubstringFrom(close + 1));
      break;
    }
    result.Append(text.Substring(close + 1, next - close - 1));
    open = next;
  }
  text = result;
}
