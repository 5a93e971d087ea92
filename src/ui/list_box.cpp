// The list box's rows: storage, measuring, the row elements of the rows in view, the bars'
// ranges, scrolling, and the content operations.
#include "ui/list_box.h"

#include <algorithm>

#include "ui/dialog.h"
#include "ui/skin.h"
#include "ui/skin_set.h"

namespace {

// Window styles the list box reads.
constexpr u32 kLbsSort = 0x2, kLbsMultipleSel = 0x8, kLbsOwnerDrawFixed = 0x10, kLbsOwnerDrawVariable = 0x20;
constexpr u32 kLbsWantKeyboardInput = 0x400, kLbsExtendedSel = 0x800, kLbsDisableNoScroll = 0x1000;
constexpr u32 kLbsNoSel = 0x4000;
constexpr u32 kWsHScroll = 0x100000, kWsVScroll = 0x200000, kWsBorder = 0x800000;

// Code units in order, case-sensitively: upper case sorts before lower case.
i32 CompareCodeUnits(const CWideString& a, const CWideString& b) {
  // The shared length comes first; a text that is a prefix of the other sorts before it, so "ab"
  // precedes "abc" and an empty text precedes both.
  const i32 n = std::min(a.Length(), b.Length());
  for (i32 i = 0; i < n; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return a.Length() == b.Length() ? 0 : (a.Length() < b.Length() ? -1 : 1);
}

char16_t FoldLetter(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

bool EqualIgnoringCase(const CWideString& a, const CWideString& b) {
  if (a.Length() != b.Length()) return false;
  for (i32 i = 0; i < a.Length(); ++i) {
    if (FoldLetter(a[i]) != FoldLetter(b[i])) return false;
  }
  return true;
}

}  // namespace

// With variant 2 the part is 0x200 for a selected row and 0x201 for an unselected one; a hidden
// row answers -1 instead of a part.
i32 CListBoxRow::GetSkinPartId() { return (rowStyle & kRowHidden) ? -1 : i32(rowStyle & kControlPartMask); }

u32 CListBoxRow::GetTextFlags() {
  u32 flags = kTextSingleLine | kTextNoMnemonic | kTextTop | kTextLeft;
  if (rowStyle & kRowMarkup) flags |= kTextMarkup;
  // The low ten bits of the offset travel in bits 12 to 21 of the flags: an offset of 5 adds
  // 0x5000. GetTextOffsets hands over the whole value.
  return flags | (u32(offset) & 0x3FF) << 12;
}

void CListBoxRow::GetTextOffsets(i32* horizontal, i32* vertical) {
  *horizontal = offset;
  *vertical = 0;
}

void CListBoxRow::ShowSelected(bool selectedLook) {
  // The style bit means "not selected", so selecting a row clears it. The comparison that follows
  // saves a repaint when the look stays the same.
  const u32 next = selectedLook ? (rowStyle & ~u32(kRowUnselected)) : (rowStyle | kRowUnselected);
  if (next == rowStyle) return;
  rowStyle = next;
  Repaint();
}

u32 ListBoxStyleToState(u32 style) {
  u32 state = StyleToControlState(style);
  // Applied in this order: the last selection style present wins.
  if (style & kLbsExtendedSel) state = (state & ~u32(kListModeMask)) | kListExtended;
  // The mask must be cleared before the mode goes in, because extended is the two other mode bits
  // together: a style with both the extended and the no-selection bits would stay 0x300000 if
  // 0x100000 were merely added to it. With none of these styles the mode bits stay 0, which is
  // single selection.
  if (style & kLbsMultipleSel) state = (state & ~u32(kListModeMask)) | kListMultiple;
  if (style & kLbsNoSel) state = (state & ~u32(kListModeMask)) | kListNoSelection;
  if (style & kLbsSort) state |= kListSorted;
  // Inverted: the list keeps the focus after a click when the style does not ask for keyboard
  // input.
  if (!(style & kLbsWantKeyboardInput)) state |= kListKeepsFocus;
  if (style & kWsBorder) state |= kListMarkup;
  if (style & (kLbsDisableNoScroll | kWsVScroll)) state |= kViewVerticalAlways;
  if (style & kWsHScroll) state |= kViewHorizontalAlways;
  // In this control the two owner-draw styles do not ask for owner drawing; each rules out one
  // scroll direction. InsertItem also reads the vertical one to decide what happens to the view.
  if (style & kLbsOwnerDrawFixed) state |= kViewNeverVertical;
  if (style & kLbsOwnerDrawVariable) state |= kViewNeverHorizontal;
  return state;
}

CListBox::~CListBox() {
  rows.RemoveAll();
  texts.RemoveAll();
}

i32 CListBox::Create(u32 windowStyle, const UIRect& r, CDialog* newParent, i32 id, CSkin* newSkin) {
  if (newSkin == nullptr) newSkin = GetSkin(kDefaultListBoxSkin);
  CControl::Create(ListBoxStyleToState(windowStyle), r, newSkin, newParent, id, StyleSignToCreateFlag(windowStyle));
  // A failed base Create shows only in the state bits, so they are tested before any bar is made.
  if (!(state & kElementCreated)) return 0;
  CreateVerticalScrollBar(0, 0);
  CreateHorizontalScrollBar(0, 0);
  return 1;
}

CSkin* CListBox::RowSkin() {
  // A row already standing decides the skin, so its skin carries over to rows made later. Callers
  // must therefore ask before they empty or shift the rows array.
  if (rows.GetSize() > 0 && rows[0]->skin != nullptr) return rows[0]->skin;
  return CompanionSkin(kCompanionRows);
}

RichTextSize CListBox::MeasureRow(const CWideString& text) {
  CSkin* rowSkin = RowSkin();
  CUIFont* font = rowSkin != nullptr ? rowSkin->GetPartFont(0) : nullptr;
  // The flags the row paints with, so that widths agree with what is drawn.
  const u32 flags = kTextSingleLine | kTextNoMnemonic | ((controlState & kListMarkup) ? u32(kTextMarkup) : 0u);
  return MeasureRichText(text, flags, font, 0, nullptr);
}

bool CListBox::IsSelected(i32 index) const {
  // Callers may pass -1 for "no row", and the flag array must not be read with it. In the
  // no-selection mode the answer is false for every row.
  if (index < 0 || index >= GetCount()) return false;
  const u32 mode = Mode();
  if (mode == kListMultiple || mode == kListExtended) return selected[index] != 0;
  return mode == kListSingle && index == currentIndex;
}

// In a client 50 high, rows of 20 add up to 20, 40 and 60, so three rows count and the total is
// 60: the cut-off row is included in both. A client of negative height counts none.
i32 CListBox::CountVisibleRows(i32* totalHeight) {
  UIRect client;
  GetClientRect(&client);
  i32 count = 0, total = 0;
  for (i32 i = topIndex; client.Height() >= 0 && i < GetCount(); ++i) {
    total += extents[i].height;
    ++count;
    if (total > client.Height()) break;
  }
  if (totalHeight != nullptr) *totalHeight = total;
  return count;
}

// Walks up from the last row while whole rows still fit. Ten rows of 20 in a client 50 high take
// 20, then 40, and stop before 60, which gives 8. An empty list gives 0.
i32 CListBox::GetMaxTopIndex() {
  UIRect client;
  GetClientRect(&client);
  const i32 count = GetCount();
  i32 top = count, total = 0;
  while (top > 0 && total + extents[top - 1].height <= client.Height()) total += extents[--top].height;
  // A last row taller than the client shows from its top at least.
  return top == count && count > 0 ? count - 1 : top;
}

i32 CListBox::WidestRow() const { return widestRow; }

void CListBox::MeasureWidest() {
  widestRow = 0;
  for (const RichTextSize& size : extents) widestRow = std::max(widestRow, size.width);
}

i32 CListBox::HorizontalOffset() const { return horizontalBar ? horizontalBar->position : 0; }

bool CListBox::UpdateBars() {
  // The state before the update is kept for the return value: rows already made depend on the top
  // row and the horizontal offset, so a change in either counts as well as a bar coming or going.
  const CScrollViewBar* verticalBefore = verticalBar.Get();
  const CScrollViewBar* horizontalBefore = horizontalBar.Get();
  const i32 topBefore = topIndex, offsetBefore = HorizontalOffset();
  bool changed = false;
  // Each bar narrows the room the other measures against: settle within a few passes.
  for (i32 pass = 0; pass < 3; ++pass) {
    const bool hadVertical = verticalBar.Get() != nullptr, hadHorizontal = horizontalBar.Get() != nullptr;
    CreateVerticalScrollBar(0, GetMaxTopIndex());
    UIRect client;
    // The client is read again here because the vertical bar just set may have changed its width.
    // A widest row of 210 in a client 200 wide gives a range of 10.
    GetClientRect(&client);
    CreateHorizontalScrollBar(0, WidestRow() - client.Width());
    if (bool(verticalBar) == hadVertical && bool(horizontalBar) == hadHorizontal) break;
    changed = true;
  }
  // After a deletion or a change of height the old top row can lie past the new maximum; it is
  // pulled back before the bar gets its position.
  topIndex = std::min(topIndex, GetMaxTopIndex());
  if (verticalBar) {
    verticalBar->page = GetVPageSize();
    verticalBar->SetPos(topIndex, 1);
  }
  if (horizontalBar) horizontalBar->page = GetHPageSize();
  return changed || verticalBefore != verticalBar.Get() || horizontalBefore != horizontalBar.Get() ||
         topBefore != topIndex || offsetBefore != HorizontalOffset();
}

CRefPtr<CListBoxRow> CListBox::MakeRow(i32 index, const UIRect& r, CSkin* rowSkin) {
  CRefPtr<CListBoxRow> row;
  row.Attach(new CListBoxRow);
  // GetParent answers with this owner, so it is set before Create. It is the dialog, not the list
  // box.
  row->owner = parent;
  row->text = texts[index];
  row->offset = HorizontalOffset();
  // Variant 3, unselected and without markup, gives 0x8000 + 0x300 + 1 = 0x8301.
  row->rowStyle = kRowOpen | (u32(variants[index]) << kRowVariantShift) |
                  ((controlState & kListMarkup) ? u32(kRowMarkup) : 0u) | (IsSelected(index) ? 0u : u32(kRowUnselected));
  if (row->Create(r, rowSkin)) row->Repaint();
  return row;
}

void CListBox::RebuildRows() {
  CSkin* rowSkin = RowSkin();
  // LayOutRows keeps an element by its slot and geometry, without comparing text, look or offset.
  // Emptying the array forces new elements, which is needed whenever a slot comes to stand for
  // another row.
  rows.RemoveAll();
  LayOutRows(rowSkin);
}

void CListBox::LayOutRows(CSkin* rowSkin) {
  UIRect client;
  GetClientRect(&client);
  const i32 visible = CountVisibleRows(nullptr);
  i32 y = client.top;
  for (i32 k = 0; k < visible; ++k) {
    const i32 i = topIndex + k;
    // The last row is cut at the client's bottom: in a client from 0 to 50, rows of 20 take 0 to
    // 20, 20 to 40 and 40 to 50.
    const UIRect wanted{client.left, y, client.right, std::min(y + extents[i].height, client.bottom)};
    y = wanted.bottom;
    // An element already standing for this row keeps its looks when only its place changed.
    CListBoxRow* have = k < rows.GetSize() ? rows[k].Get() : nullptr;
    // Equal height and sides let the element be moved instead of re-made. A row that was cut off
    // and now has more room fails the height test and is made anew, as is one whose Create failed
    // earlier.
    if (have != nullptr && (have->state & kElementCreated) && have->rect.Height() == wanted.Height() &&
        have->rect.left == wanted.left && have->rect.right == wanted.right) {
      if (have->rect.top != wanted.top) have->Move(0, wanted.top - have->rect.top);
      continue;
    }
    CRefPtr<CListBoxRow> made = MakeRow(i, wanted, rowSkin);
    // Fills the empty slot PatchRows opened, or replaces an element that no longer fits; beyond
    // the end the new one is appended. Slots past the visible count are dropped after the loop.
    if (k < rows.GetSize()) rows[k] = made;
    else rows.Add(made);
  }
  while (rows.GetSize() > visible) rows.RemoveAt(rows.GetSize() - 1);
}

void CListBox::PatchRows(i32 index, bool inserted) {
  // Taken before the array changes: inserting at slot 0 puts a null reference there, and RowSkin
  // reads through the first element.
  CSkin* rowSkin = RowSkin();
  const i32 k = index - topIndex;
  // The empty slot shifts the elements below by one, so that slot k stands for row topIndex + k
  // again and LayOutRows can move them rather than make them. This relies on topIndex being
  // unchanged since the row came or went.
  if (inserted) rows.InsertAt(k, CRefPtr<CListBoxRow>());
  else rows.RemoveAt(k);
  LayOutRows(rowSkin);
}

CListBoxRow* CListBox::RowElementOf(i32 index) const {
  const i32 k = index - topIndex;
  return k >= 0 && k < rows.GetSize() ? rows[k].Get() : nullptr;
}

void CListBox::ShowRowSelection(i32 index) {
  if (CListBoxRow* row = RowElementOf(index)) row->ShowSelected(IsSelected(index));
}

// Keeps texts, extents and variants equally long, with the selection flags beside them in the two
// multiple modes, then adjusts the current row, the top row and the elements. The range check
// comes before sorting, so a bad index fails in a sorted list too.
i32 CListBox::InsertItem(i32 index, const CWideString& text, u32 variant) {
  const i32 count = GetCount();
  if (index == -1) index = count;
  if (index < 0 || index > count) return -1;
  const RichTextSize size = MeasureRow(text);
  if (controlState & kListSorted) {
    // The rows are in order: the first one greater than the text, equal texts in insertion order.
    i32 low = 0, high = count;
    // Binary search for the first greater text. Inserting "b" into a, b, b, d tests row 2 (not
    // greater, low = 3), then row 3 (greater, high = 3), and lands at 3, after the equal texts.
    while (low < high) {
      const i32 middle = (low + high) / 2;
      if (CompareCodeUnits(texts[middle], text) > 0) high = middle;
      else low = middle + 1;
    }
    index = low;
  }
  // Whether the row lands among the rows in view or right after them while room is left.
  i32 shownHeight = 0;
  const i32 shown = rows.GetSize();
  // Must run before the new extent goes in, since it adds up the heights of the rows the existing
  // elements stand for.
  for (i32 i = topIndex; i < topIndex + shown; ++i) shownHeight += extents[i].height;
  UIRect client;
  GetClientRect(&client);
  const bool inView = index >= topIndex && (index < topIndex + shown || (index == topIndex + shown &&
                                                                         shownHeight < client.Height()));
  texts.InsertAt(index, text);
  extents.InsertAt(index, size);
  variants.InsertAt(index, u8(variant));
  widestRow = std::max(widestRow, size.width);
  if (Mode() == kListMultiple || Mode() == kListExtended) selected.InsertAt(index, 0);
  // The current row keeps its text, not its number. With no current row the -1 stays, as index is
  // at least 0 here.
  if (currentIndex >= index) ++currentIndex;
  // Above the view the top row follows its row, unless the list never scrolls vertically:
  // then every row in view moves down one.
  const bool shiftsView = index < topIndex && (controlState & kViewNeverVertical);
  // With top row 5, an insertion at 2 makes it 6 and the same rows stay in view.
  if (index < topIndex && !shiftsView) ++topIndex;
  // Inside the view the elements are patched: those above stay, those below move.
  if (UpdateBars() || shiftsView) RebuildRows();
  else if (inView) PatchRows(index, true);
  return index;
}

// The reverse of InsertItem. Whether the row was in view and whether it was the widest are found
// out first, while its data and the old top row still stand.
i32 CListBox::DeleteItem(i32 index) {
  if (index < 0 || index >= GetCount()) return 0;
  const bool inView = index >= topIndex && index < topIndex + rows.GetSize();
  const bool wasWidest = extents[index].width == widestRow;
  texts.RemoveAt(index);
  extents.RemoveAt(index);
  // Every row is scanned again only when the removed one had the greatest width; otherwise the
  // stored maximum still holds.
  if (wasWidest) MeasureWidest();
  variants.RemoveAt(index);
  if (Mode() == kListMultiple || Mode() == kListExtended) selected.RemoveAt(index);
  // Deleting the current row leaves none, with no message. With current row 4, deleting row 2
  // makes it 3.
  if (currentIndex == index) currentIndex = -1;
  else if (currentIndex > index) --currentIndex;
  if (index < topIndex) --topIndex;
  if (UpdateBars()) RebuildRows();
  else if (inView) PatchRows(index, false);
  return 1;
}

void CListBox::ResetContent() {
  rows.RemoveAll();
  texts.RemoveAll();
  extents.RemoveAll();
  variants.RemoveAll();
  selected.RemoveAll();
  // The stored width and both positions go back to their starting values before the bars get an
  // empty range.
  widestRow = 0;
  topIndex = 0;
  currentIndex = -1;
  if (horizontalBar) CreateHorizontalScrollBar(0, 0);
  if (verticalBar) CreateVerticalScrollBar(0, 0);
  Repaint();
}

i32 CListBox::AddStrings(const CWideStringArray& strings) {
  // GetCount is read afresh for each text, so the rows keep the array's order unless the list is
  // sorted. Each insertion updates the bars and the view by itself.
  for (const CWideString& text : strings) InsertItem(GetCount(), text, 0);
  return 1;
}

i32 CListBox::AddNarrowStrings(const CNarrowStringArray& strings) {
  for (const CNarrowString& text : strings) InsertItem(GetCount(), text.ToWide(), 0);
  return 1;
}

i32 CListBox::GetText(i32 index, CWideString* out) const {
  if (index < 0 || index >= GetCount()) return -1;
  *out = texts[index];
  return out->Length();
}

i32 CListBox::FindStringExact(i32 start, const CWideString& text) const {
  const i32 count = GetCount();
  // Rejects the last row as a start, and every start when the list is empty, so the modulo below
  // never divides by zero.
  if (start < -1 || start > count - 2) return -1;
  for (i32 step = 1; step <= count; ++step) {
    // With five rows and start 3 the order is 4, 0, 1, 2, 3: the start row itself is compared
    // last.
    const i32 i = (start + step) % count;
    if (EqualIgnoringCase(texts[i], text)) return i;
  }
  return -1;
}

i32 CListBox::ItemFromPoint(i32 x, i32 y) {
  UIRect client;
  GetClientRect(&client);
  if (!client.Contains(x, y) || rows.GetSize() == 0) return -1;
  // The first element's height stands for all of them; zero is refused because it is the divisor.
  // With top row 4 and rows of 20, a point 45 below the client's top gives 45 / 20 = 2, so row 6.
  const i32 rowHeight = rows[0]->rect.Height();
  if (rowHeight <= 0) return -1;
  const i32 k = (y - client.top) / rowHeight;
  return k < rows.GetSize() ? topIndex + k : -1;
}

void CListBox::SetTopIndex(i32 index) {
  // The maximum is never below 0, so the clamp's range is valid for an empty list too.
  topIndex = std::clamp(index, 0, GetMaxTopIndex());
  RebuildRows();
  if (verticalBar) verticalBar->SetPos(topIndex, 1);
}

// Scrolls no further than needed and sends no message; OnKeyDown compares the top row afterwards
// to report a move. An index out of range goes to the nearest row.
i32 CListBox::EnsureVisible(i32 index) {
  if (GetCount() == 0) return 1;
  index = std::clamp(index, 0, GetCount() - 1);
  const i32 before = topIndex;
  if (index < topIndex) {
    topIndex = index;
  } else {
    UIRect client;
    GetClientRect(&client);
    i32 total = 0;
    // With top row 0, rows of 20 and a client 50 high, row 3 needs 80; dropping rows 0 and 1 from
    // the top leaves 40, so row 2 becomes the top. The loop below stops at the row itself if that
    // alone is too tall.
    for (i32 i = topIndex; i <= index; ++i) total += extents[i].height;
    while (topIndex < index && total > client.Height()) total -= extents[topIndex++].height;
  }
  if (topIndex == before) return 1;
  if (verticalBar) verticalBar->SetPos(topIndex, 1);
  if (rows.GetSize() > 0) RebuildRows();
  return 1;
}

void CListBox::FitToContents(i32 width) {
  UIRect client;
  GetClientRect(&client);
  i32 total = 0;
  for (const RichTextSize& size : extents) total += size.height;
  const UIRect borders = Borders();
  // The client's corner stays and the borders go around it: width 100, three rows of 20 and
  // borders of 1 give a rectangle 102 by 62.
  SetRect({client.left - borders.left, client.top - borders.top, client.left + width + borders.right,
           client.top + total + borders.bottom});
  topIndex = 0;
  // The result can be ignored, as the rows are rebuilt below in any case.
  UpdateBars();
  Repaint();
  RebuildRows();
}

CUIElement* CListBox::GetChild(i32 index) {
  if (index >= 0 && index < rows.GetSize()) return rows[index].Get();
  // Row elements take the first child numbers and the base class's children follow, so the index
  // is reduced by the number of rows.
  return CScrollView::GetChild(index - rows.GetSize());
}

// Two less than the count, which includes a cut-off row: three counted rows give a page of 1, and
// the page never goes below 0.
i32 CListBox::GetVPageSize() { return std::max(CountVisibleRows(nullptr) - 2, 0); }

i32 CListBox::GetHPageSize() {
  UIRect client;
  GetClientRect(&client);
  return client.Width();
}

i32 CListBox::OnHScroll(i32 position, i32) {
  // The elements stay and take the new offset, as a horizontal shift changes neither their places
  // nor which rows are in view.
  for (const CRefPtr<CListBoxRow>& row : rows) {
    row->offset = position;
    row->Repaint();
  }
  Repaint();
  return 1;
}

i32 CListBox::OnVScroll(i32 position, i32) {
  // A request for the row already on top ends here, before anything is rebuilt or sent.
  if (position == topIndex || position < 0 || position >= GetCount()) return 0;
  const i32 maximum = GetMaxTopIndex();
  if (topIndex == 0 && maximum == 0) return 0;
  const i32 before = topIndex;
  topIndex = std::min(position, maximum);
  // Limiting the position can lead back to the old top row: at the maximum of 8, a request for 9
  // changes nothing.
  if (topIndex == before) return 0;
  RebuildRows();
  if (verticalBar) verticalBar->SetPos(topIndex, 1);
  Notify(kMessageScrolled, u32(topIndex));
  return 1;
}

i32 CListBox::ScrollTo(i32 newTop) {
  // The wheel and the drag ask for one row past the top without checking the ends; limited here,
  // such a step at either end returns 0.
  newTop = std::clamp(newTop, 0, GetMaxTopIndex());
  return newTop != topIndex ? OnVScroll(newTop, 1) : 0;
}
