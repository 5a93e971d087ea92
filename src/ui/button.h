// CButton: the clickable control: push button, default push button, check box, radio button
// and group frame, each plain or checking itself (automatic). Pressing selects the pressed
// skin part and captures the mouse; releasing inside plays the part's sound and sends message
// 0 with the button's id to its dialog's procedure (an automatic radio button already checked
// sends 0xF5 instead); releasing outside changes nothing. A mnemonic key ('&' in the caption)
// or, for the default push button, Enter presses it, and the key's release clicks it.
// Check boxes and radio buttons of the default skins show their text in a caption element
// beside the box, drawn as the button's first child; group frames draw a caption, a top line
// and two corners and are never hit.
#pragma once

#include "core/base_objects.h"
#include "core/strings.h"
#include "platform/types.h"
#include "ui/control.h"

enum ButtonState : u32 {
  kButtonPressed = 0x4,
  kButtonChecked = 0x8,
  kButtonKindMask = 0x70000,
  kButtonGroupFrame = 0x0,
  kButtonPush = 0x10000,
  kButtonDefaultPush = 0x20000,
  kButtonCheckBox = 0x30000,
  kButtonRadio = 0x40000,
  kButtonAutomatic = 0x80000,
};
// Button styles of the item (BS_*) the creation reads beyond the kind.
enum ButtonStyle : u32 {
  kButtonStyleLeftText = 0x20,     // the box at the right, the text left of it
  kButtonStyleCaptionIsSkin = 0x40,
  kButtonStylePushLike = 0x1000,
  kButtonStylePixels = 0x80000000,  // the rectangle is pixels
};
inline constexpr i32 kDefaultButtonSkin = 3;
inline constexpr u32 kMessageRadioReclicked = 0xF5;

// A piece of a group frame's decoration: draws in its owner's state, does nothing else.
class CGroupBoxPiece : public CUIElement {
 public:
  explicit CGroupBoxPiece(CUIElement* frame) : owner(frame) {}
  CUIElement* GetParent() override { return owner; }
  i32 GetSkinPartId() override { return owner != nullptr ? owner->GetSkinPartId() : -1; }

  CUIElement* owner = nullptr;
};

class CButton : public CTextControl {
 public:
  ~CButton() override;

  // caption: a translated text or null; rectangle in dialog units unless kButtonStylePixels.
  // Without a skin the kind's default (3 push, 4 check box, 5 radio, 7 group frame) and its
  // companions; with one, check boxes and radio buttons show their text themselves.
  i32 Create(const CWideString* caption, u32 buttonStyle, u32 extraFlags, const UIRect& rect, CDialog* parent,
             i32 id, CSkin* skin);
  i32 CreateNarrow(const char* caption, u32 buttonStyle, const UIRect& rect, CDialog* parent, i32 id, CSkin* skin);
  // A wide caption, extra flags 0.
  i32 CreateSimple(const CWideString& caption, u32 buttonStyle, const UIRect& rect, CDialog* parent, i32 id,
                   CSkin* skin) {
    return Create(&caption, buttonStyle, 0, rect, parent, id, skin);
  }

  CUIElement* GetChild(i32 index) override;
  i32 GetCursor(i32 x, i32 y, u32 keyState) override;
  i32 HitTest(i32 x, i32 y) override;
  i32 OnLButtonDown(i32 x, i32 y, u32 keyState) override;
  i32 OnLButtonUp(i32 x, i32 y, u32 keyState) override;
  i32 OnKeyDown(u32 key, u32 keyState) override;
  i32 OnKeyUp(u32 key, u32 keyState) override;
  i32 Close() override;
  i32 HandleMnemonic(u32 key) override;
  const CWideString& GetTextChars() override;
  i32 SetText(const CWideString& text) override;
  i32 IsRadioButton() override { return (controlState & kButtonKindMask) == kButtonRadio ? 1 : 0; }
  // The previous disabled bit.
  i32 Enable(i32 enable) override;
  // The dialog's SendMessage with (message, id, lParam) on the top-level window.
  virtual i32 Notify(u32 message, u32 lParam);

  i32 GetCheck() const { return i32(controlState & kButtonChecked); }
  // The mark of this button (and its caption) only: no message, the group untouched.
  void SetCheck(i32 checked) { SetBits(kButtonChecked, checked); }
  u32 Kind() const { return controlState & kButtonKindMask; }
  CTextControl* GetCaptionElement() const { return captionElement.Get(); }

  i32 mnemonic = -1;

 private:
  // On the caption element and the button, each repainted when it changed.
  void SetBits(u32 mask, i32 set);
  void PlayPartSound();
  void ReleaseCapture();
  void CheckInGroup();
  void MakeCaptionElement(const CWideString& text, u32 buttonStyle, const UIRect& itemRect, CSkin* captionSkin);
  i32 CreateGroupFrame(const CWideString& text, u32 buttonStyle, const UIRect& rect, CSkin* frameSkin);
  // Takes an element made on the dialog back out of its item list, where the dialog placed it.
  void AdoptFromDialog(CUIElement* element);

  CRefPtr<CTextControl> captionElement;
  CRefPtr<CGroupBoxPiece> pieces[4];  // left corner, right corner, line left and right of the caption
};

// The state word of a button item's window style.
u32 ButtonStyleToState(u32 buttonStyle);
