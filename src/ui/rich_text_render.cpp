// The line renderer: the pen over one line's characters and tags, its tab columns and the
// items it hands to the paragraph layout.
#include "ui/rich_text_render.h"

#include <algorithm>

#include "core/file_system.h"
#include "render/interface_render_state.h"
#include "render/texture_cache.h"
#include "ui/display_list.h"
#include "ui/interface_sounds.h"
#include "ui/rich_text_measure.h"
#include "ui/rich_text_tags.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/text_layout.h"
#include "ui/ui_clock.h"
#include "ui/ui_element.h"
#include "ui/ui_font.h"
#include "ui/ui_manager.h"

namespace {

// Turns one line of text into display items. Run measures the line first to find its baseline,
// then walks the characters, sending text to Character and tags to Tag; the items they make go
// through Append, which also records edit positions, typewriter timing, tab columns and paragraph
// words. The caller's CRichTextPen carries font, colour, vertical position, tab stops and an open
// paragraph from one line to the next, while penX and the column lists last for one line. While a
// paragraph is active, its CTextLayout supplies the pen position in place of penX.
constexpr char16_t kLineStartMark = 0xFEFF;
constexpr char16_t kEmptyLineMark = 0x007F;

bool SpaceLike(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f'; }

// Opaque white stands in when the skin or the property is absent.
u32 PartColour(const CSkin* skin, i32 part) {
  const u32* colour = skin != nullptr ? skin->FindPartProperty(part, kPropertyTextColour) : nullptr;
  return colour != nullptr ? *colour : 0xFFFFFFFFu;
}

// Lives for one line and holds references to the caller's element, list and pen, so changes to the
// pen outlast it.
class CLineRenderer {
 public:
  CLineRenderer(CUIElement& e, CDisplayList& l, const char16_t* t, i32 n, u32 f, i32 x, const UIRect& c,
                CUIFont* d, u64* info, CRichTextPen& p)
      : element(e), list(l), text(t), length(n), flags(f), x0(x), clip(c), defaultFont(d), editInfo(info), pen(p) {}

  void Run();

 private:
  bool InParagraph() const { return pen.paragraph != nullptr && pen.paragraph->IsActive(); }
  bool Markup() const { return element.GetMarkupFlag() != 0; }
  i32 Space() const { return pen.font->Advance(u' '); }
  i32 ClientWidth() {
    UIRect client;
    element.GetClientRect(&client);
    return client.Width();
  }

  void Character(char16_t c);
  void Underscore();
  void Append(CDisplayItem* item, char16_t c);
  void Typewriter(CDisplayItem& item, bool space, bool wordStart);
  void Tag(const RichTagInfo& tag);
  void Image(const RichTagInfo& tag);
  void Tab(const RichTagInfo& tag);
  void Paragraph(const RichTagInfo& tag);
  void AlignColumns();

  CUIElement& element;
  CDisplayList& list;
  const char16_t* text;
  i32 length;
  u32 flags;
  i32 x0;
  UIRect clip;
  CUIFont* defaultFont;
  u64* editInfo;
  CRichTextPen& pen;

  i32 penX = 0;
  i32 height = 0, ascent = 0;
  // Zero-based, unlike the numbers in tab tags; -1 means the text is in no column.
  i32 currentStop = -1;
  // Set once a character does not fit its column; the rest of that column is dropped until a tab
  // tag moves to a stop.
  bool overflow = false;
  // Per tab stop, the glyph item indices that AlignColumns will shift; left-aligned stops collect
  // none.
  std::vector<std::vector<i32>> columns;
  // Starts as a space so that the first letter of the line counts as the start of a word.
  char16_t previous = u' ';
  // Set after a line break tag, so that blanks following it do not indent the new line.
  i32 skipBlanks = 0;
  // Edit mode: the first and last character that got an item, and whether the first is whole.
  i64 firstIndex = -1, lastIndex = -1;
  bool firstUncut = false;
  i32 at = 0;  // index of the character being drawn
};

void CLineRenderer::Typewriter(CDisplayItem& item, bool space, bool wordStart) {
  if (pen.mode == 0) return;
  // The mode word holds the letter in its high half and the delay in its low half. With 'w' and
  // 50, "hi yo" from clock 0 shows "hi" at 50 and "yo" at 100; with 'c' the clock advances per
  // item.
  const char16_t letter = char16_t(pen.mode >> 16);
  if (letter == u'c' || (letter == u'w' && wordStart)) pen.clock += pen.mode & 0xFFFF;
  if (space) return;
  item.appearTick = pen.clock;
  item.sound = pen.sound;
}

void CLineRenderer::Append(CDisplayItem* item, char16_t c) {
  if (editInfo != nullptr) {
    if (firstIndex < 0) {
      firstIndex = at;
      // Compares the item's left edge with where the glyph would begin uncut, allowing for a
      // shadow that reaches to the left. penX must therefore hold the glyph's own position during
      // this call.
      firstUncut = item->rect.left >= penX + std::min<i32>(pen.font->shadowX, 0);
    }
    lastIndex = at;
  }
  const i32 added = list.glyphItems.Add(item);
  // With markup on, the item also joins the list's current line, which Run or Paragraph opened
  // beforehand.
  if (Markup() && list.lines.GetSize() > 0) list.lines[list.lines.GetSize() - 1]->Add(added);
  // Reads previous before it is updated, so callers set it after Append.
  Typewriter(*item, SpaceLike(c), SpaceLike(previous) && !SpaceLike(c));
  if (currentStop >= 0 && pen.tabStops != nullptr && (*pen.tabStops)[size_t(currentStop)].alignment != u'l') {
    columns[size_t(currentStop)].push_back(added);
  }
  if (InParagraph()) pen.paragraph->AddItem(added, SpaceLike(c));
}

// Draws at the current position without moving the pen, so the letter that follows lands in the
// same cell.
void CLineRenderer::Underscore() {
  const i32 y = (InParagraph() ? pen.paragraph->penY : pen.y) - pen.font->ascent;
  const i32 x = InParagraph() ? pen.paragraph->penX : penX;
  CDisplayItem* item =
      pen.font->MakeGlyphItem(u'_', x, y, clip, pen.colour, pen.blinkPeriod, pen.blinkPhase, false, Markup());
  if (item != nullptr) Append(item, u'_');
}

void CLineRenderer::Character(char16_t c) {
  CUIFont& font = *pen.font;
  const i32 advance = font.Advance(c);
  // The last column has no right limit. With x0 at 0 and stops at 0 and 100, a character 8 wide at
  // pen 95 would end at 103, so it and the rest of the column are dropped.
  if (currentStop >= 0 && pen.tabStops != nullptr && !InParagraph()) {
    const std::vector<TabStop>& stops = *pen.tabStops;
    const bool last = size_t(currentStop) + 1 >= stops.size();
    if (overflow || penX < x0 + stops[size_t(currentStop)].position ||
        (!last && penX + advance > x0 + stops[size_t(currentStop) + 1].position)) {
      overflow = true;
      return;
    }
  }
  if (InParagraph()) {
    CTextLayout& flow = *pen.paragraph;
    // With WrapMode set, the line is broken before a character that would reach the right edge,
    // without waiting for a word to overflow.
    if (WrapMode != 0 && flow.penX + advance >= flow.rightEdge) flow.penX = flow.NewLine().x;
    const i32 x = flow.penX + advance > flow.rightEdge ? flow.leftMargin : flow.penX;
    // Once the list holds a glyph, a blank gets no item of its own; the layout just learns,
    // through index -1, that a word ended.
    if (SpaceLike(c) && list.glyphItems.GetSize() > 0) {
      flow.AddItem(-1, true);
    } else if (CDisplayItem* item = font.MakeGlyphItem(c, x, flow.penY - font.ascent, clip, pen.colour,
                                                        pen.blinkPeriod, pen.blinkPhase, false, Markup())) {
      // Append compares against penX, so the paragraph position is lent to it for the call.
      const i32 saved = penX;
      penX = x;
      Append(item, c);
      penX = saved;
    }
    previous = c;
    // A character that did not fit was placed at the left edge; the overflow of the paragraph's
    // pen carries its word over to the next line.
    flow.penX += advance;
    if (flow.penX > flow.rightEdge) flow.penX = flow.WrapOverflow(advance, true);
    return;
  }
  if (CDisplayItem* item = font.MakeGlyphItem(c, penX, pen.y - font.ascent, clip, pen.colour, pen.blinkPeriod,
                                              pen.blinkPhase, false, Markup())) {
    Append(item, c);
  }
  previous = c;
  // The pen advances even when no item was made, so later characters keep their places.
  penX += advance;
}

void CLineRenderer::Image(const RichTagInfo& tag) {
  CRefPtr<CTexture> texture;
  UIRect source;
  i32 size = 0;
  if (!ResolveInlineImage(tag, &texture, &source, &size)) return;
  // The list takes its own reference, because the local one ends with this method while the item
  // is still to be drawn.
  list.textureReferences.Add(texture);
  const i32 d = DisplayedImageHeight(size);
  const i32 w = InlineImageWidth(d, source);
  i32 x = penX, y = pen.y;
  if (InParagraph()) {
    CTextLayout& flow = *pen.paragraph;
    // An image too wide for the rest of the line starts at the left margin; WrapOverflow below
    // then moves the pen on.
    x = flow.penX + w > flow.rightEdge ? flow.leftMargin : flow.penX;
    y = flow.penY;
  }
  // By default the image stands on the baseline. With 'j' an image 30 high has 20 rows above it
  // and 10 below, and with 't' its top meets the top of the font.
  i32 top = y - d;
  if (tag.vertical == u'j') top = y - i32(double(d) * 2.0 / 3.0 + 0.5);
  else if (tag.vertical == u't') top = y - pen.font->ascent;
  UIRect dest{x, top, x + w, top + d};
  if (!Markup()) {
    const i32 fullWidth = dest.Width();
    UIRect cut = dest;
    cut.left = std::max(cut.left, clip.left), cut.top = std::max(cut.top, clip.top);
    cut.right = std::min(cut.right, clip.right), cut.bottom = std::min(cut.bottom, clip.bottom);
    // An image cut away completely makes no item, but one lost only in height still moves the pen
    // by its visible width.
    if (cut.Width() <= 0 || cut.Height() <= 0) {
      if (!InParagraph()) penX += std::max(cut.Width(), 0);
      return;
    }
    source.left += cut.left - dest.left, source.top += cut.top - dest.top;
    source.bottom -= dest.bottom - cut.bottom;
    if (cut.Width() != fullWidth) source.right = source.left + i32(i64(source.Width()) * cut.Width() / fullWidth);
    dest = cut;
  }
  if (dest.Width() <= 0 || dest.Height() <= 0) return;
  const CTextureImage& first = *texture->images[0];
  const float w0 = float(first.width), h0 = float(first.height);
  const float o1 = 32.0f * UITexelOffsets.linearStart, o2 = 32.0f * UITexelOffsets.linearEnd;
  const float uv[4] = {(float(source.left) + o1) / w0, (float(source.top) + o1) / h0,
                       (float(source.right) + o2) / w0, (float(source.bottom) + o2) / h0};
  CDisplayItem* item = new CDisplayItem(dest);
  if (item == nullptr) return;
  item->SetTexture(uv, texture.Get(), 0, 0xFFFFFFFFu, 0, false, false, 0, 0, 0);
  UIRect client;
  element.GetClientRect(&client);
  // Rows below the client area are cut off and the matching share of the texture is recorded: 10
  // rows of a 40-row image are a quarter of its texture height. The limit at clipTop keeps the
  // remaining height from going negative.
  if (item->clipBottom > client.bottom && dest.Height() > 0) {
    const i32 cutRows = item->clipBottom - std::max(client.bottom, item->clipTop);
    item->clipBottom -= cutRows;
    item->bottomCut = (uv[3] - uv[1]) * float(cutRows) / float(dest.Height());
  }
  // A period whose low 16 bits are zero leaves the image still.
  if ((tag.animation == u'b' || tag.animation == u'l') && (tag.period & 0xFFFF) != 0) {
    item->animationWord = u32(tag.period) | (tag.animation == u'b' ? 0x50000000u : 0x30000000u);
    item->animationStartTick = UITickCount.load();
  }
  // The letter stands for an unbroken character, so the image counts as part of a word in
  // typewriter timing and in the layout.
  Append(item, u'x');
  previous = u'x';
  if (InParagraph()) {
    CTextLayout& flow = *pen.paragraph;
    flow.penX += w;
    if (flow.penX > flow.rightEdge) flow.penX = flow.WrapOverflow(w, true);
  } else {
    // dest may have been cut to the clip above, so the pen moves by the visible width.
    penX += dest.Width();
  }
}

void CLineRenderer::Tab(const RichTagInfo& tag) {
  // Tab tags have no effect inside a paragraph, which places its own text.
  if (pen.tabStops == nullptr || InParagraph()) return;
  std::vector<TabStop>& stops = *pen.tabStops;
  const i32 count = i32(stops.size());
  auto moveTo = [&](i32 stop) {
    currentStop = stop;
    penX = x0 + stops[size_t(stop)].position;
    // Clearing the flag lets the new column draw even though the one before it ran over.
    overflow = false;
  };
  switch (tag.tabForm) {
    case TabTagForm::Next:
      if (currentStop >= 0 && currentStop + 1 < count) moveTo(currentStop + 1);
      return;
    case TabTagForm::Previous:
      if (currentStop > 0) moveTo(currentStop - 1);
      return;
    case TabTagForm::Select:
      if (tag.tabStop >= 1 && tag.tabStop <= count) moveTo(i32(tag.tabStop) - 1);
      return;
    case TabTagForm::Define:
      break;
  }
  const i32 width = ClientWidth();
  // With a client width of 400, 25 percent is position 100.
  const i64 position = tag.tabPercent ? i64(width) * tag.tabPosition / 100 : tag.tabPosition;
  // A tag may redefine an existing stop or add the one directly after the last; gaps in the
  // numbering and positions outside the client width are ignored.
  if (tag.tabStop < 1 || tag.tabStop > count + 1 || position < 0 || position > width) return;
  if (tag.tabStop <= count) {
    // Redefining moves the stop for later use, but neither the pen nor the stop's alignment
    // changes.
    stops[size_t(tag.tabStop - 1)].position = i32(position);
    return;
  }
  if (count >= kMaxTabStops) return;
  stops.push_back({i32(position), tag.tabAlign});
  // Append indexes columns by stop, so both vectors must grow together.
  columns.resize(stops.size());
  // The first stop defined takes effect at once; later ones wait for a tab tag.
  if (count == 0) moveTo(0);
}

void CLineRenderer::Paragraph(const RichTagInfo& tag) {
  if (pen.paragraph == nullptr) return;
  CTextLayout& flow = *pen.paragraph;
  // Run opens a list line only when markup is already on, so the first paragraph has to open one
  // itself before items are added.
  if (!Markup() && !flow.IsActive()) list.NewLine();
  // A paragraph still open is finished before its layout is reused.
  if (flow.IsActive()) flow.Finish();
  element.markupFlag = 1;
  element.textScrollOffset = 0;
  // Clamping the numbers from the text keeps these sums within 32 bits.
  const i32 left = x0 + i32(std::clamp<i64>(tag.margin, -0xFFFF, 0xFFFF));
  const i32 right = clip.right - i32(std::clamp<i64>(tag.margin, -0xFFFF, 0xFFFF));
  // Spacing is a percentage of the default font's line height: 50 with a height of 20 gives a gap
  // of 10.
  const i32 gap = defaultFont != nullptr ? i32(i64(defaultFont->lineHeight) * std::clamp<i64>(tag.spacing, -10000, 10000) / 100) : 0;
  // pen.y is the baseline, so adding height - ascent reaches the bottom of the current line:
  // baseline 30, height 20 and ascent 15 give 35.
  flow.Begin(left, right, left + i32(std::clamp<i64>(tag.indent, -0xFFFF, 0xFFFF)), pen.y + (height - ascent),
             tag.align, gap);
  currentStop = -1;
}

void CLineRenderer::Tag(const RichTagInfo& tag) {
  switch (tag.kind) {
    case RichTag::Colour:
      pen.colour = u32(tag.number);
      return;
    case RichTag::Channel: {
      // Red is the lowest byte. Setting green to 0 in 0xFFFFFFFF gives 0xFFFF00FF, with the other
      // channels and the top byte kept.
      const u32 shift = tag.letter == u'r' ? 0 : tag.letter == u'g' ? 8 : 16;
      pen.colour = (pen.colour & ~(0xFFu << shift)) | (u32(tag.number) << shift);
      return;
    }
    case RichTag::ResetColour: {
      // The default font goes back to the colour of the element's own part. Another font takes the
      // colour of the first default skin part that uses it, or white if none does.
      if (pen.font == defaultFont) {
        pen.colour = PartColour(element.skin, list.skinPartId);
        return;
      }
      pen.colour = 0xFFFFFFFFu;
      const CSkin* skin = GetSkin(0);
      if (skin == nullptr) return;
      for (i32 part = 0; part < skin->parts.GetCount(); ++part) {
        if (skin->GetPart(part) != nullptr && skin->GetPartFont(part) == pen.font) {
          pen.colour = PartColour(skin, part);
          return;
        }
      }
      return;
    }
    case RichTag::Font:
      if (tag.fontForm == FontTagForm::Element) {
        if (defaultFont != nullptr) pen.font = defaultFont;
        pen.colour = PartColour(element.skin, list.skinPartId);
      } else if (tag.fontForm == FontTagForm::Part) {
        // A part without a font leaves the current one in force.
        if (CUIFont* font = DefaultSkinPartFont(tag.number)) pen.font = font;
        pen.colour = tag.number >= 0 && tag.number <= 0xFFFF ? PartColour(GetSkin(0), i32(tag.number)) : 0xFFFFFFFFu;
      }
      return;
    case RichTag::Character:
      Character(char16_t(tag.number));
      return;
    case RichTag::Literal:
      Character(u'<');
      return;
    case RichTag::Typewriter:
      if (tag.mode != u'c' && tag.mode != u'w') return;
      pen.mode = u32(tag.number & 0xFFFF) | u32(tag.mode) << 16;
      if (tag.hasName) {
        // A name outside the data folders clears the sound; a tag without a name keeps the earlier
        // one.
        pen.sound = IsConfinedName(tag.name) ? interfaceSounds->GetSoundByName(CNarrowString(tag.name))
                                             : CRefPtr<CRefCounted>();
      }
      return;
    case RichTag::Blink: {
      const i64 n = tag.blink[0], m = tag.blink[1], k = tag.blink[2];
      if (tag.blinkArgs == 0) {
        pen.blinkPeriod = 0, pen.blinkPhase = 0;
      } else if (n > 0 && n < 65536) {
        if (tag.blinkArgs == 1) {
          // The phase sits in the high half. With one argument it is half the period, so 500 gives
          // a phase of 250.
          pen.blinkPeriod = u16(n), pen.blinkPhase = u32((n / 2) % n) << 16;
        } else if (m >= 0 && m <= n) {
          pen.blinkPeriod = u16(n), pen.blinkPhase = u32(m % n) << 16;
          if (tag.blinkArgs == 3 && k >= 0) pen.blinkPhase |= u32((2 * k) % (2 * n)) & 0xFFFF;
        }
      }
      return;
    }
    case RichTag::LineBreak:
      if (!InParagraph()) return;
      pen.paragraph->NewLine();
      Character(kLineStartMark);
      skipBlanks = 1;
      return;
    case RichTag::EmptyLine: {
      if (!InParagraph()) return;
      CTextLayout& flow = *pen.paragraph;
      // The first NewLine ends the current line and the second, after the mark, ends the empty
      // one.
      flow.NewLine();
      if (CDisplayItem* item = pen.font->MakeGlyphItem(kEmptyLineMark, flow.penX, flow.penY - pen.font->ascent, clip,
                                                       pen.colour, pen.blinkPeriod, pen.blinkPhase, false, Markup())) {
        Append(item, u'x');
      }
      flow.NewLine();
      return;
    }
    case RichTag::Image:
      Image(tag);
      return;
    case RichTag::Paragraph:
      Paragraph(tag);
      return;
    case RichTag::ParagraphEnd:
      if (!InParagraph()) return;
      pen.paragraph->Finish();
      // The lines that follow continue from where the paragraph's layout ended.
      pen.y = pen.paragraph->penY;
      penX = x0;
      return;
    case RichTag::ParagraphPen:
      if (InParagraph()) pen.paragraph->penX = pen.paragraph->firstLineX + pen.paragraph->leftMargin;
      return;
    case RichTag::Tab:
      Tab(tag);
      return;
    default:
      return;
  }
}

void CLineRenderer::AlignColumns() {
  if (pen.tabStops == nullptr) return;
  const std::vector<TabStop>& stops = *pen.tabStops;
  for (size_t k = 0; k < stops.size() && k < columns.size(); ++k) {
    const std::vector<i32>& column = columns[k];
    if (column.empty() || stops[k].alignment == u'l') continue;
    // A column ends at the next stop, or at the client width for the last one.
    const i32 target = k + 1 < stops.size() ? x0 + stops[k + 1].position : x0 + ClientWidth();
    // The whole column moves by the gap after its last item: with a target of 200 and a right edge
    // of 170, right alignment shifts by 30 and centring by 15.
    i32 shift = target - list.glyphItems[column.back()]->rect.right;
    if (stops[k].alignment == u'c') shift /= 2;
    for (i32 index : column) list.glyphItems[index]->MoveBy(shift, 0);
  }
}

void CLineRenderer::Run() {
  if (pen.font == nullptr) return;
  penX = x0;
  // Stops defined on an earlier line are still in the pen, so this line starts in their first
  // column.
  if (pen.tabStops != nullptr && !pen.tabStops->empty()) {
    currentStop = 0;
    penX = x0 + (*pen.tabStops)[0].position;
  }
  if (pen.tabStops != nullptr) columns.resize(pen.tabStops->size());
  ascent = 255;
  // The baseline depends on the tallest font or image in the line, so it must be known before the
  // first glyph is placed. Passing no font state leaves the pen's font untouched.
  height = MeasureRichTextCore(text, length, flags, pen.font, nullptr, &ascent, nullptr).height;
  // pen.y goes from the line's top to its baseline, and the end of Run adds the rest: top 100,
  // ascent 15 and height 20 give baseline 115, then 120 for the next line.
  pen.y += ascent;
  if (Markup() && !InParagraph()) list.NewLine();
  // The same half space that measuring starts with; text in a column begins exactly at its stop.
  if (currentStop < 0) penX += Space() / 2;
  const bool tags = (flags & kTextMarkup) && !(flags & kTextEditMode);
  const bool mnemonics = !(flags & (kTextNoMnemonic | kTextEditMode));
  for (at = 0; at < length; ++at) {
    const char16_t c = text[at];
    if (skipBlanks != 0) {
      if (SpaceLike(c)) continue;
      skipBlanks = 0;
    }
    if (c == u'<' && tags) {
      RichTagInfo tag;
      if (!ReadRichTag(text, length, at, &tag)) break;
      Tag(tag);
      // The loop adds one itself, so this lands on the character after the tag.
      at += tag.length - 1;
      continue;
    }
    if (c == u'&' && mnemonics) {
      if (at + 1 >= length) break;
      Underscore();
      ++at;
      Character(text[at]);
      continue;
    }
    if ((c == u'\t' || c == u'\f') && !(flags & kTextEditMode)) {
      const i32 stop = 8 * Space();
      // A reference, so the same arithmetic moves whichever pen is in force.
      i32& x = InParagraph() ? pen.paragraph->penX : penX;
      if (c == u'\t') x += stop;
      else if (stop > 0) x = ((x - 1) / stop + 1) * stop;
      // The blank has no glyph, but the layout must know that a word ended here.
      if (InParagraph()) pen.paragraph->AddItem(-1, true);
      previous = c;
      continue;
    }
    Character(c);
  }
  // Has to wait for the end of the walk, because the shift depends on a column's last item.
  AlignColumns();
  if (editInfo != nullptr) {
    // On entry the word holds the line's start in the whole text. On return it holds the glyph
    // count so far and the first and last drawn characters: start 20 with characters 0 to 4 drawn
    // gives 20 and 24.
    const u64 end = u64(list.glyphItems.GetSize());
    if (firstIndex < 0) {
      *editInfo = PackTextFields(end, *editInfo, 0) | kLineEmpty;
    } else {
      const u64 start = *editInfo;
      *editInfo = PackTextFields(end, start + u64(firstIndex), start + u64(lastIndex)) | (firstUncut ? kLineUncut : 0);
    }
  }
  pen.y += height - ascent;
}

}  // namespace

void RenderRichText(CUIElement& element, CDisplayList& list, const char16_t* text, i32 length, u32 flags, i32 x,
                    const UIRect& clip, CUIFont* defaultFont, u64* editLineInfo, CRichTextPen& pen) {
  CLineRenderer(element, list, text, length, flags, x, clip, defaultFont, editLineInfo, pen).Run();
}
