// Buttons: creation of every kind with its caption element or frame pieces, the press,
// capture and release cycle with the check and radio rules, and the keys.
#include "ui/button.h"

#include <cstdlib>

#include "platform/codepage.h"
#include "ui/dialog.h"
#include "ui/interface_sounds.h"
#include "ui/rich_text_measure.h"
#include "ui/skin.h"
#include "ui/skin_set.h"

// Creation folds an item's style word into controlState, and the input methods then branch on that
// word. Create builds push buttons, check boxes and radio buttons itself and hands frames to
// CreateGroupFrame; both may add a text element that is taken back out of the dialog's list and
// held by the button. A mouse press or an accepted key sets the pressed bit through SetBits and
// makes the button its parent's focused child. OnLButtonUp, which OnKeyUp also ends in, undoes
// both before it changes a check mark or notifies the dialog.
CServiceSlot<IInterfaceSounds> interfaceSounds("interface sounds");

namespace {

constexpr u32 kCaptionCentred = 0x48000000;
constexpr u32 kStyleHCentre = 0x300, kStyleRight = 0x200;
constexpr u32 kStyleVCentre = 0xC00, kStyleTop = 0x400, kStyleBottom = 0x800;
constexpr i32 kCheckBoxSkin = 4, kRadioSkin = 5, kGroupFrameSkin = 7;
enum : i32 { kCompanionCaption, kCompanionTopLine, kCompanionLeftCorner, kCompanionRightCorner };
// Slots of pieces[], and the order in which GetChild hands them out after the caption element.
enum : i32 { kPieceLeftCorner, kPieceRightCorner, kPieceLineLeft, kPieceLineRight };

i32 DefaultSkinNumber(u32 kind) {
  switch (kind) {
    case kButtonCheckBox: return kCheckBoxSkin;
    case kButtonRadio: return kRadioSkin;
    case kButtonGroupFrame: return kGroupFrameSkin;
    default: return kDefaultButtonSkin;
  }
}

CSkin* CompanionSkin(const CSkin* skin, i32 entry) { return GetCompanionSkin(skin, entry); }

// A null skin or one without a positive size counts as 0, so a missing line skin adds no height to
// a frame and a missing corner skin gives a piece of no width, which is not made.
i32 FixedHeightOf(const CSkin* skin) { return skin != nullptr && skin->fixedHeight > 0 ? skin->fixedHeight : 0; }
i32 FixedWidthOf(const CSkin* skin) { return skin != nullptr && skin->fixedWidth > 0 ? skin->fixedWidth : 0; }

u32 CaptionAlignment(u32 style) {
  u32 bits = 0;
  // The centre value 0x300 contains the right value 0x200, so the whole pair is compared before
  // the single bit is tested. 0x100 alone sets no horizontal bit. The vertical pair works the same
  // way, except that 0x400 alone means top.
  if ((style & kStyleHCentre) == kStyleHCentre) bits |= kControlHCentre;
  else if (style & kStyleRight) bits |= kControlRight;
  if ((style & kStyleVCentre) == kStyleVCentre) bits |= kControlVCentre;
  else if (style & kStyleTop) bits |= kControlTop;
  else if (style & kStyleBottom) bits |= kControlBottom;
  return bits;
}

CButton* AsButton(CUIElement* element) { return dynamic_cast<CButton*>(element); }

}  // namespace

