// Captions: the text split into lines, the block of lines placed in the client area by the
// element's alignment flags and text offsets, each line handed to the rich-text renderer; or
// the glyphs of a look recorded for another part moved over and recoloured. In edit mode the
// caret bar and the selection quads follow from the text state and the lines' words.
#include <cstdlib>
#include <vector>

#include "ui/display_list.h"
#include "ui/rich_text_measure.h"
#include "ui/image_quads.h"
#include "ui/rich_text_render.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/text_layout.h"
#include "ui/ui_clock.h"
#include "ui/ui_element.h"
#include "ui/ui_font.h"

namespace {

// The part that draws: the element's, or part 0 for a part the skin lacks.
const CSkinPart* DrawnPart(const CSkin& skin, i32 part, i32* drawn) {
  *drawn = skin.GetPart(part) != nullptr ? part : 0;
  // Still null when the skin lacks part 0 too; callers then fall back to zero insets or the colour
  // 0xFFFFFFFF.
  return skin.GetPart(*drawn);
}

// The move from the look `reuse` was recorded for to part `part`: the difference of the insets.
void InsetDifference(const CSkin& skin, i32 part, i32 reusePart, i32* dx, i32* dy) {
  i32 now = 0, before = 0;
  const CSkinPart* to = DrawnPart(skin, part, &now);
  const CSkinPart* from = DrawnPart(skin, reusePart, &before);
  // If the new part has left and top insets of 5 and the recorded one 4, the glyphs move by 1 and
  // 1. A part that cannot be found counts as having no insets.
  const UIRect a = to != nullptr ? SkinPartInsets(*to) : UIRect{};
  const UIRect b = from != nullptr ? SkinPartInsets(*from) : UIRect{};
  *dx = a.left - b.left, *dy = a.top - b.top;
}

// A field with all its bits set means that the position is not given.
bool IsNoField(u64 value) { return value == kTextFieldMask; }

}  // namespace

