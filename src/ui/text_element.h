// CTextElement: a rich text near the pointer while the pointer rests on its anchor, the
// tooltip of a control or a panel. It lives in layer 1 of the window stack, is never hit, and
// shows or hides itself from the interface's timer: shown at the first UI tick after the
// pointer entered the anchor, hidden as soon as it leaves or another window covers the owner.
// A control holds its tooltip as its attached text element; hiding or disabling the control
// suppresses it. Main thread only.
#pragma once

#include "core/strings.h"
#include "platform/types.h"
#include "ui/ui_element.h"

class CControl;
class CSkin;

enum TextElementState : u32 {
  kTipHidden = 0x4000,
  kTipOpen = 0x8000,
  kTipSuppressed = 0x10000,
  kTipMarkup = 0x1000000,
  kTipRight = 0x20000000,
  kTipCentred = 0x40000000,
};

// Create's style: the low five bits 1 centred, 2 right, else left; this bit turns on markup.
inline constexpr u32 kTipStyleMarkup = 0x800000;
inline constexpr i32 kDefaultTipSkin = 19;

class CTextElement : public CUIElement {
 public:
  CTextElement() = default;
  ~CTextElement() override;

  i32 OnRemove() override;
  i32 IsOpen() override { return (tipState & kTipOpen) ? 1 : 0; }
  u32 GetLayer() override { return 1; }
  i32 GetSkinPartId() override { return (tipState & kTipHidden) ? -1 : 0; }
  const CWideString* GetText() override { return &text; }
  u32 GetTextFlags() override;
  i32 HitTest(i32, i32) override { return 0; }
  // The hover tracking; virtual so that the panels' tooltips can derive theirs.
  i32 OnTimer(u32 tick) override;
  virtual i32 Close();

  using CUIElement::Create;
  // Hidden on the window stack, sized to the text plus the skin's frame at the position's
  // top-left (the anchor's without one); the default skin is skin 19. An owner must be the
  // element under the pointer for the tooltip to show.
  i32 Create(const CWideString& text, const UIRect& anchor, u32 style, CSkin* skin, const UIRect* position,
             CUIElement* owner);
  // Create on the control's rectangle with the control as owner; the control holds it.
  i32 AttachToControl(const CWideString& text, CControl* control, u32 style, CSkin* skin, const UIRect* position);
  // Lifts (allow) or sets the suppression; allowed again, the tooltip waits for a new hover.
  i32 SetVisible(i32 allow);

  bool IsShown() const { return (tipState & (kTipHidden | kTipOpen)) == kTipOpen; }
  const UIRect& GetAnchor() const { return anchor; }

 protected:
  // The richer tooltips of the panels track the hover with these fields themselves.
  i32 StopHover();

  u32 tipState = 0xFFFFFFFFu;
  CWideString text;
  UIRect anchor;
  CUIElement* owner = nullptr;  // not counted: the owner holds the tooltip
  i32 hoverX = 0, hoverY = 0;
  i32 hoverTick = -1;
};
