// Display lists: the pool, the move of everything recorded and the replay.
#include "ui/display_list.h"

#include "core/fixed_pool.h"
#include "render/render_driver.h"
#include "ui/text_scroll.h"
#include "ui/ui_clock.h"
#include "ui/ui_element.h"

namespace {

CFixedPool& ListPool() {
  static CFixedPool& pool = MakeLastingPool(sizeof(CDisplayList), true);
  return pool;
}

void SetDither(u32 on) {
  if (RenderDriver.RenderSetDither) RenderDriver.RenderSetDither(on);
}

}  // namespace

void* CDisplayList::operator new(size_t size) noexcept { return ListPool().Alloc(u32(size)); }
void CDisplayList::operator delete(void* slot) noexcept { ListPool().Free(slot); }

// The caret is a plain pointer and needs its own delete; the item arrays delete their elements
// through their traits.
CDisplayList::~CDisplayList() { delete caretItem; }

// Lines hold indices into glyphItems, not items. After the last position of a line the search goes
// on to the next line that has glyphs, so empty lines are passed over.
CDisplayItem* CDisplayList::FindLineItem(i32 line, i32 position) const {
  if (line < 0 || line >= lines.GetSize()) return nullptr;
  if (position + 1 < lines[line]->GetSize()) return glyphItems[(*lines[line])[position + 1]];
  for (i32 next = line + 1; next < lines.GetSize(); ++next) {
    if (lines[next]->GetSize() > 0) return glyphItems[(*lines[next])[0]];
  }
  return nullptr;
}

void CDisplayList::MoveBy(i32 dx, i32 dy) {
  for (CDisplayItem* item : frameItems) item->MoveBy(dx, dy);
  for (CDisplayItem* item : imageItems) item->MoveBy(dx, dy);
  for (CDisplayItem* item : glyphItems) item->MoveBy(dx, dy);
  if (caretItem) caretItem->MoveBy(dx, dy);
  textTop += dy;
}

void CDisplayList::NewLine() { lines.Add(new CLineIndexArray); }

void CDisplayList::AddGlyph(CDisplayItem* item) {
  // Glyphs added before the first NewLine belong to no line, and the line-by-line branch of Replay
  // does not reach them.
  const i32 index = glyphItems.Add(item);
  if (lines.GetSize() > 0) lines[lines.GetSize() - 1]->Add(index);
}

void CDisplayList::Replay(CUIElement& element, u32 renderFlags) {
  // Scrolling is stepped before anything is drawn, so the glyphs below use this frame's offset.
  if (element.textScrollState != kTextScrollIdle) ScrollText(element, UITickCount.load(), element.textScrollMode);
  // Dithering is on for frame and image quads, off for glyphs and caret, and on again when the
  // replay ends.
  SetDither(1);
  const bool clamp = (element.state & kElementClampFrame) != 0;
  if (clamp && RenderDriver.RenderSetTextureAddress) RenderDriver.RenderSetTextureAddress(0);
  for (CDisplayItem* item : frameItems) item->Draw(renderFlags);
  if (clamp && RenderDriver.RenderSetTextureAddress) RenderDriver.RenderSetTextureAddress(1);
  for (CDisplayItem* item : imageItems) item->Draw(renderFlags);
  SetDither(0);
  if (element.GetMarkupFlag() != 0) {
    // Served before the line range is read. Clearing the request keeps the work from being
    // repeated until it is set again, as unfinished typing does below.
    if (element.lineRefresh != 0) {
      UpdateVisibleLines(element);
      element.lineRefresh = 0;
    }
    // The element's range is limited to the lines this list really has, since it is used as an
    // index.
    const i32 last = element.lastLine < lines.GetSize() ? element.lastLine : lines.GetSize();
    bool stopped = false;
    for (i32 line = element.firstLine < 0 ? 0 : element.firstLine; line < last && !stopped; ++line) {
      const CLineIndexArray& indices = *lines[line];
      for (i32 position = 0; position < indices.GetSize(); ++position) {
        if (glyphItems[indices[position]]->DrawClipped(element.textScrollOffset, renderFlags) != 0) continue;
        // Text that types itself out: keep the next item in view and stop for this frame.
        if (CDisplayItem* next = FindLineItem(line, position)) {
          UIRect client;
          element.GetClientRect(&client);
          if (next->rect.bottom + element.textScrollOffset > client.bottom) {
            // With a client bottom of 200 and a next item ending at 220, the offset becomes -20,
            // which puts that item's lower edge on the client's.
            element.textScrollOffset = client.bottom - next->rect.bottom;
            element.OnScroll();
          }
        }
        // More characters are due, so the next replay must refresh the visible lines.
        element.lineRefresh = 1;
        // The break leaves only the inner loop; this flag ends the outer one.
        stopped = true;
        break;
      }
    }
  } else {
    // Without markup, items that have not appeared are simply skipped, and no scroll offset is
    // applied.
    for (CDisplayItem* item : glyphItems) item->Draw(renderFlags);
  }
  if (caretItem) caretItem->Draw(renderFlags);
  SetDither(1);
}
