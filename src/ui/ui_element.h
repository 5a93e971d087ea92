// CUIElement: the root of every window, dialog, control and text of the interface. It owns a
// screen rectangle, an optional skin, a state word and a cache of up to four display lists,
// the looks it had most recently. Repaint records a list only when the look (skin part,
// text, text flags, text state) is new; Render replays the current one and the children's.
// Derived classes override the virtual operations; the base's do nothing or the least.
#pragma once

#include "core/base_objects.h"
#include "core/ref_ptr_array.h"
#include "platform/types.h"
#include "ui/display_item.h"
#include "ui/display_list.h"

class CSkin;

enum ElementState : u32 {
  kElementCreated = 0x01,
  kElementRepaintPending = 0x40,
  kElementHidden = 0x80,  // the current skin part id is negative
  kElementClampFrame = 0x100,
};

// Text flags: alignment, wrapping and the text offsets of GetTextFlags.
enum TextFlag : u32 {
  kTextTop = 0x1,
  kTextBottom = 0x2,
  kTextLeft = 0x4,
  kTextRight = 0x8,
  kTextWordWrap = 0x10,
  kTextNoMnemonic = 0x20,
  kTextMarkup = 0x40,
  kTextSingleLine = 0x80,
  kTextEditMode = 0x100,
  kTextTakesFocus = 0x10000,  // the window gets the focus when it becomes the top again
};

inline constexpr i32 kMaxCachedLooks = 4;

class CUIElement : public CRefCounted {
 public:
  CUIElement() = default;
  ~CUIElement() override;

  virtual i32 Create(const UIRect& rect, CSkin* skin);
  virtual i32 OnRemove() { return 1; }
  virtual i32 IsOpen() { return 1; }
  virtual void Repaint();
  virtual void Render(u32 renderFlags);
  virtual CUIElement* GetParent() { return nullptr; }
  virtual CUIElement* GetChild(i32) { return nullptr; }
  virtual u32 GetLayer() { return 0; }
  virtual i32 IsOpaque() { return 0; }
  virtual i32 GetSkinPartId() { return 0; }
  virtual const CWideString* GetText() { return nullptr; }
  virtual u32 GetTextFlags() { return 0; }
  // Edit mode: caret, selection start and end in 20-bit fields (rich_text_measure.h); a field
  // of all ones: no caret, or the selection runs from each line's start or to its end.
  virtual u64 GetTextState() { return 0; }
  // The horizontal and vertical offsets text is scrolled by (edit fields), in pixels.
  virtual void GetTextOffsets(i32* horizontal, i32* vertical) { *horizontal = 0, *vertical = 0; }
  virtual i32 HitTest(i32 x, i32 y);
  virtual CUIElement* ChildFromPoint(i32 x, i32 y) { return HitTest(x, y) ? this : nullptr; }
  virtual i32 PaintFrame(CDisplayList& list, CDisplayList* reuse);
  virtual i32 PaintText(CDisplayList& list, CDisplayList* reuse);
  // Edit mode: the caret glyph and the selection quads from the text state.
  virtual i32 PaintCaretAndSelection(CDisplayList& list, CDisplayList* reuse);
  // The scrolled text's offset after `elapsed` UI ticks of a scroll begun at `start`: one
  // pixel a tick upwards.
  virtual i32 StepTextScrollOffset(u32 elapsed, i32 start, i32 offset) {
    (void)offset;
    return start - i32(elapsed);
  }
  virtual i32 OnScroll() { return 0; }
  virtual u32 GetMarkupFlag() { return markupFlag; }
  virtual i32 GetCursor(i32, i32, u32) { return -1; }
  virtual i32 OnMouseWheel(i32, i32, i32, u32) { return 0; }
  virtual i32 OnLButtonDown(i32, i32, u32) { return 0; }
  virtual i32 OnLButtonUp(i32, i32, u32) { return 0; }
  virtual i32 OnRButtonDown(i32, i32, u32) { return 0; }
  virtual i32 OnRButtonUp(i32, i32, u32) { return 0; }
  virtual i32 OnMButtonDown(i32, i32, u32) { return 0; }
  virtual i32 OnMButtonUp(i32, i32, u32) { return 0; }
  virtual i32 OnLButtonClick(i32, i32, u32) { return 0; }
  virtual i32 OnLButtonDblClk(i32, i32, u32) { return 0; }
  virtual i32 OnRButtonClick(i32, i32, u32) { return 0; }
  virtual i32 OnRButtonDblClk(i32, i32, u32) { return 0; }
  virtual i32 OnMButtonClick(i32, i32, u32) { return 0; }
  virtual i32 OnMButtonDblClk(i32, i32, u32) { return 0; }
  virtual i32 OnKeyDown(u32, u32) { return 0; }
  virtual i32 OnKeyUp(u32, u32) { return 0; }
  virtual i32 Move(i32 dx, i32 dy);
  virtual i32 OnMove(i32, i32) { return 0; }
  virtual i32 OnFocus(i32) { return 0; }
  virtual i32 OnTimer(u32) { return 0; }
  virtual CUIElement* GetFocusedChild(i32*) { return nullptr; }
  virtual void SetFocusedChild(CUIElement*, i32) {}
  virtual UIRect* GetClientRect(UIRect* out);
  virtual UIRect* GetInnerRect(UIRect* out);
  virtual i32 IsDialog() { return 0; }
  // The control with that id: controls answer for themselves, dialogs and plain elements
  // never; a dialog's GetItem asks its children through it.
  virtual CUIElement* FindItem(i32) { return nullptr; }

  // GetInnerRect moved to the origin.
  UIRect GetClientSize();
  // A new rectangle: created and repaint pending again, every cached look dropped.
  i32 SetRect(const UIRect& rect);
  // The element at the end of the parent chain.
  CUIElement* GetTopLevel();
  i32 GetCachedLookCount() const { return cache.GetSize(); }
  // The corners of the skin: AddImageQuad of a piece of a part over destination.
  void AddSkinPieceQuad(CDisplayItemArray& items, const UIRect& destination, i32 partId, i32 piece, u32 flags,
                        float scale);
  // A new first look showing region (horizontal start, end, vertical start, end as fractions)
  // of a picture split over a grid (columns, rows, frames) of the texture's images; 0 when no
  // list or item could be made.
  i32 AddTextureMosaicLayer(CTexture* texture, const float region[4], const i32 grid[3], bool filtered, u32 flag);
  // The text scroll offset that puts the text just below the client area, or just above it.
  void PlaceTextBelowClient();
  void PlaceTextAboveClient();
  CDisplayList* GetCurrentLook() const;

  CRefPtrArray<CDisplayList> cache;
  CSkin* skin = nullptr;
  UIRect rect;
  u32 state = 0;
  u32 markupFlag = 0;
  u32 lineRefresh = 0;
  u32 textScrollState = 0;
  i32 firstLine = -1, lastLine = -1;
  i32 textScrollOffset = 0;
  u32 textScrollMode = 0;
  u32 textScrollStartTick = 0;
  i32 textScrollStartOffset = 0;
};

// Sizes rect to a skin's fixed size (when it has one) and places it by the alignment bits
// (kTextTop ... kTextRight; neither bit of an axis: centred). 1 when rect did not change.
i32 AlignRectInRect(UIRect* rect, const CSkin* skin, u32 align);