u32 ButtonStyleToState(u32 style) {
  u32 state = StyleToControlState(style);
  // The low four bits choose the kind: style 3 adds 0x30000 and 0x80000, a check box that checks
  // itself. kButtonGroupFrame is 0, so a value without a case adds nothing and leaves a group
  // frame.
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

CButton::~CButton() = default;

i32 CButton::CreateNarrow(const char* text, u32 style, const UIRect& rect, CDialog* newParent, i32 id,
                          CSkin* newSkin) {
  const CWideString wide = CNarrowString(text != nullptr ? text : "").ToWide();
  return Create(&wide, style, 0, rect, newParent, id, newSkin);
}

i32 CButton::Create(const CWideString* text, u32 style, u32 extraFlags, const UIRect& rect, CDialog* newParent,
                    i32 id, CSkin* newSkin) {
  // Bit 0x10 of the extra flags becomes state bit 0x100000, which lies outside kButtonKindMask, so
  // Kind() is not affected.
  const u32 newState = ButtonStyleToState(style) | ((extraFlags & 0x10) ? 0x100000u : 0u);
  const u32 kind = newState & kButtonKindMask;
  const CWideString given = text != nullptr ? *text : CWideString();
  // The caption is read as a skin number and replaces any skin passed in. Base 0 accepts C
  // notation: "0x10" gives 16 and "010" gives 8.
  if (style & kButtonStyleCaptionIsSkin) {
    const CNarrowString number = given.ToNarrow();
    newSkin = GetSkin(i32(std::strtol(number.Text(), nullptr, 0)));
  }
  // Choosing the skin here makes newSkin non-null before the default lookup, so a push-like check
  // box gets no companion skin and keeps its text in its own caption.
  if ((style & kButtonStylePushLike) && newSkin == nullptr) newSkin = GetSkin(kDefaultButtonSkin);
  CSkin* captionSkin = nullptr;
  if (newSkin == nullptr) {
    newSkin = GetSkin(DefaultSkinNumber(kind));
    if (kind == kButtonCheckBox || kind == kButtonRadio || kind == kButtonGroupFrame) {
      captionSkin = CompanionSkin(newSkin, kCompanionCaption);
    }
  }
  if (kind == kButtonGroupFrame) {
    // CreateGroupFrame reads these three members before CControl::Create has run: the parent for
    // the pixel conversion, and the state and id to pass on.
    parent = newParent;
    controlId = id;
    controlState = newState;
    return CreateGroupFrame((style & kButtonStyleCaptionIsSkin) ? CWideString() : given, style, rect, newSkin);
  }
  // Taken from the given text, because the button's own caption is left empty when a caption
  // element shows the text; the key must still work then.
  mnemonic = FindMnemonicChar(given);
  caption = (captionSkin != nullptr || (style & kButtonStyleCaptionIsSkin)) ? CWideString() : given;
  const u32 flags = ((style & kButtonStyleLeftText) ? kTextRight : kTextLeft) |
                    ((style & kButtonStylePixels) ? kCreatePixels : 0u);
  // This comes before MakeCaptionElement, which places the text beside the rectangle the creation
  // leaves in the button.
  CControl::Create(newState | kCaptionCentred, rect, newSkin, newParent, id, flags);
  if (captionSkin != nullptr && given.Length() > 0) MakeCaptionElement(given, style, rect, captionSkin);
  if (captionElement) {
    // Gives the caption element the button's part bits from the start; later changes reach both
    // through SetBits.
    captionElement->controlState = (captionElement->controlState & ~u32(kControlPartMask)) |
                                   (controlState & kControlPartMask);
  }
  return 1;
}

void CButton::AdoptFromDialog(CUIElement* element) {
  if (parent == nullptr) return;
  parent->RemoveChild(element);
  i32 dx = 0, dy = 0;
  // The element is shifted only while the dialog both may slide and is sliding; otherwise dx and
  // dy stay 0 and it keeps its place.
  if ((parent->style & kStyleMaySlide) && (parent->dialogState & kDialogSliding)) parent->ChildOffset(&dx, &dy);
  if (dx != 0 || dy != 0) element->Move(dx, dy);
}

void CButton::MakeCaptionElement(const CWideString& text, u32 style, const UIRect& itemRect, CSkin* captionSkin) {
  // itemRect is the whole item, while the member rect is the box. With an item from 10 to 110 and
  // a box from 10 to 23, the text gets 24 to 110; with the box at the right from 97 to 110, it
  // gets 10 to 96.
  UIRect r = ToPixels(itemRect, parent, (style & kButtonStylePixels) ? kCreatePixels : 0u);
  // Beside the box: one pixel right of it, or with the box at the right, one pixel left.
  if (style & kButtonStyleLeftText) r.right = rect.left - 1;
  else r.left = rect.right + 1;
  // Without room beside the box no element is made, and HitTest falls back to the button's own
  // rectangle.
  if (r.Width() <= 0) return;
  CRefPtr<CTextControl> element;
  element.Attach(new CTextControl);
  element->caption = text;
  // The caption element is the dialog's child only while it is made (its create adds it):
  // the dialog's list holds a reference of its own meanwhile.
  element->AddRef();
  element->CControl::Create(CaptionAlignment(style), r, captionSkin, parent, 0, kCreatePixels);
  AdoptFromDialog(element.Get());
  captionElement = element;
}

i32 CButton::CreateGroupFrame(const CWideString& text, u32 style, const UIRect& itemRect, CSkin* frameSkin) {
  // A frame has no key of its own; SetText leaves this -1 alone as well.
  mnemonic = -1;
  CSkin* captionSkin = CompanionSkin(frameSkin, kCompanionCaption);
  CSkin* lineSkin = CompanionSkin(frameSkin, kCompanionTopLine);
  CSkin* leftCornerSkin = CompanionSkin(frameSkin, kCompanionLeftCorner);
  CSkin* rightCornerSkin = CompanionSkin(frameSkin, kCompanionRightCorner);
  const UIRect r = ToPixels(itemRect, parent, (style & kButtonStylePixels) ? kCreatePixels : 0u);
  RichTextSize captionSize;
  if (captionSkin != nullptr && text.Length() > 0) {
    captionSize = MeasureRichText(text, kTextNoMnemonic, captionSkin->GetPartFont(0), 0, nullptr);
  }
  const i32 captionWidth = captionSize.width, captionHeight = captionSize.height;
  const i32 lineHeight = FixedHeightOf(lineSkin);
  UIRect frame = r;
  frame.top += captionHeight / 2 + lineHeight;
  const u32 state = controlState;
  CControl::Create(state | kCaptionCentred, frame, frameSkin, parent, controlId, kCreatePixels);
  UIRect client;
  GetClientRect(&client);
  const CSkinPart* zero = frameSkin != nullptr ? frameSkin->GetPart(0) : nullptr;
  const UIRect insets = zero != nullptr ? SkinPartInsets(*zero) : UIRect{};
  UIRect captionRect{0, r.top, 0, r.top + captionHeight};
  // For an item from 0 to 200, a caption 60 wide and insets of 4, centred text starts at 70,
  // right-aligned text at 132 and left-aligned text at 8.
  if ((style & kStyleHCentre) == kStyleHCentre) {
    captionRect.left = (r.left + r.right - captionWidth) / 2;
  } else if (style & kStyleRight) {
    captionRect.left = r.right - 2 * insets.right - captionWidth;
  } else {
    captionRect.left = r.left + 2 * insets.left;
  }
  captionRect.right = captionRect.left + captionWidth;
  const bool hasCaption = captionSkin != nullptr && text.Length() > 0;
  if (hasCaption) {
    CRefPtr<CTextControl> element;
    element.Attach(new CTextControl);
    element->caption = text;
    element->AddRef();
    // The caption shares the frame's hidden, disabled and group start bits; the kind bits are not
    // passed on.
    const u32 itemBits = state & (kControlHidden | kControlDisabled | kControlGroupStart);
    element->CControl::Create(itemBits | kCaptionCentred, captionRect, captionSkin, parent, 0, kCreatePixels);
    AdoptFromDialog(element.Get());
    captionElement = element;
  }
  const i32 rowTop = captionRect.top + captionHeight / 2;
  // A piece without width is not made and its slot stays null. A piece keeps a plain pointer back
  // to this button, which holds the piece counted.
  auto makePiece = [this](i32 slot, const UIRect& pieceRect, CSkin* pieceSkin) {
    if (pieceRect.Width() <= 0) return;
    pieces[slot].Attach(new CGroupBoxPiece(this));
    pieces[slot]->Create(pieceRect, pieceSkin);
  };
  // Without a caption the left line spans the whole client width and the right line's slot stays
  // empty.
  const i32 lineRight = hasCaption ? captionRect.left : client.right;
  makePiece(kPieceLineLeft, {client.left, rowTop, lineRight, rowTop + lineHeight}, lineSkin);
  if (hasCaption) makePiece(kPieceLineRight, {captionRect.right, rowTop, client.right, rowTop + lineHeight}, lineSkin);
  makePiece(kPieceLeftCorner, {rect.left, rowTop, rect.left + FixedWidthOf(leftCornerSkin), rowTop + lineHeight},
            leftCornerSkin);
  makePiece(kPieceRightCorner, {rect.right - FixedWidthOf(rightCornerSkin), rowTop, rect.right, rowTop + lineHeight},
            rightCornerSkin);
  Repaint();
  return 1;
}

// With a caption element the pieces are children 1 to 4, without one 0 to 3. Null can also mean an
// empty slot, so it does not mark the end of the children.
CUIElement* CButton::GetChild(i32 index) {
  if (captionElement) {
    if (index == 0) return captionElement.Get();
    --index;
  }
  return index >= 0 && index < 4 ? pieces[index].Get() : nullptr;
}

void CButton::SetBits(u32 mask, i32 set) {
  if (captionElement) captionElement->SetStateBits(mask, set);
  SetStateBits(mask, set);
}

void CButton::PlayPartSound() {
  // The part follows from the current state, so callers set the state bits first to hear the sound
  // of the new look. A negative number means silence.
  const i32 number = skin != nullptr ? skin->GetPartSound(GetSkinPartId()) : -1;
  if (number >= 0) interfaceSounds->PlayInterfaceSound(number, GetInterfaceSoundName(number));
}

void CButton::ReleaseCapture() {
  i32 capture = 0;
  // Lets go only when this button is the focused child and holds the capture, so another child's
  // capture and a focus set by a key press stay.
  if (parent != nullptr && GetParent()->GetFocusedChild(&capture) == this && capture) GetParent()->SetFocusedChild(nullptr, 0);
}

i32 CButton::HitTest(i32 x, i32 y) {
  const u32 kind = Kind();
  if ((controlState & kControlDisabled) || kind == kButtonGroupFrame) return 0;
  if (captionElement && (kind == kButtonCheckBox || kind == kButtonRadio)) {
    const UIRect& c = captionElement->rect;
    // Box, gap and text form one target: its width spans both rectangles, its height is the
    // caption's. A box from 10 to 23 with text from 24 to 110 reacts from 10 to 110.
    const UIRect area{rect.left < c.left ? rect.left : c.left, c.top, rect.right > c.right ? rect.right : c.right,
                      c.bottom};
    return area.Contains(x, y) ? 1 : 0;
  }
  return CControl::HitTest(x, y);
}

i32 CButton::OnLButtonDown(i32, i32, u32) {
  if (controlState & kButtonPressed) return 1;
  SetBits(kButtonPressed, 1);
  PlayPartSound();
  if (parent != nullptr) GetParent()->SetFocusedChild(this, 1);
  return 1;
}

i32 CButton::GetCursor(i32 x, i32 y, u32) {
  i32 capture = 0;
  // While the button holds the capture, its pressed look follows the pointer: it goes up outside
  // the button and down again on return.
  if (parent != nullptr && GetParent()->GetFocusedChild(&capture) == this && capture) SetBits(kButtonPressed, HitTest(x, y));
  return -1;
}

void CButton::CheckInGroup() {
  if (parent == nullptr) return;
  i32 start = 0;
  parent->FindGroupStart(this, &start);
  for (i32 i = start; i < parent->GetChildCount(); ++i) {
    CUIElement* child = parent->GetChild(i);
    CButton* button = AsButton(child);
    const u32 state = button != nullptr ? button->controlState : 0;
    // The first child's own group start bit must not end the loop, hence i > start. Children that
    // are not buttons count as state 0 and are passed over.
    if (i > start && (state & kControlGroupStart)) break;
    if (button != nullptr && button->IsRadioButton() == IsRadioButton()) button->SetBits(kButtonChecked, 0);
  }
  // The loop has cleared this button too, so its mark is set last.
  SetBits(kButtonChecked, 1);
}

i32 CButton::OnLButtonUp(i32 x, i32 y, u32) {
  // Pressed bit and focus are dropped before the hit test, so a release outside leaves the button
  // up with its mark unchanged and sends nothing.
  SetBits(kButtonPressed, 0);
  if (parent != nullptr) GetParent()->SetFocusedChild(nullptr, 0);
  if (!HitTest(x, y)) return 1;
  const u32 kind = Kind();
  if (controlState & kButtonAutomatic) {
    if (kind == kButtonCheckBox) {
      SetBits(kButtonChecked, GetCheck() ? 0 : 1);
    } else if (kind == kButtonRadio) {
      if (GetCheck()) {
        Notify(kMessageRadioReclicked, 0);
        return 1;
      }
      CheckInGroup();
    }
  }
  // An id of -1 keeps the new mark but gives no sound or command. The command goes out after the
  // mark has changed, so the dialog's procedure reads the new state.
  if (controlId != -1) {
    PlayPartSound();
    Notify(kDialogCommand, 0);
  }
  return 1;
}

i32 CButton::HandleMnemonic(u32 key) {
  if (controlState & (kControlHidden | kControlDisabled)) return 0;
  // Enter is the default push button's alone: the check box's kind shares its bit.
  const bool accepted = (mnemonic >= 0 && key == u32(mnemonic)) || (key == 13 && Kind() == kButtonDefaultPush);
  if (!accepted) return 0;
  // A repeated key down is still reported as handled, but does not play the sound again.
  if (!(controlState & kButtonPressed)) {
    SetBits(kButtonPressed, 1);
    PlayPartSound();
    // Focus without capture: GetCursor then leaves the pressed bit alone when the mouse moves.
    if (parent != nullptr) GetParent()->SetFocusedChild(this, 0);
  }
  return 1;
}

i32 CButton::OnKeyDown(u32 key, u32) { return HandleMnemonic(key); }

i32 CButton::OnKeyUp(u32, u32 keyState) {
  // The middle of the button stands in for the pointer in the hit test. A button disabled since
  // the key went down fails that test and is not clicked.
  return OnLButtonUp((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2, keyState);
}

const CWideString& CButton::GetTextChars() {
  return captionElement ? captionElement->caption : caption;
}

i32 CButton::SetText(const CWideString& text) {
  if (Kind() != kButtonGroupFrame) mnemonic = FindMnemonicChar(text);
  if (captionElement) return captionElement->SetText(text);
  return CTextControl::SetText(text);
}

i32 CButton::Enable(i32 enable) {
  // Enabling as well as disabling ends a press under way, without a click or a message.
  ReleaseCapture();
  controlState &= ~u32(kButtonPressed);
  if (captionElement) {
    captionElement->controlState &= ~u32(kButtonPressed);
    captionElement->Enable(enable);
  }
  return CControl::Enable(enable);
}

i32 CButton::Close() {
  captionElement.Release();
  controlState &= ~u32(kControlOpen);
  CloseAttachedText();
  ReleaseCapture();
  // The capture is given back while the parent still lists the button. Removal comes last because
  // the dialog's list holds a reference, and no member is used after it.
  if (parent != nullptr) parent->RemoveChild(this);
  return 1;
}

// The id travels unsigned, so -1 arrives as 0xFFFFFFFF.
i32 CButton::Notify(u32 message, u32 lParam) { return SendToTopLevel(message, u32(controlId), lParam); }
