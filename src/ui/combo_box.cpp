/*
 * Builds a combo box out of an edit, a button and a list, and makes the three behave as one dialog
 * item. Create cuts the rectangle into part rectangles, makes the parts on the dialog and takes
 * them out of its item list again. From then on input reaches them through the combo box, by hit
 * testing or through focusedPart, and they report back to it through their owner pointers. A list
 * choice goes through OnListNotify, which fills the edit before the top-level dialog is told.
 * Whether a drop-down list is open is held in the list's own hidden bit.
 */
#include "ui/combo_box.h"

#include "ui/dialog.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/ui_font.h"

namespace {

constexpr u32 kComboWsVisible = 0x10000000, kComboWsDisabled = 0x08000000, kComboWsBorder = 0x00800000;
constexpr u32 kComboWsPopup = 0x80000000;
constexpr u32 kComboStyleNoIntegralHeight = 0x400, kComboStyleNoBars = 0x30;
constexpr u32 kEditStyleReadOnly = 0x800;
constexpr i32 kComboListSkinEntry = 4, kComboButtonSkinEntry = 5;
constexpr i32 kComboControlSkin = 2;
constexpr u32 kComboEnterCharacter = 13;

i32 ComboLineHeight(const CSkin* skin) {
  const CUIFont* font = skin != nullptr ? skin->GetPartFont(0) : nullptr;
  return font != nullptr ? font->lineHeight : 0;
}

// A row of a skin: one line of its part 0 font with the frame of the combo skin around it.
i32 ComboRowHeight(const CSkin* fontSkin, const CSkin* comboSkin) {
  // The fixed height is subtracted, so a negative one enlarges the row: a line height of 14 and a
  // fixedHeight of -6 give 20. Without a font the line counts as 0.
  return ComboLineHeight(fontSkin) - (comboSkin != nullptr ? comboSkin->fixedHeight : 0);
}

// Parts are made on the dialog, which lists them, and taken out again at the place they were
// made for: only the combo box holds, lists and draws them.
void TakeComboPartFromDialog(CDialog* dialog, CUIElement* part) {
  // Without a dialog there is no list to leave and no slide to follow.
  if (dialog == nullptr) return;
  dialog->RemoveChild(part);
  i32 dx = 0, dy = 0;
  // The offset is asked for only while the dialog is in the middle of a slide; otherwise dx and dy
  // stay 0 and the part is not moved.
  if ((dialog->style & kStyleMaySlide) && (dialog->dialogState & kDialogSliding)) dialog->ChildOffset(&dx, &dy);
  if (dx != 0 || dy != 0) part->Move(dx, dy);
}

template <typename Part>
CRefPtr<Part> NewComboPart(CComboBox* box, CDialog* dialog) {
  CRefPtr<Part> part;
  part.Attach(new Part(box));
  // Without a dialog nobody would adopt the second reference, and the part would never be freed.
  if (dialog != nullptr) part->AddRef();  // the dialog's list adopts one reference
  return part;
}

}  // namespace

// Create hands the part the dialog as its parent, but GetParent answers the combo box, so a walk
// up from the part passes through the combo box first.
CUIElement* CComboEdit::GetParent() { return owner; }
i32 CComboEdit::SendToParent(u32 message, u32 parameter) {
  return owner != nullptr ? owner->OnEditNotify(message, parameter) : 0;
}

CUIElement* CComboButton::GetParent() { return owner; }
i32 CComboButton::Notify(u32 message, u32) { return owner != nullptr ? owner->OnButton(message) : 0; }

CUIElement* CComboListBox::GetParent() { return owner; }

i32 CComboListBox::OnLButtonDown(i32 x, i32 y, u32 keyState) {
  // Set before the base class handles the press, so that a Notify raised from inside it already
  // counts as the mouse's.
  controlState |= kListKeepsFocus;
  return CListBox::OnLButtonDown(x, y, keyState);
}

i32 CComboListBox::OnKeyDown(u32 key, u32 modifiers) {
  // The character sits in the second byte of the key: 0x0D00 gives 13. The point (-1, -1) stands
  // for a press outside the parts; when it hits none, the combo box drops its focus and closes the
  // list.
  if (((key >> 8) & 0xFF) == kComboEnterCharacter) {
    if (owner != nullptr) owner->OnLButtonDown(-1, -1, 0);
    return 1;
  }
  controlState &= ~u32(kListKeepsFocus);
  return CListBox::OnKeyDown(key, modifiers);
}

i32 CComboListBox::Notify(u32 code, u32 row) {
  if (owner == nullptr) return 0;
  // The sign carries the source and no row is lost to it: row 3 goes out as 3 for the mouse and as
  // -4 for the keyboard, row 0 as 0 and -1. OnListNotify undoes this.
  return owner->OnListNotify(code, (controlState & kListKeepsFocus) ? i32(row) : -1 - i32(row));
}

