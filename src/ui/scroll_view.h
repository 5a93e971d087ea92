// CScrollView: the base of controls that show more than fits (list boxes, edit fields). It owns
// up to two scroll bars, along the bottom (horizontal) and the right edge (vertical), and the
// corner square where both meet, which exists exactly while both bars do. The bars are made on
// the view's dialog and taken out of its children again: only the view holds, lists and draws
// them, and their position reports come to OnScrollBar instead of the dialog. The view keeps a
// focused child (a bar being dragged) and forwards mouse moves and releases to it. The derived
// control says what a position means and how large a page is.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"
#include "ui/scroll_bar.h"

class CScrollView;

enum ScrollViewState : u32 {
  kViewVerticalAlways = 0x10000,    // disabled when there is nothing to scroll
  kViewHorizontalAlways = 0x20000,
  kViewNeverVertical = 0x40000,
  kViewNeverHorizontal = 0x80000,
};

// Entries of the view skin's companion list.
enum ScrollViewCompanion : i32 {
  kCompanionHorizontalBar = 0,
  kCompanionVerticalBar = 1,
  kCompanionCorner = 2,
};
inline constexpr i32 kDefaultCornerSkin = 12;

class CScrollViewBar : public CScrollBar {
 public:
  explicit CScrollViewBar(CScrollView* view) : owner(view) {}
  CUIElement* GetParent() override;
  void Notify(i32 newPosition, i32 final) override;

  CScrollView* owner = nullptr;
};

class CScrollViewCorner : public CUIElement {
 public:
  explicit CScrollViewCorner(CScrollView* view) : owner(view) {}
  CUIElement* GetParent() override;

  CScrollView* owner = nullptr;
};

class CScrollView : public CControl {
 public:
  ~CScrollView() override;

  using CControl::Create;
  // Bring the bar of that orientation in line with a new range: create, update, disable or
  // remove it, and re-shape the other bar and the corner. 0 only when the view is too short
  // for a horizontal bar.
  i32 CreateVerticalScrollBar(i32 minimum, i32 maximum);
  i32 CreateHorizontalScrollBar(i32 minimum, i32 maximum);

  CUIElement* GetChild(i32 index) override;
  CUIElement* ChildFromPoint(i32 x, i32 y) override;
  i32 GetCursor(i32 x, i32 y, u32 keyState) override;
  i32 OnLButtonUp(i32 x, i32 y, u32 keyState) override;
  i32 OnFocus(i32 gained) override;
  CUIElement* GetFocusedChild(i32* capture) override;
  void SetFocusedChild(CUIElement* child, i32 capture) override;
  UIRect* GetClientRect(UIRect* out) override;
  UIRect* GetInnerRect(UIRect* out) override;

  // The vertical bar goes to OnVScroll, the other to OnHScroll.
  virtual i32 OnScrollBar(CScrollViewBar* bar, i32 position, i32 final);
  virtual i32 OnHScroll(i32, i32) { return 0; }
  virtual i32 OnVScroll(i32, i32) { return 0; }
  virtual i32 GetVPageSize() { return 0; }
  virtual i32 GetHPageSize() { return 0; }

  CScrollViewBar* GetVerticalBar() const { return verticalBar.Get(); }
  CScrollViewBar* GetHorizontalBar() const { return horizontalBar.Get(); }
  CScrollViewCorner* GetCorner() const { return corner.Get(); }
  // The skin named by an entry of the view skin's companion list, or null.
  CSkin* CompanionSkin(i32 entry) const;
  // The frame of the view skin's part 0: left, top, right and bottom widths.
  UIRect Borders() const;

 protected:
  CRefPtr<CScrollViewBar> horizontalBar;
  CRefPtr<CScrollViewBar> verticalBar;
  CRefPtr<CScrollViewCorner> corner;
  CRefPtr<CUIElement> focusedChild;

 private:
  CRefPtr<CScrollViewBar> MakeBar(bool vertical, const UIRect& r, CSkin* barSkin);
  // A bar's length is fixed at its creation: a new one at r keeps the old one's state.
  void RecreateBar(CRefPtr<CScrollViewBar>& bar, const UIRect& r);
  // An existing bar takes a real range, or stays disabled at 0 with its always-present bit, or
  // goes.
  void SettleBar(CRefPtr<CScrollViewBar>& bar, CRefPtr<CScrollViewBar>& other, i32 minimum, i32 maximum,
                 u32 alwaysBit);
  // The bar already present stops where the new one begins; the corner fills the square between.
  void MeetAtCorner(CRefPtr<CScrollViewBar>& existing);
  void MakeCorner();
  void RemoveBar(CRefPtr<CScrollViewBar>& bar);
  void RemoveCorner();
};
