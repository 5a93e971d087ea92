// Buttons: the press, capture and release cycle and its message.
#include "ui/button.h"

#include <cstdlib>

#include "ui/dialog.h"
#include "ui/interface_sounds.h"
#include "ui/skin.h"
#include "ui/skin_set.h"

CServiceSlot<IInterfaceSounds> interfaceSounds("interface sounds");

namespace {

constexpr u32 kWindowPixels = 0x80000000;
constexpr u32 kButtonLeftText = 0x20;
constexpr u32 kButtonCaptionIsSkin = 0x40;
constexpr u32 kButtonPushLike = 0x1000;
constexpr u32 kCaptionCentred = 0x48000000;

}  // namespace

u32 ButtonStyleToState(u32 style) {
  u32 state = StyleToControlState(style);
  switch (style & 0xF) {
    case 0: state |= kButtonPush; break;
    case 1: state |= kButtonDefaultPush; break;
    case 2: state |= kButtonCheckBox; break;
    case 3: state |= kButtonCheckBox | kButtonAutomatic; break;
    case 4: state |= kButtonRadio; break;
    case 9: state |= kButtonRadio | kButtonAutomatic; break;
    default: break;
  }
  return state;
}

i32 CButton::Create(const CWideString* text, u32 style, u32 extraFlags, const UIRect& rect, CDialog* newParent,
                    i32 id, CSkin* newSkin) {
  u32 newState = ButtonStyleToState(style) | ((extraFlags & 0x10) ? 0x100000u : 0u);
  const CWideString given = text != nullptr ? *text : CWideString();
  if (style & kButtonCaptionIsSkin) {
    const CNarrowString number = given.ToNarrow();
    newSkin = GetSkin(i32(std::strtol(number.Text(), nullptr, 0)));
  }
  if ((style & kButtonPushLike) && newSkin == nullptr) newSkin = GetSkin(kDefaultButtonSkin);
  if (newSkin == nullptr) newSkin = GetSkin(kDefaultButtonSkin);
  mnemonic = FindMnemonicChar(given);
  caption = (style & kButtonCaptionIsSkin) ? CWideString() : given;
  const u32 flags = ((style & kButtonLeftText) ? 8u : 4u) | ((style & kWindowPixels) ? kCreatePixels : 0u);
  return CControl::Create(newState | kCaptionCentred, rect, newSkin, newParent, id, flags);
}

void CButton::PlayPartSound() {
  const CSkinPart* part = skin != nullptr ? skin->GetPart(GetSkinPartId()) : nullptr;
  if (part == nullptr) return;
  const i32 number = part->GetSoundNumber();
  if (number >= 0) interfaceSounds->PlayInterfaceSound(number, GetInterfaceSoundName(number));
}

i32 CButton::HitTest(i32 x, i32 y) {
  if ((controlState & kControlDisabled) || (controlState & kButtonKindMask) == 0) return 0;
  return CControl::HitTest(x, y);
}

i32 CButton::OnLButtonDown(i32, i32, u32) {
  if (controlState & kButtonPressed) return 1;
  SetStateBits(kButtonPressed, 1);
  PlayPartSound();
  if (parent != nullptr) parent->SetFocusedChild(this, 1);
  return 1;
}

i32 CButton::GetCursor(i32 x, i32 y, u32) {
  i32 capture = 0;
  if (parent != nullptr && parent->GetFocusedChild(&capture) == this && capture) {
    SetStateBits(kButtonPressed, CControl::HitTest(x, y));
  }
  return -1;
}

i32 CButton::OnLButtonUp(i32 x, i32 y, u32) {
  SetStateBits(kButtonPressed, 0);
  if (parent != nullptr) parent->SetFocusedChild(nullptr, 0);
  if (!HitTest(x, y)) return 1;
  if (controlId != -1) {
    PlayPartSound();
    Notify(kDialogCommand, 0);
  }
  return 1;
}

i32 CButton::HandleMnemonic(u32 key) {
  if (controlState & (kControlHidden | kControlDisabled)) return 0;
  const bool accepted = (mnemonic >= 0 && key == u32(mnemonic)) || (key == 13 && (controlState & kButtonDefaultPush));
  if (!accepted) return 0;
  if (!(controlState & kButtonPressed)) {
    SetStateBits(kButtonPressed, 1);
    PlayPartSound();
    if (parent != nullptr) parent->SetFocusedChild(this, 0);
  }
  return 1;
}

i32 CButton::SetText(const CWideString& text) {
  mnemonic = FindMnemonicChar(text);
  return CTextControl::SetText(text);
}

i32 CButton::Enable(i32 enable) {
  i32 capture = 0;
  if (parent != nullptr && parent->GetFocusedChild(&capture) == this && capture) parent->SetFocusedChild(nullptr, 0);
  controlState &= ~kButtonPressed;
  return CControl::Enable(enable);
}

i32 CButton::Notify(u32 message, u32 lParam) { return SendToTopLevel(message, u32(controlId), lParam); }