// The parts are reference counted and may outlive the combo box. Their owner pointers hold no
// reference, so they are cleared here, and the parts' callbacks test them for null.
CComboBox::~CComboBox() {
  if (edit) edit->owner = nullptr;
  if (list) list->owner = nullptr;
  if (button) button->owner = nullptr;
}

i32 CComboBox::Create(u32 windowStyle, const UIRect& r, CDialog* newParent, i32 id, CSkin* comboSkin) {
  if (comboSkin == nullptr) comboSkin = GetSkin(kDefaultComboSkin);
  parent = newParent;
  controlId = id;
  UIRect whole = ToPixels(r, newParent, StyleSignToCreateFlag(windowStyle));
  const bool markup = (windowStyle & kComboStyleNoIntegralHeight) != 0;
  // The popup bit is the one StyleSignToCreateFlag turns into kCreatePixels. The part rectangles
  // are cut from whole, which is already in pixels and must not be scaled again.
  const u32 partStyle = kComboWsVisible | kComboWsPopup | (windowStyle & kComboWsDisabled) | (markup ? kComboWsBorder : 0u);
  CSkin* listSkin = GetCompanionSkin(comboSkin, kComboListSkinEntry);
  if (listSkin == nullptr) listSkin = GetSkin(kDefaultListBoxSkin);
  CSkin* buttonSkin = GetCompanionSkin(comboSkin, kComboButtonSkinEntry);
  if (buttonSkin == nullptr) buttonSkin = GetSkin(kDefaultComboButtonSkin);
  const i32 listRowHeight = ComboRowHeight(GetCompanionSkin(listSkin, kCompanionRows), comboSkin);
  // With whole from 100 to 200 and a row height of 20, the row takes 100 to 120 and the list 120
  // to 200. The list is made only if those 80 pixels hold at least one of its rows.
  const UIRect row{whole.left, whole.top, whole.right, whole.top + ComboRowHeight(comboSkin, comboSkin)};
  UIRect editRect = row;
  UIRect listRect{whole.left, row.bottom, whole.right, whole.bottom};
  const bool listFits = listRect.Height() >= listRowHeight;
  const u32 listStyle = partStyle | (windowStyle & kComboStyleNoBars);
  u32 kind = 0;
  u32 editStyle = partStyle;
  // The kind is set together with the list, so a combo box without a list keeps kind 0 and
  // IsDropDown is false for it.
  auto makeList = [&](u32 style, u32 newKind) {
    list = NewComboPart<CComboListBox>(this, newParent);
    list->Create(style, listRect, newParent, 0, listSkin);
    list->controlState &= ~u32(kListKeepsFocus);
    TakeComboPartFromDialog(newParent, list.Get());
    kind = newKind;
  };
  switch (windowStyle & 3) {
    case 1:
      if (listFits) makeList(listStyle, kComboSimple);
      break;
    case 2:
    case 3: {
      // The button is a square as high as the row, at its right end: a row 20 high ending at 300
      // gives the button 280 to 300, and the edit stops at 280.
      const i32 side = row.Height();
      const UIRect buttonRect{row.right - side, row.top, row.right, row.bottom};
      button = NewComboPart<CComboButton>(this, newParent);
      button->CreateSimple(CWideString(), partStyle, buttonRect, newParent, 0, buttonSkin);
      TakeComboPartFromDialog(newParent, button.Get());
      editRect.right = buttonRect.left;
      if ((windowStyle & 3) == 3) editStyle |= kEditStyleReadOnly;
      if (!listFits) break;
      UIRect bounds = newParent != nullptr ? newParent->rect : UIRect{0, 0, UIScreenWidth(), UIScreenHeight()};
      // The part rectangles do not contain the slide offset yet, as it is added when a part leaves
      // the dialog. It is taken out of the bounds so that both are compared in the same place.
      if (newParent != nullptr && (newParent->dialogState & kDialogSliding)) {
        i32 dx = 0, dy = 0;
        newParent->ChildOffset(&dx, &dy);
        bounds.left -= dx, bounds.right -= dx, bounds.top -= dy, bounds.bottom -= dy;
      }
      const CSkinPart* zero = comboSkin != nullptr ? comboSkin->GetPart(0) : nullptr;
      const i32 topBorder = zero != nullptr ? SkinPartInsets(*zero).top : 0;
      // No room below: the list ends a line above the row's bottom, unless it would leave the
      // dialog's top as well.
      if (listRect.bottom > bounds.bottom && editRect.top + topBorder - listRect.Height() >= bounds.top) {
        // With the row at 100 to 120, a list 80 high and a line height of 14, the shift is 94 and
        // the list moves from 120..200 to 26..106. The whole rectangle then has to be 26 to 120 to
        // cover it.
        const i32 shift = listRect.Height() + ComboLineHeight(comboSkin);
        listRect.top -= shift, listRect.bottom -= shift;
        whole = {whole.left, listRect.top, whole.right, editRect.bottom};
      }
      // Without the visible bit the list starts closed; OnButton opens it by flipping the hidden
      // bit.
      makeList(listStyle & ~kComboWsVisible, (windowStyle & 3) == 2 ? kComboDropDown : kComboDropDownList);
      break;
    }
    default:
      break;
  }
  // The edit comes last because the button narrows its rectangle and the kind may make it
  // read-only.
  edit = NewComboPart<CComboEdit>(this, newParent);
  edit->Create(editStyle, editRect, newParent, 0, comboSkin);
  TakeComboPartFromDialog(newParent, edit.Get());
  // The disabled bit is left out of the combo box's own state. The parts received it through
  // partStyle, and EditDisabled reads it from the edit.
  const u32 own = (StyleToControlState(windowStyle) & ~u32(kControlDisabled)) | kind | (markup ? kComboMarkup : 0u);
  return CControl::Create(own, whole, GetSkin(kComboControlSkin), newParent, id, kCreatePixels);
}

