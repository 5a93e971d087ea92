// CButton: the clickable control. Pressing selects the pressed skin part and captures the
// mouse; releasing inside plays the part's sound and sends message 0 with the button's id to
// its dialog's procedure; releasing outside changes nothing. Push and default push buttons
// are built here; check boxes, radio buttons and group frames act as push buttons until
// their issue.
#pragma once

#include "core/strings.h"
#include "platform/types.h"
#include "ui/control.h"

enum ButtonState : u32 {
  kButtonPressed = 0x4,
  kButtonChecked = 0x8,
  kButtonKindMask = 0x70000,
  kButtonPush = 0x10000,
  kButtonDefaultPush = 0x20000,
  kButtonCheckBox = 0x30000,
  kButtonRadio = 0x40000,
  kButtonAutomatic = 0x80000,
};
inline constexpr i32 kDefaultButtonSkin = 3;

class CButton : public CTextControl {
 public:
  // caption: a translated text or null; rectangle in dialog units unless style bit 31.
  i32 Create(const CWideString* caption, u32 buttonStyle, u32 extraFlags, const UIRect& rect, CDialog* parent,
             i32 id, CSkin* skin);

  i32 GetCursor(i32 x, i32 y, u32 keyState) override;
  i32 HitTest(i32 x, i32 y) override;
  i32 OnLButtonDown(i32 x, i32 y, u32 keyState) override;
  i32 OnLButtonUp(i32 x, i32 y, u32 keyState) override;
  i32 OnKeyDown(u32, u32) override { return 0; }
  i32 OnKeyUp(u32, u32) override { return 0; }
  i32 HandleMnemonic(u32 key) override;
  i32 SetText(const CWideString& text) override;
  i32 IsRadioButton() override { return (controlState & kButtonKindMask) == kButtonRadio ? 1 : 0; }
  i32 Enable(i32 enable) override;
  // The dialog's SendMessage with (message, id, lParam) on the top-level window.
  virtual i32 Notify(u32 message, u32 lParam);

  i32 GetCheck() const { return i32(controlState & kButtonChecked); }
  void SetCheck(i32 checked) { SetStateBits(kButtonChecked, checked); }

  i32 mnemonic = -1;

 private:
  void PlayPartSound();
};

// The state word of a button item's window style.
u32 ButtonStyleToState(u32 buttonStyle);
