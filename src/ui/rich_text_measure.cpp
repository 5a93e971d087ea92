// Measuring interface text: the walk over one line's characters and tags, and the line split
// that measures each wrap candidate once, remembering the width before every space.
#include "ui/rich_text_measure.h"

#include <algorithm>

#include "core/file_system.h"
#include "render/texture_cache.h"
#include "ui/rich_text_tags.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/ui_element.h"
#include "ui/ui_font.h"

namespace {

// Measures text by moving a pen over it, one character or tag at a time, in CMeasureWalk.
// MeasureRichTextCore runs that walk over one line and reports its size, ascent and caret edges.
// SplitRichTextLines finds where lines end, asks ChooseBreak for the wrap point of long ones, and
// measures the chosen piece with the core function, carrying the font in force from line to line.
// MeasureRichText sits on top and maps a caret index in the whole text to its line.
bool TagsOn(u32 flags) { return (flags & kTextMarkup) && !(flags & kTextEditMode); }
// Mnemonics are on unless switched off; in edit mode an ampersand is an ordinary character.
bool MnemonicsOn(u32 flags) { return !(flags & (kTextNoMnemonic | kTextEditMode)); }

// The pen of one line's measurement, stepped one character or tag at a time.
struct CMeasureWalk {
  const char16_t* text;
  i32 length;
  u32 flags;
  CUIFont* startFont;
  CUIFont* font;
  i32 x = 0;
  i32 height = 0;
  i32 ascent = 0;
  bool sawParagraph = false, sawNewline = false;

  CMeasureWalk(const char16_t* t, i32 n, u32 f, CUIFont* initial, i32 startAscent)
      : text(t), length(n), flags(f), startFont(initial), font(initial) {
    // The pen starts half a space in, and EndAdjust adds the other half at the end, or a full
    // space in edit mode.
    x = font->Advance(u' ') / 2;
    height = font->lineHeight;
    // A caller without an ascent of its own passes 255, which yields the font's ascent as long as
    // that is not larger.
    ascent = std::min<i32>(startAscent, font->ascent);
  }

  i32 Space() const { return font->Advance(u' '); }
  i32 EndAdjust() const { return (flags & kTextEditMode) ? Space() : Space() / 2; }

  // Height and ascent only grow, so a line stays as tall as its tallest font even after switching
  // back. A null font keeps the current one.
  void SwitchFont(CUIFont* next) {
    if (next == nullptr) return;
    font = next;
    height = std::max(height, font->lineHeight);
    ascent = std::max<i32>(ascent, font->ascent);
  }

  void Image(const RichTagInfo& tag) {
    CRefPtr<CTexture> texture;
    UIRect source;
    i32 size = 0;
    if (!ResolveInlineImage(tag, &texture, &source, &size)) return;
    const i32 d = DisplayedImageHeight(size);
    x += InlineImageWidth(d, source);
    // After both a paragraph tag and a newline, images still widen the line but no longer raise
    // it.
    if (sawParagraph && sawNewline) return;
    const char16_t v = tag.vertical;
    if (v == u'j') {
      // Two thirds of the image stand above the baseline, rounded: a height of 20 gives 13.
      ascent = std::max(ascent, i32(double(d) * 2.0 / 3.0 + 0.5));
      height = std::max(height, d);
    } else if (v == u't') {
      height = std::max(height, d);
    } else {
      ascent = std::max(ascent, d + font->descent);
      height = std::max(height, d + i32(font->descent));
    }
  }

  void Tag(const RichTagInfo& tag) {
    switch (tag.kind) {
      case RichTag::Literal:
        x += font->Advance(u'<');
        break;
      case RichTag::Character:
        x += font->Advance(char16_t(tag.number));
        break;
      case RichTag::Font:
        if (!tag.fontCountsInMeasuring) break;
        // The element form returns to the font this line was started with, which may itself have
        // been carried over from an earlier line.
        SwitchFont(tag.fontForm == FontTagForm::Element ? startFont : DefaultSkinPartFont(tag.number));
        break;
      case RichTag::Image:
        Image(tag);
        break;
      case RichTag::Paragraph:
        sawParagraph = true;
        break;
      default:
        break;
    }
  }