// Fills the list in one of two ways: from a recorded look, by copying its glyphs without splitting
// or measuring again, or from the text, line by line. In edit mode both leave textTop and one word
// per line, which PaintCaretAndSelection needs, so it has to run after this.
i32 CUIElement::PaintText(CDisplayList& list, CDisplayList* reuse) {
  if (skin == nullptr) return 1;
  i32 part = 0;
  const CSkinPart* skinPart = DrawnPart(*skin, list.skinPartId, &part);
  const u32 colour = skinPart != nullptr ? skinPart->GetTextColour() : 0xFFFFFFFFu;
  const u32 flags = list.textFlags;
  if (reuse != nullptr) {
    i32 dx = 0, dy = 0;
    InsetDifference(*skin, list.skinPartId, reuse->skinPartId, &dx, &dy);
    for (const CDisplayItem* item : reuse->glyphItems) {
      CDisplayItem* copy = CDisplayItem::CopyWithColour(*item, colour);
      if (copy == nullptr) continue;
      copy->MoveBy(dx, dy);
      list.glyphItems.Add(copy);
    }
    // The line groups go with the glyphs: a look with markup draws by lines.
    for (const CLineIndexArray* line : reuse->lines) {
      // The recorded glyph indexes are taken over unchanged, so they fit only when this list held
      // no glyphs before the copying.
      list.NewLine();
      for (i32 index : *line) {
        if (index < list.glyphItems.GetSize()) list.lines[list.lines.GetSize() - 1]->Add(index);
      }
    }
    // textTop is a pixel position and moves with the glyphs; the line words hold positions in text
    // and glyph list and are copied as they are.
    if (flags & kTextEditMode) list.textTop = reuse->textTop + dy;
    for (u64 word : reuse->editLineInfos) list.editLineInfos.Add(word);
    return 1;
  }
  CUIFont* font = skin->GetPartFont(part);
  const CWideString& text = list.text;
  UIRect c;
  GetClientRect(&c);
  std::vector<RichTextLine> lines;
  const RichTextSize block = SplitRichTextLines(text.Text(), text.Length(), flags, font, c.Width(), &lines);
  lineRefresh = 1;
  firstLine = lastLine = -1;
  textScrollOffset = 0;
  if (font == nullptr) return 1;
  i32 h = 0, v = 0;
  GetTextOffsets(&h, &v);
  const i32 sy = font->shadowY;
  // A vertical offset other than 0 overrides the alignment: with c.top 10 and v 30 the text starts
  // at -20. Otherwise room is kept for the shadow. In a client area from 10 to 50 with shadowY 1,
  // a centred block 20 high starts at 19, and two bottom-aligned lines of 16 start at 17.
  i32 y = 0;
  if (v != 0) y = c.top - v;
  else if (flags & kTextTop) y = c.top + (sy < 0 ? -sy : 0);
  else if (flags & kTextBottom) y = c.bottom - font->lineHeight * i32(lines.size()) - (sy > 0 ? sy : 0);
  else y = c.top + ((c.bottom - std::abs(sy)) - c.top - block.height) / 2;
  if (flags & kTextEditMode) list.textTop = y;

  std::vector<TabStop> tabStops;
  CTextLayout flow(this, &list);
  // One pen serves all lines. The loop never changes pen.y itself, so the step down to the next
  // line has to come through RenderRichText.
  CRichTextPen pen;
  pen.y = y;
  pen.font = font;
  pen.colour = colour;
  pen.tabStops = &tabStops;
  pen.paragraph = &flow;
  // Read once, so that all lines are drawn for the same tick.
  pen.clock = UITickCount.load();
  std::vector<char16_t> buffer;
  for (const RichTextLine& line : lines) {
    // For "abc" the last line may have length 4: the copy stops at 3 characters and the added
    // space gives a caret behind the last character a place to stand.
    buffer.assign(text.Text() + line.start, text.Text() + std::min(line.start + line.length, text.Length()));
    // The last line's length counts the terminator: a space stands in for it.
    if (line.start + line.length > text.Length()) buffer.push_back(u' ');
    i32 x = 0;
    if (h != 0) x = c.left - h;
    else if (flags & kTextLeft) x = c.left;
    else if (flags & kTextRight) x = c.right - line.width;
    else x = c.left + (c.right - line.width - c.left) / 2;
    // Goes in with just the line's start; the caret code later reads it as fields for first
    // position, last position and glyph end.
    u64 info = u64(line.start);
    RenderRichText(*this, list, buffer.data(), i32(buffer.size()), flags, x, c, font,
                   (flags & kTextEditMode) ? &info : nullptr, pen);
    if (flags & kTextEditMode) list.editLineInfos.Add(info);
  }
  flow.Finish();
  return 1;
}

