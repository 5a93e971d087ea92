// CListBox: the list control of dialogs. Rows are rich-text strings with an 8-bit variant that
// picks the row's look (row skin parts 256 x variant, + 1 when not selected); tab stops in the
// text make columns. Only the rows in view exist as elements (CListBoxRow), re-made whenever
// the layout changes. The vertical bar's position is the top row; its maximum is the smallest
// top row at which the last row ends whole at the client's bottom (0 when every row fits), and
// the bar, the wheel and the drag scroll all stop there. A row wider than the client brings the
// horizontal bar, whose position shifts every row's text. Selection modes: single, none,
// multiple and extended (Shift and Ctrl clicks, Shift+arrows). Messages to the procedure of
// the top-level window, wParam the id: 17 a row chosen, 0x115 the top row changed, 0x203 a
// row activated (double click, Enter), 0x205 / 0x208 a right / middle click without a drag.
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/ref_ptr_array.h"
#include "core/string_arrays.h"
#include "core/strings.h"
#include "platform/types.h"
#include "ui/rich_text_measure.h"
#include "ui/scroll_view.h"

inline constexpr i32 kDefaultListBoxSkin = 6;
inline constexpr i32 kCompanionRows = 3;

enum ListBoxState : u32 {
  kListFocused = 0x2,
  kListModeMask = 0x300000,
  kListSingle = 0x0,
  kListNoSelection = 0x100000,
  kListMultiple = 0x200000,
  kListExtended = 0x300000,
  kListSorted = 0x400000,
  kListDragArmed = 0x800000,
  kListDragRunning = 0x1000000,
  kListKeepsFocus = 0x2000000,
  kListMarkup = 0x4000000,
};

enum ListBoxMessage : u32 {
  kListMessageChosen = 17,
  kListMessageActivated = 0x203,
  kListMessageRightClick = 0x205,
  kListMessageMiddleClick = 0x208,
};

// Row style word bits.
enum ListRowStyle : u32 {
  kRowUnselected = 0x1,
  kRowVariantShift = 8,
  kRowHidden = 0x4000,
  kRowOpen = 0x8000,
  kRowMarkup = 0x10000,
};

// One visible row: its text, drawn with the row skin, shifted left by the horizontal offset.
class CListBoxRow : public CUIElement {
 public:
  CUIElement* GetParent() override { return owner; }
  i32 GetSkinPartId() override;
  const CWideString* GetText() override { return &text; }
  u32 GetTextFlags() override;
  void GetTextOffsets(i32* horizontal, i32* vertical) override;
  // Drawn selected or not; repainted when that changed.
  void ShowSelected(bool selected);

  CUIElement* owner = nullptr;  // the list box's dialog
  CWideString text;
  i32 offset = 0;
  u32 rowStyle = kRowOpen | kRowUnselected;
};

// The list box's window styles (LBS_*, WS_*) as its state bits.
u32 ListBoxStyleToState(u32 windowStyle);

class CListBox : public CScrollView {
 public:
  ~CListBox() override;

  using CScrollView::Create;
  // Without a skin, skin 6; the rectangle in dialog units unless the style has its top bit.
  // 0 when the control cannot be created.
  i32 Create(u32 windowStyle, const UIRect& rect, CDialog* parent, i32 id, CSkin* skin);

  // The row's index, or -1 for an index outside -1 .. row count (-1 appends). A sorted list
  // ignores the index.
  i32 InsertItem(i32 index, const CWideString& text, u32 variant);
  i32 AddString(const CWideString& text, u32 variant) { return InsertItem(GetCount(), text, variant); }
  // 0 when the index is not a row.
  i32 DeleteItem(i32 index);
  void ResetContent();
  i32 AddStrings(const CWideStringArray& texts);
  // Each converted with the system code page.
  i32 AddNarrowStrings(const CNarrowStringArray& texts);
  // The text's length with the row's text in out, or -1 (out unchanged). The list box itself
  // shows no text of its own.
  using CScrollView::GetText;
  i32 GetText(i32 index, CWideString* out) const;
  // Equal ignoring A-Z case, from the row after start round to start; start -1 .. count - 2.
  i32 FindStringExact(i32 start, const CWideString& text) const;
  // The row under a point of the client area, taking rows as equally tall; -1 for none.
  i32 ItemFromPoint(i32 x, i32 y);
  // Clamped to 0 .. the vertical maximum; the rows are re-made. No message.
  void SetTopIndex(i32 index);
  i32 EnsureVisible(i32 index);
  // Every row in view: the client becomes width wide and as tall as all rows, from its
  // top-left corner, and the list grows by its frame around it.
  void FitToContents(i32 width);