// The indices have no gap: without a button the list moves up to index 1.
CUIElement* CComboBox::GetChild(i32 index) {
  if (index == 0) return edit.Get();
  if (index == 1) return button ? static_cast<CUIElement*>(button.Get()) : list.Get();
  if (index == 2 && button) return list.Get();
  return nullptr;
}

i32 CComboBox::HitTest(i32 x, i32 y) { return EditDisabled() ? 0 : CControl::HitTest(x, y); }

CUIElement* CComboBox::ChildFromPoint(i32 x, i32 y) {
  if (controlState & kControlHidden) return nullptr;
  CUIElement* parts[3] = {button.Get(), edit.Get(), list.Get()};
  for (CUIElement* part : parts) {
    if (part == nullptr) continue;
    if (CUIElement* hit = part->ChildFromPoint(x, y)) return hit;
  }
  return nullptr;
}

i32 CComboBox::GetCursor(i32 x, i32 y, u32 keyState) {
  // The local reference keeps the part alive during the call, since its handler may change the
  // focus and so release focusedPart. The handlers below do the same.
  CRefPtr<CUIElement> part = focusedPart;
  return part ? part->GetCursor(x, y, keyState) : -1;
}

i32 CComboBox::OnMouseWheel(i32 x, i32 y, i32 delta, u32 keyState) {
  CRefPtr<CUIElement> part = focusedPart;
  return part ? part->OnMouseWheel(x, y, delta, keyState) : 0;
}

i32 CComboBox::OnLButtonDown(i32 x, i32 y, u32 keyState) {
  CUIElement* hit = ChildFromPoint(x, y);
  const bool onButton = button && hit == button.Get();
  // The hit may also be a child of the list, so its parent is compared too.
  const bool onList = list && hit != nullptr && (hit == list.Get() || hit->GetParent() == list.Get());
  // The edit's own click closes an open list (as it opens one): closing here already would
  // let that click open it again.
  const bool onEdit = edit && hit == edit.Get() && IsListOpen();
  if (onButton || onList || onEdit) {
    CRefPtr<CUIElement> part(hit);
    return part->OnLButtonDown(x, y, keyState);
  }
  // OnFocus must run before the release: it tells the focused part of the loss and hides a dropped
  // list. The capture bit is then cleared by hand, because SetFocusedChild with a null part would
  // set it.
  OnFocus(0);
  focusedPart.Release();
  controlState &= ~u32(kComboCapture);
  if (parent != nullptr) parent->SetFocusedChild(nullptr, 0);
  return 0;
}

i32 CComboBox::OnLButtonUp(i32 x, i32 y, u32 keyState) {
  CRefPtr<CUIElement> part = focusedPart;
  return part ? part->OnLButtonUp(x, y, keyState) : 0;
}

i32 CComboBox::OnLButtonClick(i32 x, i32 y, u32 keyState) {
  CRefPtr<CUIElement> part = focusedPart;
  return part ? part->OnLButtonClick(x, y, keyState) : 0;
}

i32 CComboBox::OnKeyDown(u32 key, u32 keyState) {
  CRefPtr<CUIElement> part = focusedPart;
  return part ? part->OnKeyDown(key, keyState) : 0;
}

i32 CComboBox::OnKeyUp(u32 key, u32 keyState) {
  CRefPtr<CUIElement> part = focusedPart;
  return part ? part->OnKeyUp(key, keyState) : 0;
}

