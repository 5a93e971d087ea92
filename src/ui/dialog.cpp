/*
 * Builds a dialog from code or from a template, puts it on the window stack and passes input to a
 * child or to the procedure. Creation converts the rectangle to pixels, sets the open and hidden
 * bits, then shows the dialog if its style asks for it. Run comes after creation: it installs the
 * procedure and pushes the window. A procedure's answer of 0 means unhandled, and may cost the
 * focused child its focus. EndDialog works in one call, or in two stages when the dialog must
 * slide out first. The paths share the style word, dialogState and focusedChild with the slide
 * code.
 */
#include <cstdio>
// Dialogs: creation, running and ending, the child list and the routing of mouse events to
// the child under the pointer or to the procedure.
#include "ui/dialog.h"

#include <cstdlib>

#include "core/trace_log.h"
#include "ui/combo_box.h"
#include "ui/control.h"
#include "ui/display_item.h"
#include "ui/ime_support.h"
#include "ui/input_system.h"
#include "ui/resource_table.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/ui_game.h"
#include "ui/ui_manager.h"

namespace {

// What a mouse message does to the control under it: press, release, or a full click.
enum : i32 { kRoutePress, kRouteRelease, kRouteClick };

// Characters compare as the C locale folds them: A to Z only, whatever the code page.
u32 FoldCharacter(u32 c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// Children are elements; only controls carry a state word and take mnemonics.
u32 ControlStateOf(CUIElement* element) {
  // The cast yields null both for a null element and for one that is no control, so either reads
  // as a state without bits.
  const CControl* control = dynamic_cast<CControl*>(element);
  return control != nullptr ? control->controlState : 0;
}

i32 HandleMnemonicOf(CUIElement* element, u32 character) {
  CControl* control = dynamic_cast<CControl*>(element);
  return control != nullptr ? control->HandleMnemonic(character) : 0;
}

}  // namespace

// The mask on x matters for negative coordinates: (-1, 2) packs to 0x2FFFF, while an unmasked -1
// would set every bit of the y half too.
u32 PackPoint(i32 x, i32 y) { return (u32(x) & 0xFFFF) | (u32(y) << 16); }

void EndAndRelease(CRefPtr<CDialog>& slot) {
  // This second reference keeps the dialog alive through EndDialog after the slot has given up its
  // own.
  CRefPtr<CDialog> dialog = slot;
  slot.Release();
  if (dialog) dialog->EndDialog(-1);
}

// The frame is taken off in template units, before scaling, and the skin's insets are added in
// pixels, after it. With a border, a scale of 1.5 and left and right insets of 3, left 10 and
// right 110 become 11 and 109, then 16 and 163 (the cast drops the fraction), then 13 and 166.
// Full-screen and framed dialogs get no insets.
UIRect ConvertDialogRect(const UIRect& rect, const CSkin* skin, u32 style) {
  UIRect r = rect;
  auto scale = [&r] {
    r.left = i32(float(r.left) * UIScaleX);
    r.right = i32(float(r.right) * UIScaleX);
    r.top = i32(float(r.top) * UIScaleY);
    r.bottom = i32(float(r.bottom) * UIScaleY);
  };
  if (style & kStyleFullScreen) {
    r = {0, 0, UIScreenWidth(), UIScreenHeight()};
  } else if (style & kStyleThickFrame) {
    r.left += kSystemFrameSize, r.right -= kSystemFrameSize;
    r.top += kSystemFrameSize, r.bottom -= kSystemFrameSize;
    if (!(style & kStyleAbsAlign)) scale();
  } else if (style & kStyleDialogFrame) {
    if (!(style & kStyleAbsAlign)) scale();
  } else {
    if (style & kStyleBorder) {
      r.left += kSystemBorderSize, r.right -= kSystemBorderSize;
      r.top += kSystemBorderSize, r.bottom -= kSystemBorderSize;
    }
    if (!(style & kStyleAbsAlign)) scale();
    if (const CSkinPart* zero = skin != nullptr ? skin->GetPart(0) : nullptr) {
      const UIRect insets = SkinPartInsets(*zero);
      r.left -= insets.left, r.top -= insets.top;
      r.right += insets.right, r.bottom += insets.bottom;
    }
  }
  // Centring keeps the size worked out above and drops the position.
  if (style & (kStyleCenter | kStyleControl)) r = CUIManager::CenterRectOnScreen(r.Width(), r.Height());
  return r;
}

CDialog::CDialog() = default;

CDialog::~CDialog() {
  // The support is detached while the child list is still intact, because its two windows are
  // among the children.
  DetachImeSupport();
  imeSupport.Release();
  children.RemoveAll();
  focusedChild.Release();
}

i32 CDialog::Create(u32 newStyle, const UIRect& rect, CSkin* newSkin) {
  // A nonzero style is the mark of a created dialog, which Run also tests; a dialog that has it,
  // or already has children, cannot be created again.
  if (style != 0 || children.GetSize() > 0) return 0;
  if (newSkin == nullptr) newSkin = GetSkin(0);
  if (!CUIElement::Create(ConvertDialogRect(rect, newSkin, newStyle), newSkin)) return 0;
  style = newStyle;
  const u32* table = nullptr;
  // Sliding needs both the style bit and a slide table in the skin. The bit must be set before
  // ShowAtCreation, which reads it to choose between placing the dialog for a slide and showing it
  // in place.
  if ((style & kStyleMaySlide) && GetSlideTable(&table) >= 0) dialogState |= kDialogSliding;
  dialogState |= kDialogOpen | kDialogHidden;
  ShowAtCreation(-1);
  return 1;
}

CImeSupport* CDialog::GetImeSupport() {
  // If no support can be made the pointer stays null, so the next call tries again.
  if (imeSupport.Get() == nullptr) imeSupport.Attach(CImeSupport::Create(this));
  return imeSupport.Get();
}

void CDialog::DetachImeSupport() {
  // The pointer is kept, and both EndDialog and the destructor come here, so Detach can be called
  // more than once on the same object.
  if (imeSupport.Get() != nullptr) imeSupport->Detach();
}

void CDialog::ShowAtCreation(i32 slideEdge) {
  if (!(style & kStyleShown)) return;
  // Show does nothing when this bit already agrees with the request, so the bit is cleared first
  // to make the call below count as a change. SetPosition must run while the dialog is still
  // marked hidden: that is what moves it to the start of its slide.
  style &= ~kStyleShown;
  if (dialogState & kDialogSliding) SetPosition(rect.left, rect.top, slideEdge);
  Show(1);
}

u32 CDialog::LoadFromResource(const char* name, CSkin* newSkin) {
  const CResourceEntry* entry = FindResource(kResourceTypeDialog, name);
  if (entry == nullptr) {
    WriteTraceLog("dialog template %s not found\n", name != nullptr ? name : "(null)");
    return 0;
  }
  // The result is the open bit itself, 0x8000, so callers should test it against zero and not
  // against 1. The template's identity is recorded on success alone.
  const u32 open = LoadFromTemplate(entry->data, entry->size, newSkin);
  if (open != 0) {
    templateName = entry->numbered ? "" : entry->name;
    templateNumber = entry->numbered ? i32(entry->id) : -1;
  }
  return open;
}

bool CDialog::IsFromTemplate(const char* name) const {
  if (name == nullptr || *name == 0) return false;
  // A dialog from a numbered template is matched by number alone, whatever templateName holds.
  if (templateNumber < 0) return templateName.Length() > 0 && CompareNarrowKey(templateName.Text(), name);
  const char* digits = name[0] == '#' ? name + 1 : name;
  char* end = nullptr;
  // Base 0 lets strtoul read the prefix: "165" and "0xA5" both give 165, but "010" gives 8. Text
  // without digits, or with anything after them as in "165x", does not match.
  const unsigned long number = std::strtoul(digits, &end, 0);
  return end != digits && *end == 0 && number == static_cast<unsigned long>(templateNumber);
}

u32 CDialog::LoadFromTemplate(const u8* data, u32 size, CSkin* newSkin) {
  if (style != 0 || children.GetSize() > 0) return 0;
  if (newSkin == nullptr) newSkin = GetSkin(0);
  DialogTemplate read;
  const TemplateResult result = ReadDialogTemplate(data, size, &read);
  if (result == TemplateResult::Truncated || result == TemplateResult::MenuOrClass) {
    WriteTraceLog("dialog template refused (%u)\n", u32(result));
    return 0;
  }
  style = read.style;
  if (!CUIElement::Create(ConvertDialogRect(read.rect, newSkin, style), newSkin)) {
    // Clearing the style again leaves the dialog uncreated, so another load may be tried and Run
    // answers 2.
    style = 0;
    return 0;
  }
  title = read.title;
  // The classic form makes its items as it reads them, so those before a failing item stay.
  if (result == TemplateResult::UnknownClass && read.extended) read.items.clear();
  // The factory's answer is ignored: an item it makes nothing for does not stop the load.
  for (const DialogTemplateItem& item : read.items) CreateControl(item);
  if (result == TemplateResult::UnknownClass) {
    WriteTraceLog("dialog template: an item's class is unknown\n");
    style = 0;
    return 0;
  }
  const u32* table = nullptr;
  // The sliding bit waits until the items exist. AddChild shifts children of a sliding dialog by
  // their distance from shownPosition, which is still 0 here, so with the bit set early a dialog
  // at left 200 would push its items 200 pixels to the right.
  if ((style & kStyleMaySlide) && GetSlideTable(&table) >= 0) dialogState |= kDialogSliding;
  dialogState |= kDialogOpen | kDialogHidden;
  ShowAtCreation(read.slideEdge);
  return dialogState & kDialogOpen;
}

// The procedure is installed before the create message, so it can refuse the run; a refusal
// returns before any focus, stack entry or game view is touched, though a modal run has closed the
// chat window by then.
i32 CDialog::Run(DialogProc newProcedure, u32 userParameter, i32 modal, i32 opaque) {
  if (style == 0) return 2;
  procedure = newProcedure != nullptr ? newProcedure : &CDialog::DefaultProc;
  if (modal) uiGame->CloseChatWindow();
  if (SendMessage(kDialogCreate, 0, userParameter) == 0) return 2;
  if (modal) {
    // The modal bit outlasts this call: SetFocusedChild reads it to keep the focus exclusive
    // whichever child is chosen.
    dialogState |= kDialogModal | kDialogOwnFocus;
    CUIManager::SetFocus(this, 1);
  }
  if (opaque) dialogState |= kDialogOpaque;
  // This reference stands for the entry on the window stack, so the dialog can outlive its
  // creator's pointer.
  AddRef();
  CUIManager::PushWindow(this);
  Repaint();
  if (opaque && uiGame->GameMode() < 4) {
    // The argument is 1 only when the dialog is visible and at rest; one that is hidden or still
    // sliding in passes 0.
    uiGame->HideGameViews((dialogState & (kDialogHidden | kDialogAnimationMask)) == 0 ? 1 : 0);
  }
  style |= kStyleRunning;
  // A dialog that does not slide is settled at once and is told so here; a sliding one gets the
  // message from FinishAnimation.
  if (!(dialogState & kDialogSliding) && (dialogState & kDialogOpen)) SendMessage(kDialogShown, resultWord, 0);
  return 1;
}

// Returns 1 when the dialog has ended in this call, and 0 both when it was not open and when the
// end has been put off until a slide finishes.
i32 CDialog::EndDialog(i32 result) {
  DetachImeSupport();
  if (!(dialogState & kDialogOpen)) return 0;
  // A shown sliding dialog slides out first; the end of the slide ends it with this result.
  if ((dialogState & kDialogSliding) && !(dialogState & kDialogHidden)) {
    // Show must run while the sliding bit is set, or it would hide the dialog without a slide.
    // Clearing the bit afterwards tells EndHide to end the dialog instead of leaving it hidden. A
    // second EndDialog during the slide finds the bit clear and ends at once with its own result.
    Show(0);
    dialogState &= ~u32(kDialogSliding);
    resultWord = u32(result);
    return 0;
  }
  // The open bit goes first, so an EndDialog call made from the focus change or from the destroy
  // message returns 0 and the procedure is not told twice.
  dialogState &= ~kDialogOpen;
  resultVariable = nullptr;
  SetFocusedChild(nullptr, 0);
  // Leaving the window stack may drop the last other reference, and members are still used below.
  CRefPtr<CDialog> held(this);
  CUIManager::RemoveWindow(this);
  // The controls' tooltips are windows of their own: they go with the dialog.
  for (const CRefPtr<CUIElement>& child : children) {
    if (CControl* control = dynamic_cast<CControl*>(child.Get())) control->CloseAttachedText();
  }
  if (procedure != nullptr) SendMessage(kDialogDestroy, 0, u32(result));
  if (dialogState & kDialogOpaque) uiGame->HideGameViews(0);
  return 1;
}

// Answering 1 accepts the create message and marks mouse and key messages as handled, so clicks on
// the background leave the focus alone. A procedure that replaces this one must pass kDialogTimer
// on, or step the slide itself, for the dialog to move.
i32 CDialog::DefaultProc(CDialog* dialog, u32 message, u32, u32) {
  if (message == kDialogTimer && dialog != nullptr) dialog->StepSlide(nullptr, 0, 0, 0);
  return 1;
}

i32 CDialog::SendMessage(u32 message, u32 wParam, u32 lParam) {
  // Without a procedure the answer is 0, which callers read as unhandled.
  return procedure != nullptr ? procedure(this, message, wParam, lParam) : 0;
}

i32 CDialog::OnRemove() {
  // No destroy message is sent from here, and a later EndDialog sees a dialog that is not open.
  dialogState &= ~kDialogOpen;
  return 1;
}

CUIElement* CDialog::GetChild(i32 index) {
  return index >= 0 && index < children.GetSize() ? children[index].Get() : nullptr;
}

i32 CDialog::AddChild(CUIElement* child) {
  if (child == nullptr) return 0;
  if ((style & kStyleMaySlide) && (dialogState & kDialogSliding)) {
    i32 dx = 0, dy = 0;
    // With a shown position of 100 and the dialog standing at -50, a child laid out for the shown
    // place is moved by -150 to match.
    ChildOffset(&dx, &dy);
    if (dx != 0 || dy != 0) child->Move(dx, dy);
  }
  for (const CRefPtr<CUIElement>& held : children) {
    if (held.Get() == child) return 0;
  }
  CRefPtr<CUIElement> taken;
  taken.Attach(child);
  children.Add(taken);
  return 1;
}

i32 CDialog::RemoveChild(CUIElement* child) {
  if (child != nullptr && (style & kStyleMaySlide) && (dialogState & kDialogSliding)) {
    i32 dx = 0, dy = 0;
    ChildOffset(&dx, &dy);
    if (dx != 0 || dy != 0) child->Move(-dx, -dy);
  }
  for (i32 i = children.GetSize() - 1; i >= 0; --i) {
    if (children[i].Get() != child) continue;
    // Keeps the child alive until the focus comparison is done. A focused child is dropped without
    // an OnFocus call.
    CRefPtr<CUIElement> held(child);
    children.RemoveAt(i);
    if (focusedChild.Get() == child) focusedChild.Release();
    break;
  }
  return 1;
}

i32 CDialog::MoveChildToFront(CUIElement* child) {
  for (i32 i = 0; i < children.GetSize(); ++i) {
    if (children[i].Get() != child) continue;
    // Holds the child between its removal and its return at index 0, when the list has no
    // reference to it.
    CRefPtr<CUIElement> held(child);
    children.RemoveAt(i);
    children.InsertAt(0, held);
    return 1;
  }
  return 0;
}

CUIElement* CDialog::FindGroupStart(CUIElement* child, i32* index) {
  *index = 0;
  // Finds the child from the end, then walks back to a group bit: with bits on children 1 and 4,
  // child 3 gives 1 and child 5 gives 4. A child not in the list leaves the index at -1, skips the
  // walk and yields child 0; an empty list yields null.
  i32 at = children.GetSize() - 1;
  while (at >= 0 && children[at].Get() != child) --at;
  for (; at >= 0; --at) {
    if (ControlStateOf(children[at].Get()) & kControlGroupStart) {
      *index = at;
      return children[at].Get();
    }
  }
  return children.GetSize() > 0 ? children[0].Get() : nullptr;
}

CUIElement* CDialog::GetItem(i32 id) {
  // When two children answer to the same id, the earlier in the list wins.
  for (const CRefPtr<CUIElement>& child : children) {
    if (CUIElement* found = child->FindItem(id)) return found;
  }
  return nullptr;
}

i32 CDialog::HitTest(i32 x, i32 y) {
  if (dialogState & kDialogMouseTransparent) return 0;
  return CUIElement::HitTest(x, y);
}

namespace {

// An open drop-down list lies over the dialog's later items, which would otherwise cover it and
// take the clicks meant for its rows: its combo box is drawn after them and asked first.
bool IsOpenDropDown(CUIElement* child) {
  auto* combo = dynamic_cast<CComboBox*>(child);
  return combo != nullptr && combo->IsDropDown() && combo->IsListOpen();
}

}  // namespace

void CDialog::Render(u32 renderFlags) {
  if ((state & kElementHidden) || cache.GetSize() == 0) return;
  cache[0]->Replay(*this, renderFlags);
  // ChildFromPoint runs both loops in the opposite order. The two must stay mirror images, so that
  // whatever is drawn last is asked first for the mouse.
  for (const bool raised : {false, true}) {
    for (i32 i = 0; i < children.GetSize(); ++i) {
      CUIElement* child = children[i].Get();
      if (IsOpenDropDown(child) == raised) child->Render(renderFlags & ~kRenderOnTop);
    }
  }
}

CUIElement* CDialog::ChildFromPoint(i32 x, i32 y) {
  for (const bool raised : {true, false}) {
    for (i32 i = children.GetSize() - 1; i >= 0; --i) {
      if (IsOpenDropDown(children[i].Get()) != raised) continue;
      if (CUIElement* found = children[i]->ChildFromPoint(x, y)) return found;
    }
  }
  return nullptr;
}

CUIElement* CDialog::MouseTarget(i32 x, i32 y) {
  // With no target, events go to the procedure, which therefore still hears the mouse during a
  // slide while the children do not.
  if (dialogState & kDialogAnimationMask) return nullptr;
  CUIElement* target = (dialogState & kDialogChildCapture) ? focusedChild.Get() : ChildFromPoint(x, y);
  // A dialog answering itself would route the event back here without end: it takes the event
  // in its own procedure instead.
  return target == this ? nullptr : target;
}

// The operation is a pointer to a virtual method, so the call reaches the child's own override. A
// child's answer is final; the procedure is asked only when there is no target. An unhandled press
// drops the focused child, an unhandled release does so only when the low byte of keyState is
// zero, and a click leaves the focus as it is.
i32 CDialog::RouteButton(i32 (CUIElement::*operation)(i32, i32, u32), u32 message, i32 kind, i32 x, i32 y,
                         u32 keyState) {
  if (CUIElement* target = MouseTarget(x, y)) {
    // The handler may remove its own control from the dialog, so a reference is held across the
    // call.
    CRefPtr<CUIElement> held(target);
    return (target->*operation)(x, y, keyState);
  }
  const i32 handled = SendMessage(message, 0, PackPoint(x, y));
  if (kind == kRoutePress && handled == 0) {
    dialogState |= kDialogOwnFocus;
    SetFocusedChild(nullptr, 0);
  } else if (kind == kRouteRelease && handled == 0 && (keyState & 0xFF) == 0) {
    SetFocusedChild(nullptr, 0);
  }
  return handled != 0 ? 1 : 0;
}

i32 CDialog::GetCursor(i32 x, i32 y, u32 keyState) {
  if (CUIElement* target = MouseTarget(x, y)) return target->GetCursor(x, y, keyState);
  // Mouse-move messages come from this cursor query, and only while no child takes the pointer.
  SendMessage(kDialogMouseMove, 0, PackPoint(x, y));
  return -1;
}

i32 CDialog::OnMouseWheel(i32 x, i32 y, i32 delta, u32 keyState) {
  if (CUIElement* target = MouseTarget(x, y)) return target->OnMouseWheel(x, y, delta, keyState);
  // A negative delta travels as its unsigned pattern, -120 as 0xFFFFFF88, and must be cast back to
  // i32. The procedure's answer is not used.
  SendMessage(0x20A, u32(delta), PackPoint(x, y));
  return 0;
}

// The single clicks use 0x210 to 0x212; the other button messages carry the Windows numbers.
i32 CDialog::OnLButtonDown(i32 x, i32 y, u32 k) { return RouteButton(&CUIElement::OnLButtonDown, 0x201, kRoutePress, x, y, k); }
i32 CDialog::OnLButtonUp(i32 x, i32 y, u32 k) { return RouteButton(&CUIElement::OnLButtonUp, 0x202, kRouteRelease, x, y, k); }
i32 CDialog::OnRButtonDown(i32 x, i32 y, u32 k) { return RouteButton(&CUIElement::OnRButtonDown, 0x204, kRoutePress, x, y, k); }
i32 CDialog::OnRButtonUp(i32 x, i32 y, u32 k) { return RouteButton(&CUIElement::OnRButtonUp, 0x205, kRouteRelease, x, y, k); }
i32 CDialog::OnMButtonDown(i32 x, i32 y, u32 k) { return RouteButton(&CUIElement::OnMButtonDown, 0x207, kRoutePress, x, y, k); }
i32 CDialog::OnMButtonUp(i32 x, i32 y, u32 k) { return RouteButton(&CUIElement::OnMButtonUp, 0x208, kRouteRelease, x, y, k); }
i32 CDialog::OnLButtonClick(i32 x, i32 y, u32 k) { return RouteButton(&CUIElement::OnLButtonClick, 0x210, kRouteClick, x, y, k); }
i32 CDialog::OnLButtonDblClk(i32 x, i32 y, u32 k) { return RouteButton(&CUIElement::OnLButtonDblClk, 0x203, kRouteClick, x, y, k); }
i32 CDialog::OnRButtonClick(i32 x, i32 y, u32 k) { return RouteButton(&CUIElement::OnRButtonClick, 0x211, kRouteClick, x, y, k); }
i32 CDialog::OnRButtonDblClk(i32 x, i32 y, u32 k) { return RouteButton(&CUIElement::OnRButtonDblClk, 0x206, kRouteClick, x, y, k); }
i32 CDialog::OnMButtonClick(i32 x, i32 y, u32 k) { return RouteButton(&CUIElement::OnMButtonClick, 0x212, kRouteClick, x, y, k); }
i32 CDialog::OnMButtonDblClk(i32 x, i32 y, u32 k) { return RouteButton(&CUIElement::OnMButtonDblClk, 0x209, kRouteClick, x, y, k); }

// A focused child's answer is final, even 0; mnemonics are tried when no child has the focus or
// when Alt is held. During an animation the key goes straight to the procedure.
i32 CDialog::OnKeyDown(u32 key, u32 keyState) {
  const bool animating = (dialogState & kDialogAnimationMask) != 0;
  // With Alt held the key is a mnemonic, whatever control has the focus.
  if (!animating && !(key & (kKeyWordAlt | kKeyWordSystemChar)) && focusedChild) {
    CRefPtr<CUIElement> held(focusedChild);
    return held->OnKeyDown(key, keyState);
  }
  // The character sits in bits 8 to 23 of the key word: 0x5300 holds 'S', which is offered to the
  // controls as 's'.
  if (!animating && DispatchMnemonic(FoldCharacter((key >> 8) & 0xFFFF)) != 0) return 1;
  if (SendMessage(kDialogKeyDown, 0, key) != 0) return 1;
  dialogState |= kDialogOwnFocus;
  CUIManager::SetFocus(nullptr, 0);
  return 0;
}

i32 CDialog::OnKeyUp(u32 key, u32 keyState) {
  if (!(dialogState & kDialogAnimationMask) && focusedChild) {
    CRefPtr<CUIElement> held(focusedChild);
    return held->OnKeyUp(key, keyState);
  }
  if (SendMessage(kDialogKeyUp, 0, key) != 0) return 1;
  if ((keyState & 0xFF) == 0) SetFocusedChild(nullptr, 0);
  return 0;
}

i32 CDialog::DispatchMnemonic(u32 character) {
  if (character == 0) return 0;
  for (i32 i = children.GetSize() - 1; i >= 0; --i) {
    // A control that takes the character may be removed while it acts on it, so it is held.
    CRefPtr<CUIElement> child(children[i].Get());
    if (HandleMnemonicOf(child.Get(), character) != 0) return 1;
  }
  return 0;
}

i32 CDialog::OnFocus(i32 gained) {
  if (focusedChild) focusedChild->OnFocus(gained);
  return 1;
}

i32 CDialog::OnTimer(u32 tick) { return SendMessage(kDialogTimer, 0, tick); }

CUIElement* CDialog::GetFocusedChild(i32* capture) {
  // Capture receives the raw bit, 0x400000, and not 1.
  if (capture != nullptr) *capture = i32(dialogState & kDialogChildCapture);
  return focusedChild.Get();
}

// Choosing the same child again changes only the capture, without OnFocus calls. A new child is
// told after the old one has lost the focus and after the dialog has claimed it from the manager.
// Null drops the child, and does nothing when there was none.
void CDialog::SetFocusedChild(CUIElement* child, i32 capture) {
  const i32 modal = (dialogState & kDialogModal) ? 1 : 0;
  if (child != nullptr && child == focusedChild.Get()) {
    if (capture) dialogState |= kDialogChildCapture;
    else dialogState &= ~kDialogChildCapture;
    // A modal dialog passes 1 whatever the caller asked, since 0 would give up its exclusive
    // focus.
    CUIManager::SetFocus(this, modal ? 1 : capture);
    return;
  }
  if (focusedChild) focusedChild->OnFocus(0);
  if (child != nullptr) {
    if (capture) dialogState |= kDialogChildCapture;
    else dialogState &= ~kDialogChildCapture;
    focusedChild.Reset(child);
    CUIManager::SetFocus(this, modal ? 1 : capture);
    child->OnFocus(1);
    return;
  }
  if (!focusedChild) return;
  if (modal) {
    dialogState |= kDialogOwnFocus;
    CUIManager::SetFocus(this, 1);
  } else {
    dialogState &= ~kDialogOwnFocus;
    CUIManager::SetFocus(nullptr, 0);
  }
  // The pointer is cleared last, so GetFocusedChild still names the old child during the calls
  // above.
  focusedChild.Release();
  dialogState &= ~kDialogChildCapture;
}