  i32 GetCount() const { return texts.GetSize(); }
  i32 GetTopIndex() const { return topIndex; }
  i32 GetCurSel() const { return currentIndex; }
  // The widest row as measured for painting.
  i32 WidestRow() const;
  i32 GetRowElementCount() const { return rows.GetSize(); }
  CListBoxRow* GetRowElement(i32 index) const { return rows[index].Get(); }
  u32 Mode() const { return controlState & kListModeMask; }
  // A row, and selected in the mode's sense (its flag, or the current row in single mode).
  bool IsSelected(i32 index) const;
  // The smallest top row at which the last row is whole at the client's bottom.
  i32 GetMaxTopIndex();
  // Rows from the top row until one passes the client's bottom (that one counted).
  i32 CountVisibleRows(i32* totalHeight);

  CUIElement* GetChild(i32 index) override;
  i32 GetCursor(i32 x, i32 y, u32 keyState) override;
  i32 OnMouseWheel(i32 x, i32 y, i32 delta, u32 keyState) override;
  i32 OnLButtonDown(i32 x, i32 y, u32 keyState) override;
  i32 OnLButtonUp(i32 x, i32 y, u32 keyState) override;
  i32 OnRButtonDown(i32 x, i32 y, u32 keyState) override;
  i32 OnRButtonUp(i32 x, i32 y, u32 keyState) override;
  i32 OnMButtonDown(i32 x, i32 y, u32 keyState) override;
  i32 OnMButtonUp(i32 x, i32 y, u32 keyState) override;
  i32 OnLButtonDblClk(i32 x, i32 y, u32 keyState) override;
  i32 OnKeyDown(u32 key, u32 modifiers) override;
  i32 OnFocus(i32 gained) override;
  void SetFocusedChild(CUIElement* child, i32 capture) override;
  i32 Enable(i32 enable) override;
  i32 OnHScroll(i32 position, i32 final) override;
  i32 OnVScroll(i32 position, i32 final) override;
  i32 GetVPageSize() override;
  i32 GetHPageSize() override;

  // Sends message code with (id, argument) to the top-level window's procedure.
  virtual i32 Notify(u32 code, u32 argument);
  // Single mode only: -1 .. count - 1, made visible; no message. -1 otherwise.
  virtual i32 SetCurSel(i32 index);
  // The multiple modes only; index -1 is every row. 1, or -1. No message.
  i32 SetSel(i32 index, i32 select);

 private:
  CSkin* RowSkin();
  RichTextSize MeasureRow(const CWideString& text);
  CRefPtr<CListBoxRow> MakeRow(i32 index, const UIRect& rect, CSkin* rowSkin);
  // Every element made anew, from the top row in the client area.
  void RebuildRows();
  // Elements for the rows from the top row, keeping those already in place (moved when their
  // row moved) and making the others.
  void LayOutRows(CSkin* rowSkin);
  // After the row at index came or went inside the view.
  void PatchRows(i32 index, bool inserted);
  // The bars for the rows as they are now; true when one appeared or went.
  bool UpdateBars();
  bool HoldsDialogCapture();
  CListBoxRow* RowElementOf(i32 index) const;
  i32 RowAtPoint(i32 x, i32 y) const;
  void ShowRowSelection(i32 index);
  bool SetFlag(i32 index, bool selected);
  i32 ScrollTo(i32 newTop);
  i32 OnButtonUp(u32 message, i32 x, i32 y, u32 keyState);
  i32 ClickExtended(i32 row, u32 keyState);
  i32 KeyExtended(u32 virtualKey, u32 modifiers);
  i32 HorizontalOffset() const;
  void MeasureWidest();

  CWideStringArray texts;
  CGrowArray<RichTextSize, CUnsavedRecordTraits<RichTextSize>> extents;
  CGrowArray<u8> selected;  // the multiple modes only
  CGrowArray<u8> variants;
  i32 currentIndex = -1;
  CRefPtrArray<CListBoxRow> rows;
  i32 topIndex = 0;
  i32 widestRow = 0;  // the widest row's measured width
  u16 dragAnchorX = 0, dragAnchorY = 0;
};