  // Measures the character or tag at i; the index after it.
  i32 Step(i32 i) {
    const char16_t c = text[i];
    if (c == u'<' && TagsOn(flags)) {
      RichTagInfo tag;
      // An unreadable tag ends the line's measurement at the current pen; the renderer stops at
      // the same place.
      if (!ReadRichTag(text, length, i, &tag)) return length;
      Tag(tag);
      return i + tag.length;
    }
    if (c == u'&' && MnemonicsOn(flags)) {
      if (i + 1 >= length) return length;
      // The letter and its underscore share one cell, so the wider of the two counts.
      x += std::max(font->Advance(text[i + 1]), font->Advance(u'_'));
      return i + 2;
    }
    if (!(flags & kTextEditMode) && (c == u'\t' || c == u'\f')) {
      // A tab adds eight spaces, while a form feed rounds up to the next multiple. With a stop of
      // 40, a pen at 41 moves to 80 and one at 40 stays.
      const i32 stop = 8 * Space();
      if (c == u'\t') x += stop;
      else if (stop > 0) x = ((x - 1) / stop + 1) * stop;
      return i + 1;
    }
    if (c == u'\n') sawNewline = true;
    x += font->Advance(c);
    return i + 1;
  }
};

// Prefix widths at the spaces of a wrap candidate, in order: the width the text before each
// space measures, which is the pen before the character or tag holding the space.
struct CBreakChoice {
  i32 lastFitting = -1, firstSpace = -1;
  bool wide = false;
};

// Finds the wrap point in a single walk. Both indices are relative to the candidate, and -1 means
// there is no such space.
CBreakChoice ChooseBreak(const char16_t* text, i32 length, u32 flags, CUIFont* font, i32 maxWidth) {
  CBreakChoice choice;
  CMeasureWalk walk(text, length, flags, font, 255);
  for (i32 i = 0; i < length;) {
    const i32 before = walk.x;
    const i32 next = walk.Step(i);
    // One step can cover a whole tag, so its inner spaces are checked as well, with the width
    // before the tag.
    for (i32 k = i; k < next && k < length; ++k) {
      if (text[k] != u' ') continue;
      if (choice.firstSpace < 0) choice.firstSpace = k;
      // The end adjustment is part of a line's measured width. With a limit of 100 and an
      // adjustment of 3, a space at pen 90 fits and one at 98 does not.
      if (before + walk.EndAdjust() <= maxWidth) {
        choice.lastFitting = k;
      } else {
        // The widths only grow: no later space fits either.
        choice.wide = true;
        return choice;
      }
    }
    i = next;
  }
  // The spaces all fitted, but the text after the last one may still be too wide.
  choice.wide = walk.x + walk.EndAdjust() > maxWidth;
  return choice;
}

}  // namespace

CUIFont* DefaultSkinPartFont(i64 number) {
  const CSkin* skin = GetSkin(0);
  if (skin == nullptr || skin->parts.GetCount() == 0 || number < 0) return nullptr;
  // The number wraps around: with 12 parts, 14 selects part 2.
  return skin->GetPartFont(i32(number % skin->parts.GetCount()));
}

i32 DisplayedImageHeight(i32 size) { return i32(i64(size) * UIScreenWidth() / 640); }

i32 InlineImageWidth(i32 displayedHeight, const UIRect& source) {
  // Guards the division below.
  if (source.Height() <= 0) return 0;
  return i32(std::clamp<i64>(i64(displayedHeight) * source.Width() / source.Height(), 0, 0xFFFF));
}

bool ResolveInlineImage(const RichTagInfo& tag, CRefPtr<CTexture>* texture, UIRect* source, i32* size) {
  // The name is checked before the texture cache is asked to load it.
  if (!tag.hasName || !IsConfinedName(tag.name)) return false;
  texture->Attach(CTexture::GetByName(tag.name, 0));
  if (!*texture || (*texture)->images.GetSize() == 0 || (*texture)->images[0] == nullptr) return false;
  // Defaults come from the first image: its height is the size, and a square of that side from the
  // top left corner is the source.
  const i32 h = i32((*texture)->images[0]->height);
  *size = tag.size >= 0 ? tag.size : h;
  *source = tag.hasSource ? UIRect{tag.source[0], tag.source[1], tag.source[2], tag.source[3]} : UIRect{0, 0, h, h};
  return source->Height() > 0 && source->Width() >= 0;
}

RichTextSize MeasureRichTextCore(const char16_t* text, i32 length, u32 flags, CUIFont* font, u64* caret,
                                 i32* ascent, CUIFont** fontState) {
  if (fontState != nullptr && *fontState != nullptr) font = *fontState;
  if (font == nullptr) return {};
  CMeasureWalk walk(text, length, flags, font, ascent != nullptr ? *ascent : 255);
  const i64 caretIndex = caret != nullptr ? i64(*caret) : -1;
  // The left edge starts at 0, so a caret on the first character begins at the line's edge and not
  // half a space in.
  i64 left = 0, right = -1;
  for (i32 i = 0; i < length;) {
    const i32 next = walk.Step(i);
    if (caret != nullptr) {
      // The left edge follows the pen until the step that reaches the caret index, which then sets
      // the right edge. With a space and letters 10 wide, caret 2 gives left 25 and right 35,
      // packed as 25 and 45.
      if (next - 1 < caretIndex) left = walk.x;
      else if (right < 0) right = walk.x;
    }
    i = next;
  }
  walk.x += walk.EndAdjust();
  if (caret != nullptr && (flags & kTextEditMode)) {
    // A caret at or past the end has no character to supply its right edge, so it takes the line's
    // full width.
    if (caretIndex >= length || right < 0) right = walk.x;
    if (caretIndex == 0) left = 0;
    *caret = PackTextFields(u64(left), u64(walk.Space() + right), 0);
  }
  if (ascent != nullptr) *ascent = walk.ascent;
  if (fontState != nullptr) *fontState = walk.font;
  return {walk.x, walk.height};
}

