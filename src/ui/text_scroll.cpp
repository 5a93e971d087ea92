// Text scrolling: placing the text for a scroll's start, stepping it, and the visible lines.
#include "ui/text_scroll.h"

#include <algorithm>

#include "ui/display_list.h"
#include "ui/ui_element.h"

namespace {

// The smallest top and largest bottom of a line's items; false for a line without items.
bool LineExtent(const CDisplayList& list, i32 line, i32* top, i32* bottom) {
  const CLineIndexArray& indices = *list.lines[line];
  // top and bottom are not written in this case; callers go on to another line.
  if (indices.GetSize() == 0) return false;
  *top = 0x7FFFFFFF, *bottom = -0x7FFFFFFF;
  for (i32 index : indices) {
    *top = std::min(*top, list.glyphItems[index]->rect.top);
    *bottom = std::max(*bottom, list.glyphItems[index]->rect.bottom);
  }
  return true;
}

}  // namespace

// The offset is added to item positions, so with a client from 100 to 200 and a first line at 100
// it becomes 100 and the line starts at 200. A look without items leaves the offset as it was.
void CUIElement::PlaceTextBelowClient() {
  const CDisplayList* list = GetCurrentLook();
  if (list == nullptr) return;
  UIRect client;
  GetClientRect(&client);
  for (i32 line = 0; line < list->lines.GetSize(); ++line) {
    i32 top = 0, bottom = 0;
    if (!LineExtent(*list, line, &top, &bottom)) continue;
    textScrollOffset = client.bottom - top;
    return;
  }
}

// Searches from the end, since the last line with items has to clear the client's top: a bottom of
// 400 against a top of 100 gives -300.
void CUIElement::PlaceTextAboveClient() {
  const CDisplayList* list = GetCurrentLook();
  if (list == nullptr) return;
  UIRect client;
  GetClientRect(&client);
  for (i32 line = list->lines.GetSize() - 1; line >= 0; --line) {
    i32 top = 0, bottom = 0;
    if (!LineExtent(*list, line, &top, &bottom)) continue;
    textScrollOffset = client.top - bottom;
    return;
  }
}

void ScrollText(CUIElement& element, u32 time, u32 mode) {
  const CDisplayList* list = element.GetCurrentLook();
  if (element.textScrollState == kTextScrollStartRequested) {
    UIRect client;
    element.GetClientRect(&client);
    const i32 count = list != nullptr ? list->lines.GetSize() : 0;
    i32 top = 0, bottom = 0;
    if (mode == 1) {
      element.PlaceTextBelowClient();
    } else if (mode == 3) {
      element.PlaceTextAboveClient();
    } else if (mode == 0) {
      for (i32 line = 0; line < count; ++line) {
        if (LineExtent(*list, line, &top, &bottom)) {
          element.textScrollOffset = client.top - top;
          break;
        }
      }
    } else if (mode == 2) {
      for (i32 line = count - 1; line >= 0; --line) {
        if (LineExtent(*list, line, &top, &bottom)) {
          element.textScrollOffset = client.bottom - bottom;
          break;
        }
      }
    }
    element.textScrollState = kTextScrollRunning;
    element.textScrollStartTick = time;
    // Taken after the placing, as the step below reckons from this offset; with no time elapsed
    // the base's step returns it unchanged.
    element.textScrollStartOffset = element.textScrollOffset;
    element.lineRefresh = 1;
  }
  // The unsigned difference stays right when the tick counter wraps.
  const i32 next = element.StepTextScrollOffset(time - element.textScrollStartTick, element.textScrollStartOffset,
                                                element.textScrollOffset);
  if (next != element.textScrollOffset) {
    element.textScrollOffset = next;
    element.lineRefresh = 1;
  }
}

void UpdateVisibleLines(CUIElement& element) {
  CDisplayList* list = element.GetCurrentLook();
  const i32 count = list != nullptr ? list->lines.GetSize() : 0;
  if (count == 0) {
    element.firstLine = element.lastLine = -1;
    return;
  }
  UIRect client;
  element.GetClientRect(&client);
  const i32 offset = element.textScrollOffset;
  i32 first = 0, last = count;
  for (i32 line = 0; line < count; ++line) {
    const CLineIndexArray& indices = *list->lines[line];
    if (indices.GetSize() == 0) continue;
    const i32 bottom = list->glyphItems[indices[0]]->rect.bottom + offset;
    if (bottom < client.top) first = line + 1;
    if (bottom >= client.bottom) {
      last = line + 1;
      break;
    }
  }
  for (i32 line = first; line < last; ++line) {
    for (i32 index : *list->lines[line]) {
      CDisplayItem& item = *list->glyphItems[index];
      const i32 height = item.rect.Height();
      item.clipTop = std::max(item.rect.top, client.top - offset);
      item.clipBottom = std::min(item.rect.bottom, client.bottom - offset);
      const float span = item.uv[3] - item.uv[1];
      item.topCut = height > 0 ? span * float(item.clipTop - item.rect.top) / float(height) : 0.0f;
      item.bottomCut = height > 0 ? span * float(item.rect.bottom - item.clipBottom) / float(height) : 0.0f;
    }
  }
  while (first < last && list->lines[first]->GetSize() == 0) ++first;
  // lastLine is one past the end; both are equal once the whole text has scrolled out above.
  element.firstLine = first;
  element.lastLine = last;
}
