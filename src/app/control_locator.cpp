// SPDX-License-Identifier: GPL-3.0-or-later
// Finding a control on the shown interface by its dialog's template and its id.
#include "app/control_locator.h"

#include <cstdarg>
#include <cstring>

#include "ui/combo_box.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/list_box.h"
#include "ui/menu.h"
#include "ui/popup_menu.h"
#include "ui/slider.h"
#include "ui/tab_control.h"
#include "ui/tab_page.h"
#include "ui/ui_manager.h"

namespace {

// Pages of pages are not deeper than this.
constexpr i32 kMaxDialogNesting = 8;

// Shown and still: kDialogSliding only says the dialog is of a kind that slides, its animation
// counter that it is moving now.
bool DialogStands(CDialog* dialog) {
  return dialog->IsOpen() && !(dialog->dialogState & kDialogHidden) && dialog->GetAnimationCounter() == 0;
}

// The topmost standing dialog of the template in element's tree.
CDialog* FindStandingDialog(CUIElement* element, const char* name, i32 depth) {
  if (element == nullptr || depth > kMaxDialogNesting) return nullptr;
  CDialog* dialog = element->IsDialog() ? static_cast<CDialog*>(element) : nullptr;
  if (dialog == nullptr) return nullptr;
  for (i32 i = dialog->GetChildCount() - 1; i >= 0; --i) {
    CUIElement* child = dialog->GetChild(i);
    if (CDialog* found = FindStandingDialog(child, name, depth + 1)) return found;
    // A tab control holds its pages, of which the current one is shown.
    auto* tabs = dynamic_cast<CTabControl*>(child);
    if (tabs == nullptr) continue;
    const i32 shown = tabs->GetCurSel();
    if (shown < 0 || shown >= tabs->GetTabCount()) continue;
    if (CDialog* found = FindStandingDialog(tabs->GetPage(shown), name, depth + 1)) return found;
  }
  return dialog->IsFromTemplate(name) && DialogStands(dialog) ? dialog : nullptr;
}

void AimAtRectMiddle(const UIRect& r, CControlAim* aim) {
  aim->state = AimState::kReady;
  aim->x = (r.left + r.right) / 2;
  aim->y = (r.top + r.bottom) / 2;
}

CControlAim MissingAim(const char* format, ...) {
  CControlAim aim;
  aim.state = AimState::kMissing;
  va_list args;
  va_start(args, format);
  aim.why.FormatV(format, args);
  va_end(args);
  return aim;
}

CControlAim AimAtListRow(CListBox* list, i32 row) {
  if (row >= list->GetCount()) return MissingAim("its list has %d rows, no row %d", list->GetCount(), row);
  const i32 shown = row - list->GetTopIndex();
  if (shown < 0 || shown >= list->GetRowElementCount()) return MissingAim("row %d is scrolled out of view", row);
  CControlAim aim;
  AimAtRectMiddle(list->GetRowElement(shown)->rect, &aim);
  return aim;
}

bool Named(const char* name, const char* wanted) { return std::strcmp(name, wanted) == 0; }

// An item of a menu shown on the screen: "Menu" names it by its command id, "MenuStrip" a strip's
// entry by its place from the left (an entry that opens a popup has no command id).
CControlAim AimAtMenuItem(const char* dialogName, i32 id) {
  // A shown menu's items are windows of their own on the stack, a strip's entries too.
  if (Named(dialogName, kMenuStripName)) {
    for (i32 i = CUIManager::GetWindowCount() - 1; i >= 0; --i) {
      auto* entry = dynamic_cast<CMenu*>(CUIManager::GetWindow(i));
      if (entry == nullptr || entry->parent == nullptr || !entry->parent->IsStrip()) continue;
      if (entry->parent->GetItem(id) != entry) continue;
      if (entry->menuState & kMenuHidden) return {};
      CControlAim aim;
      AimAtRectMiddle(entry->rect, &aim);
      return aim;
    }
    return {};
  }
  // A leaf shows while its column is open: it is then a window of its own on the stack.
  for (i32 i = CUIManager::GetWindowCount() - 1; i >= 0; --i) {
    auto* item = dynamic_cast<CMenu*>(CUIManager::GetWindow(i));
    if (item == nullptr || dynamic_cast<CPopupMenu*>(item) != nullptr || item->commandId != u32(id)) continue;
    if (item->menuState & (kMenuHidden | kMenuSeparator)) continue;
    CControlAim aim;
    AimAtRectMiddle(item->rect, &aim);
    return aim;
  }
  return {};
}

}  // namespace

CControlAim AimAtControl(const char* dialogName, i32 controlId, i32 row) {
  if (Named(dialogName, kMenuName) || Named(dialogName, kMenuStripName)) return AimAtMenuItem(dialogName, controlId);
  CDialog* dialog = nullptr;
  for (i32 i = CUIManager::GetWindowCount() - 1; i >= 0 && dialog == nullptr; --i)
    dialog = FindStandingDialog(CUIManager::GetWindow(i), dialogName, 0);
  if (dialog == nullptr) return {};
  CUIElement* item = dialog->GetItem(controlId);
  if (item == nullptr) return MissingAim("dialog %s has no control %d", dialogName, controlId);
  auto* control = dynamic_cast<CControl*>(item);
  if (control != nullptr && (control->controlState & kControlHidden)) return {};
  if (row == kAimAtListOpener) {
    auto* combo = dynamic_cast<CComboBox*>(item);
    CControlAim aim;
    if (combo == nullptr || !combo->IsDropDown() || combo->IsListOpen() || combo->GetButton() == nullptr) {
      aim.state = AimState::kNothingToDo;
      return aim;
    }
    AimAtRectMiddle(combo->GetButton()->rect, &aim);
    return aim;
  }
  if (row < 0) {
    // A combo box's rectangle holds its dropped list too: a hand clicks the box itself.
    auto* combo = dynamic_cast<CComboBox*>(item);
    CUIElement* box = combo != nullptr && combo->GetEdit() != nullptr ? combo->GetEdit() : item;
    CControlAim aim;
    AimAtRectMiddle(box->rect, &aim);
    return aim;
  }
  if (auto* combo = dynamic_cast<CComboBox*>(item)) {
    if (combo->GetList() == nullptr) return MissingAim("combo box %d has no list", controlId);
    if (combo->IsDropDown() && !combo->IsListOpen()) return {};
    return AimAtListRow(combo->GetList(), row);
  }
  if (auto* list = dynamic_cast<CListBox*>(item)) return AimAtListRow(list, row);
  // A slider's one row is its thumb, where a hand takes hold of it to drag it.
  if (auto* slider = dynamic_cast<CSliderBase*>(item); slider != nullptr && row == 0 && slider->GetThumb() != nullptr) {
    CControlAim aim;
    AimAtRectMiddle(slider->GetThumb()->rect, &aim);
    return aim;
  }
  // A tab control's rows are its tabs: the header of the page.
  if (auto* tabs = dynamic_cast<CTabControl*>(item)) {
    if (row >= tabs->GetTabCount() || tabs->GetHeader(row) == nullptr)
      return MissingAim("its tab control has %d tabs, no tab %d", tabs->GetTabCount(), row);
    CControlAim aim;
    AimAtRectMiddle(tabs->GetHeader(row)->rect, &aim);
    return aim;
  }
  return MissingAim("control %d of dialog %s has no rows", controlId, dialogName);
}