i32 CUIElement::PaintCaretAndSelection(CDisplayList& list, CDisplayList* reuse) {
  const u64 s = GetTextState();
  const i32 part = GetSkinPartId();
  UIRect c;
  GetClientRect(&c);
  // With an equal text state, caret and selection belong to the same characters, so the recorded
  // items only need moving by the inset difference.
  if (reuse != nullptr && reuse->textState == s && skin != nullptr) {
    i32 dx = 0, dy = 0;
    InsetDifference(*skin, part, reuse->skinPartId, &dx, &dy);
    for (const CDisplayItem* item : reuse->imageItems) {
      if (CDisplayItem* copy = CDisplayItem::Copy(*item)) {
        copy->MoveBy(dx, dy);
        list.imageItems.Add(copy);
      }
    }
    list.textState = s;
    if (IsNoField(TextField(s, 0)) || reuse->caretItem == nullptr) return 1;
    if (CDisplayItem* copy = CDisplayItem::Copy(*reuse->caretItem)) {
      copy->MoveBy(dx, dy);
      // The list owns its caret item, so the old one is deleted before it is replaced.
      delete list.caretItem;
      list.caretItem = copy;
    }
    return 1;
  }
  list.textState = s;
  list.imageItems.RemoveAll();
  delete list.caretItem;
  list.caretItem = nullptr;
  if (skin == nullptr) return 1;
  i32 drawn = 0;
  const CSkinPart* skinPart = DrawnPart(*skin, part, &drawn);
  const u32 colour = skinPart != nullptr ? skinPart->GetTextColour() : 0xFFFFFFFFu;
  CUIFont* font = skin->GetPartFont(drawn);
  const u64 caret = TextField(s, 0), start = TextField(s, 1), end = TextField(s, 2);
  const i32 items = list.glyphItems.GetSize();
  // The comparison is unsigned, so an index past the glyphs, or a difference that wrapped below
  // zero, gives null.
  auto itemAt = [&](u64 index) -> const CDisplayItem* {
    return index < u64(items) ? list.glyphItems[i32(index)] : nullptr;
  };
  u64 k = 0;
  for (i32 i = 0; i < list.editLineInfos.GetSize(); ++i) {
    const u64 w = list.editLineInfos[i];
    // An empty line leaves k where it is, but i still counts it, so carets on later lines keep the
    // right height.
    if (w & kLineEmpty) continue;
    // first and last are text positions, lineEnd is a glyph index, and k is the line's first
    // glyph. They can drift apart: with k 6 and first 10, a caret at 12 stands at glyph 8.
    const u64 first = TextField(w, 1), last = TextField(w, 2), lineEnd = TextField(w, 0);
    // A line's first position counts only with kLineUncut, so a position shared with the end of
    // the previous line is drawn there.
    if (font != nullptr && !IsNoField(caret) && ((first < caret && caret <= last) || (caret == first && (w & kLineUncut)))) {
      if (const CDisplayItem* at = itemAt(k + (caret - first))) {
        // With shadowX -2 the bar stands 2 pixels right of the glyph's left edge; a shadow to the
        // right changes nothing. The height comes from the line number, not from the glyph.
        const i32 x = at->rect.left - std::min<i32>(font->shadowX, 0);
        const i32 y = font->lineHeight * i + list.textTop;
        if (CDisplayItem* bar = font->MakeGlyphItem(u'|', x, y, c, colour, 10, 0, false, false)) {
          delete list.caretItem;
          list.caretItem = bar;
        }
      }
    }
    // A missing start selects from the beginning. A missing end is larger than any real position,
    // so the selection runs on through every following line.
    const bool noSelection = end < start && !IsNoField(start) && !IsNoField(end);
    const CDisplayItem* leftEnd = nullptr;
    if (!noSelection) {
      if (IsNoField(start) || start <= first) leftEnd = itemAt(k);
      else if (start <= last) leftEnd = itemAt(k + (start - first));
    }
    i32 right = 0;
    bool hasRight = false;
    if (leftEnd != nullptr) {
      // When the selection goes on past this line, it stops at the left edge of the line's last
      // glyph. Otherwise end is exclusive: start 8 and end 10 cover characters 8 and 9.
      if (last < end) {
        if (const CDisplayItem* breakItem = lineEnd > 0 ? itemAt(lineEnd - 1) : nullptr) right = breakItem->rect.left, hasRight = true;
      } else if (first < end) {
        if (const CDisplayItem* endItem = itemAt(k + (end - first))) right = endItem->rect.left, hasRight = true;
      }
    }
    if (hasRight && leftEnd->rect.Height() > 0) {
      const UIRect area{leftEnd->rect.left, leftEnd->rect.top, right, leftEnd->rect.bottom};
      // The selection's look comes from part 0 of the element's skin, whatever part is drawn.
      // Without that property, or with an empty centre piece, no quad is added.
      const u32* selection = skin->FindPartProperty(0, kPropertySelectionSkin);
      const CSkin* selectionSkin = selection != nullptr ? GetSkin(i32(*selection)) : nullptr;
      const CSkinPart* zero = selectionSkin != nullptr ? selectionSkin->GetPart(0) : nullptr;
      if (zero != nullptr && zero->source[kPieceCentre].Width() > 0 && zero->source[kPieceCentre].Height() > 0) {
        AddImageQuad(list.imageItems, area, zero->source[kPieceCentre], SkinPieceTexture(selectionSkin, 0, kPieceCentre),
                     u32(SkinPieceFrame(selectionSkin, 0, kPieceCentre)), 0, 1.0f);
      }
    }
    // The next line's glyphs begin where this line's end.
    k = lineEnd;
  }
  return 1;
}