void CComboBox::HideList() {
  // The list of the simple kind stays visible when the focus goes.
  if (!IsDropDown() || !IsListOpen()) return;
  list->controlState |= kControlHidden;
  list->Repaint();
}

i32 CComboBox::OnFocus(i32 gained) {
  if (EditDisabled()) return 0;
  if (CRefPtr<CUIElement> part = focusedPart) part->OnFocus(gained);
  if (!gained) HideList();
  return 1;
}

CUIElement* CComboBox::GetFocusedChild(i32* capture) {
  if (capture != nullptr) *capture = (controlState & kComboCapture) ? 1 : 0;
  return focusedPart.Get();
}

void CComboBox::SetFocusedChild(CUIElement* part, i32 capture) {
  auto setCapture = [this](i32 on) {
    if (on) controlState |= kComboCapture;
    else controlState &= ~u32(kComboCapture);
  };
  // A part that already has the focus gets no focus calls; just the capture is updated, here and
  // in the dialog.
  if (part != nullptr && part == focusedPart.Get()) {
    setCapture(capture);
    if (parent != nullptr) parent->SetFocusedChild(this, capture);
    return;
  }
  if (CRefPtr<CUIElement> old = focusedPart) old->OnFocus(0);
  if (part == nullptr) {
    // The combo box keeps the dialog's capture, so that it sees the next press wherever it is.
    focusedPart.Release();
    setCapture(1);
    if (parent != nullptr) parent->SetFocusedChild(this, 1);
    return;
  }
  // The new part is stored, and the dialog told, before the part hears of its focus, so its
  // handler finds the new state in place.
  focusedPart.Reset(part);
  setCapture(capture);
  if (parent != nullptr) parent->SetFocusedChild(this, capture);
  part->OnFocus(1);
}

const CWideString& CComboBox::GetTextChars() { return edit ? edit->GetTextChars() : CControl::GetTextChars(); }

i32 CComboBox::SetText(const CWideString& text) { return edit ? edit->SetText(text) : 0; }

i32 CComboBox::Enable(i32 enable) {
  if (!enable) HideList();
  const i32 previous = edit ? edit->Enable(enable) : 0;
  if (button) button->Enable(enable);
  if (list) list->Enable(enable);
  return previous;
}

void CComboBox::ShowRowInEdit(i32 row) {
  CWideString text;
  // When the list has no text for the row, the edit keeps what it shows.
  if (list && edit && list->GetText(row, &text) >= 0) edit->SetText(text);
}

void CComboBox::SetActive(i32 active) {
  locked = active == 0;
  if (locked) HideList();
}

i32 CComboBox::OnButton(u32 code) {
  if (code != kDialogCommand || !IsDropDown() || !list || EditDisabled() || locked) return 1;
  list->controlState ^= kControlHidden;
  list->Repaint();
  if (!IsListOpen()) return 1;
  // With the capture the combo box sees the next press wherever it lands, and closes the list
  // for one outside it even where the dialog itself would take that press.
  SetFocusedChild(list.Get(), 1);
  const bool multiple = list->Mode() == kListMultiple || list->Mode() == kListExtended;
  // Opening a list with nothing selected picks row 0 and shows it in the edit. A multiple or
  // extended list gets row 0 on every opening, whatever its selection.
  if (list->GetCount() > 0 && (multiple || list->GetCurSel() < 0)) SetCurSel(0);
  return 1;
}

i32 CComboBox::OnEditNotify(u32 code, u32) {
  // 0x210 is the click message, so a click into the edit works like the button. Other codes go out
  // twice: under their own number and as kComboChanged.
  if (code == 0x210) return OnButton(kDialogCommand);
  SendToTopLevel(code, u32(controlId), 0);
  SendToTopLevel(kComboChanged, u32(controlId), 0);
  return 1;
}

i32 CComboBox::OnListNotify(u32 code, i32 argument) {
  if (code != kListMessageChosen) return 1;
  // The edit is filled first, so that the receiver of the message reads the new text. The argument
  // -4 decodes to row 3. A mouse choice also ends the focus, which closes a dropped list, while
  // keyboard moves leave it open.
  ShowRowInEdit(argument >= 0 ? argument : -1 - argument);
  if (argument >= 0) OnFocus(0);
  SendToTopLevel(kComboChanged, u32(controlId), u32(argument));
  return 1;
}

i32 CComboBox::SetCurSel(i32 index) {
  if (!list) return -1;
  const i32 result = list->SetCurSel(index);
  // A negative index, or one the list did not accept, leaves the edit's text as it was.
  if (index >= 0 && result == index) ShowRowInEdit(index);
  return result;
}