RichTextSize SplitRichTextLines(const char16_t* text, i32 length, u32 flags, CUIFont* font, i32 maxWidth,
                                std::vector<RichTextLine>* lines) {
  if (font == nullptr) return {};
  CUIFont* state = font;
  RichTextSize total;
  const bool wrap = (flags & kTextWordWrap) != 0;
  // The measured count and the consumed count differ by the newline or space that ended the line,
  // which adds no width.
  auto addLine = [&](i32 start, i32 count, i32 consumed) {
    const RichTextSize size = MeasureRichTextCore(text + start, count, flags, font, nullptr, nullptr, &state);
    lines->push_back({size.width, start, consumed, size.height});
    total.width = std::max(total.width, size.width);
    total.height += size.height;
  };
  // The test includes s equal to length, so an empty text, or the end of a text after its final
  // newline, still produces an empty line.
  for (i32 s = 0; s <= length;) {
    i32 e = s;
    i32 blockEnd = -1;
    for (; e < length; ++e) {
      if (text[e] == u'\n' && !(flags & kTextSingleLine)) break;
      // A paragraph without its closing tag leaves blockEnd at -1 and is scanned on as ordinary
      // text.
      if (text[e] == u'<' && IsParagraphHeader(text, length, e)) {
        for (i32 q = e + 2; q + 3 < length; ++q) {
          if (text[q] == u'<' && text[q + 1] == u'/' && text[q + 2] == u'p' && text[q + 3] == u'>') {
            blockEnd = q + 4;
            break;
          }
        }
        if (blockEnd >= 0) break;
      }
    }
    // A paragraph block becomes one entry together with the text before it on the line. Nothing is
    // added to the consumed count, because no separator follows.
    if (blockEnd >= 0) {
      addLine(s, blockEnd - s, blockEnd - s);
      s = blockEnd;
      continue;
    }
    const i32 candidate = e - s;
    i32 b = candidate;
    if (wrap) {
      CUIFont* trial = state;
      const CBreakChoice choice = ChooseBreak(text + s, candidate, flags, trial, maxWidth);
      // In "aaa bbb ccc" with room for the first word only, b is 3 and the next line starts at 4.
      // If no space fits, the first space is used, and a single long word stays whole and
      // overflows.
      if (choice.wide) {
        if (candidate > 0 && text[s] == u' ') b = 0;
        else if (choice.lastFitting >= 0) b = choice.lastFitting;
        else if (choice.firstSpace >= 0) b = choice.firstSpace;
      }
    }
    // The extra one skips the newline or space; at the end of the text it pushes s past length,
    // which ends the loop.
    addLine(s, b, b + 1);
    s += b + 1;
  }
  // The shadow offset is added once for the whole text, not per line.
  total.width += std::abs(font->shadowX);
  total.height += std::abs(font->shadowY);
  return total;
}

RichTextSize MeasureRichText(const CWideString& text, u32 flags, CUIFont* font, i32 maxWidth, u64* caret) {
  if (maxWidth <= 0) flags &= ~u32(kTextWordWrap);
  std::vector<RichTextLine> lines;
  const RichTextSize size = SplitRichTextLines(text.Text(), text.Length(), flags, font, maxWidth, &lines);
  if (caret != nullptr && (flags & kTextEditMode)) {
    const i64 index = i64(*caret);
    for (i32 n = i32(lines.size()) - 1; n >= 0; --n) {
      const RichTextLine& line = lines[size_t(n)];
      if (line.start > index || index >= i64(line.start) + line.length) continue;
      u64 word = u64(index - line.start);
      CUIFont* state = nullptr;
      // The ending character is left out again, so a caret on it is treated as past the line's
      // end.
      MeasureRichTextCore(text.Text() + line.start, line.length - 1, flags, font, &word, nullptr, &state);
      *caret = word | (u64(n) & kTextFieldMask) << (2 * kTextFieldBits);
      break;
    }
  }
  return size;
}

RichTextSize MeasureRichTextNarrow(const char* text, u32 flags, CUIFont* font, i32 maxWidth, u64* caret) {
  return MeasureRichText(CNarrowString(text != nullptr ? text : "").ToWide(), flags, font, maxWidth, caret);
}
