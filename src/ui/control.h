// CControl: the base of every dialog item. It knows its parent dialog, its id and a state
// word whose low 14 bits are the skin part it draws; mouse and key notifications it does not
// handle go to the procedure of its top-level dialog as window messages with its id.
// CTextControl adds a caption, CStatic is the static text, with the conversions of template
// styles into state bits.
#pragma once

#include "core/strings.h"
#include "platform/types.h"
#include "ui/ui_element.h"

class CDialog;
class CTextElement;

enum ControlState : u32 {
  kControlPartMask = 0x3FFF,
  kControlDisabled = 0x1,
  kControlHidden = 0x4000,
  kControlOpen = 0x8000,
  kControlClickable = 0x400000,  // statics: hit and shown with cursor 271
  kControlPlainAmpersand = 0x800000,
  kControlMarkup = 0x1000000,
  kControlWordWrap = 0x2000000,
  kControlTop = 0x4000000,
  kControlVCentre = 0x8000000,
  kControlBottom = 0x10000000,
  kControlRight = 0x20000000,
  kControlHCentre = 0x40000000,
  kControlGroupStart = 0x80000000,
};
// Create flags: bits 0x1-0x8 align a fixed-size skin's rectangle; 0x10 the rectangle is pixels.
inline constexpr u32 kCreatePixels = 0x10;

class CControl : public CUIElement {
 public:
  CControl();
  ~CControl() override;

  using CUIElement::Create;
  // The rectangle in dialog units from the parent's client area, unless flags has 0x10.
  i32 Create(u32 controlState, const UIRect& rect, CSkin* skin, CDialog* parent, i32 id, u32 flags);

  i32 OnRemove() override;
  i32 IsOpen() override { return (controlState & kControlOpen) ? 1 : 0; }
  CUIElement* GetParent() override;
  i32 GetSkinPartId() override;
  CUIElement* ChildFromPoint(i32 x, i32 y) override;
  i32 OnLButtonDown(i32 x, i32 y, u32) override { return Forward(0x201, x, y); }
  i32 OnLButtonUp(i32 x, i32 y, u32) override { return Forward(0x202, x, y); }
  i32 OnRButtonDown(i32 x, i32 y, u32) override { return Forward(0x204, x, y); }
  i32 OnRButtonUp(i32 x, i32 y, u32) override { return Forward(0x205, x, y); }
  i32 OnMButtonDown(i32 x, i32 y, u32) override { return Forward(0x207, x, y); }
  i32 OnMButtonUp(i32 x, i32 y, u32) override { return Forward(0x208, x, y); }
  i32 OnLButtonClick(i32 x, i32 y, u32) override { return Forward(0x210, x, y); }
  i32 OnLButtonDblClk(i32 x, i32 y, u32) override { return Forward(0x203, x, y); }
  i32 OnRButtonClick(i32 x, i32 y, u32) override { return Forward(0x211, x, y); }
  i32 OnRButtonDblClk(i32 x, i32 y, u32) override { return Forward(0x206, x, y); }
  i32 OnMButtonClick(i32 x, i32 y, u32) override { return Forward(0x212, x, y); }
  i32 OnMButtonDblClk(i32 x, i32 y, u32) override { return Forward(0x209, x, y); }
  i32 OnKeyDown(u32 key, u32) override;
  i32 OnKeyUp(u32 key, u32) override;
  CUIElement* FindItem(i32 id) override { return id == controlId ? this : nullptr; }

  virtual i32 Close();
  virtual i32 HandleMnemonic(u32) { return 0; }
  virtual const CWideString& GetTextChars();
  virtual i32 SetText(const CWideString&) { return 0; }
  virtual i32 Show(i32 show);
  virtual i32 IsRadioButton() { return 0; }
  virtual i32 Enable(i32 enable);
  virtual i32 SetFocus(i32 capture);

  i32 GetId() const { return controlId; }
  // A control's rectangle in screen pixels: dialog units from the parent's client area, unless
  // flags has kCreatePixels.
  static UIRect ToPixels(const UIRect& rect, CDialog* parent, u32 flags);
  void SetStateBits(u32 mask, i32 set);
  // The procedure of the top-level dialog, or 0 without one.
  i32 SendToTopLevel(u32 message, u32 wParam, u32 lParam);

  CDialog* parent = nullptr;
  i32 controlId = 0;
  u32 controlState = 0;
  // The control's tooltip: suppressed while the control is hidden, closed with it.
  CRefPtr<CTextElement> attachedText;

  // Closes and lets go of the tooltip (the control's Close, and its dialog's end).
  void CloseAttachedText();

 protected:
  // A hidden control's tooltip is suppressed and hidden.
  void SuppressAttachedText();

 private:
  i32 Forward(u32 message, i32 x, i32 y);
};

class CTextControl : public CControl {
 public:
  const CWideString* GetText() override { return &caption; }
  const CWideString& GetTextChars() override { return caption; }
  u32 GetTextFlags() override;
  i32 SetText(const CWideString& text) override;

  CWideString caption;
};

class CStatic : public CTextControl {
 public:
  i32 Create(const CWideString& text, u32 controlState, const UIRect& rect, CSkin* skin, CDialog* parent, i32 id,
             u32 flags);
  // From a static's window style; 0 for kinds other than left, centre, right and left
  // without wrap. Style 0x400000 makes it clickable. Without a skin, skin 2.
  i32 CreateAligned(const CWideString& text, u32 windowStyle, const UIRect& rect, CDialog* parent, i32 id,
                    CSkin* skin);
  u32 GetTextFlags() override;
  CUIElement* ChildFromPoint(i32 x, i32 y) override;
  i32 GetCursor(i32, i32, u32) override;
};

u32 StyleToControlState(u32 windowStyle);
u32 StyleSignToCreateFlag(u32 windowStyle);
u32 StaticStyleToTextBits(u32 windowStyle);
// The state word of a static of that window style (without the clickable bit).
u32 StaticStyleToState(u32 windowStyle);
// The lower-cased character after the first '&' before the last character, or -1.
i32 FindMnemonicChar(const CWideString& text);
// Lets go of a control whose create answered 0. A list box or edit field whose skin refused its
// rectangle has already joined its parent, which took over the maker's reference: it leaves the
// parent, and goes. One that never joined goes with the maker's reference.
void ReleaseFailedControl(CControl* control);
