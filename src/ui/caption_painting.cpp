// Captions in their least form: plain lines (breaks, word wrap, mnemonic underscores, tabs)
// placed as a block by the element's alignment flags and text offsets, one glyph item each.
#include <cstdlib>
#include <vector>

#include "ui/display_list.h"
#include "ui/plain_text.h"
#include "ui/skin.h"
#include "ui/ui_element.h"
#include "ui/ui_font.h"

namespace {

void PaintLine(CDisplayList& list, CUIFont& font, const char16_t* text, const PlainTextLine& line, u32 flags,
               i32 x, i32 y, const UIRect& clip, u32 colour) {
  list.NewLine();
  const i32 end = line.start + line.length;
  i32 pen = x;
  bool underlineNext = false;
  for (i32 i = line.start; i < end; ++i) {
    char16_t c = text[i];
    if (c == u'&' && !(flags & kTextNoMnemonic)) {
      if (i + 1 < end && text[i + 1] == u'&') {
        ++i;
      } else {
        underlineNext = true;
        continue;
      }
    }
    if (c == u'\t') {
      pen = x + NextTabStop(pen - x, font);
      continue;
    }
    if (c == u'\r') continue;
    if (CDisplayItem* item = font.MakeGlyphItem(c, pen, y, clip, colour, 0, 0, false, false)) list.AddGlyph(item);
    if (underlineNext && c != u' ') {
      if (CDisplayItem* bar = font.MakeGlyphItem(c, pen, y, clip, colour, 0, 0, true, false)) {
        list.imageItems.Add(bar);
      }
    }
    underlineNext = false;
    pen += font.Advance(c);
  }
}

}  // namespace

i32 CUIElement::PaintText(CDisplayList& list, CDisplayList* reuse) {
  if (skin == nullptr) return 1;
  const i32 part = list.skinPartId;
  const CSkinPart* skinPart = skin->GetPart(part);
  const u32 colour = skinPart != nullptr ? skinPart->GetTextColour() : 0xFFFFFFFFu;
  if (reuse != nullptr) {
    const CSkinPart* from = skin->GetPart(reuse->skinPartId);
    UIRect now{}, before{};
    if (skinPart != nullptr) now = SkinPartInsets(*skinPart);
    if (from != nullptr) before = SkinPartInsets(*from);
    const i32 dx = now.left - before.left, dy = now.top - before.top;
    for (i32 line = 0; line < reuse->lines.GetSize(); ++line) {
      list.NewLine();
      for (i32 index : *reuse->lines[line]) {
        if (CDisplayItem* copy = CDisplayItem::CopyWithColour(*reuse->glyphItems[index], colour)) {
          copy->MoveBy(dx, dy);
          list.AddGlyph(copy);
        }
      }
    }
    for (const CDisplayItem* bar : reuse->imageItems) {
      if (CDisplayItem* copy = CDisplayItem::CopyWithColour(*bar, colour)) {
        copy->MoveBy(dx, dy);
        list.imageItems.Add(copy);
      }
    }
    return 1;
  }
  CUIFont* font = skin->GetPartFont(part);
  if (font == nullptr) return 1;
  const u32 flags = list.textFlags;
  const CWideString& text = list.text;
  UIRect c;
  GetClientRect(&c);
  std::vector<PlainTextLine> lines;
  SplitPlainText(text.Text(), text.Length(), flags, *font, c.Width(), &lines);
  const i32 lineCount = i32(lines.size());
  const i32 total = font->lineHeight * lineCount;
  const i32 h = i32((flags >> 12) & 0x3FF), v = i32((flags >> 22) & 0x3FF);
  const i32 sy = font->shadowY;
  i32 y = 0;
  if (v != 0) y = c.top - v;
  else if (flags & kTextTop) y = c.top + (sy < 0 ? -sy : 0);
  else if (flags & kTextBottom) y = c.bottom - total - (sy > 0 ? sy : 0);
  else y = c.top + ((c.bottom - std::abs(sy)) - c.top - total) / 2;
  if (flags & kTextEditMode) list.textTop = y;
  for (const PlainTextLine& line : lines) {
    i32 x = 0;
    if (h != 0) x = c.left - h;
    else if (flags & kTextLeft) x = c.left;
    else if (flags & kTextRight) x = c.right - line.width;
    else x = c.left + (c.right - line.width - c.left) / 2;
    PaintLine(list, *font, text.Text(), line, flags, x, y, c, colour);
    y += font->lineHeight;
  }
  lineRefresh = 1;
  firstLine = lastLine = -1;
  textScrollOffset = 0;
  return 1;
}
