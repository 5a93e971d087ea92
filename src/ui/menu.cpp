// Menu items: their state word, opening on the window stack and the mouse handling that
// every item of a tree shares.
#include "ui/menu.h"

#include "core/translation.h"
#include "ui/popup_menu.h"
#include "ui/skin_set.h"
#include "ui/ui_manager.h"

// Takes a mouse event at whichever item received it, climbs to the root and lets the root's hit
// test name the item under the pointer, which then handles the event itself. The root's active
// item tells whether the tree is live: null means closed, the root itself means open with no item
// chosen. Handlers that end the tree clear it, and doing so before or after the focus change
// decides which message the root's procedure gets.
CMenu::~CMenu() = default;

void CMenu::Init(CPopupMenu* newParent, u32 flags, u32 id, const char* textKey) {
  parent = newParent;
  commandId = id;
  text = textKey != nullptr && textKey[0] != 0 ? Translate(textKey) : CWideString();
  u32 bits = 0;
  if (flags & kMenuFlagDisabled) bits |= kMenuGreyed;
  if (flags & kMenuFlagGreyed) bits |= kMenuGreyed;
  if (flags & kMenuFlagCheckMark) bits |= kMenuHasCheck;
  if (flags & kMenuFlagChecked) bits |= kMenuHasCheck | kMenuChecked;
  if (flags & kMenuFlagPopup) bits |= kMenuPopup;
  if (flags & kMenuFlagSeparator) bits |= kMenuSeparator;
  // Replaces the whole word, so open, hidden and highlight bits are lost and extra bits must be
  // set after Init, as InsertSubmenu does. Flag 0x8 alone gives 0x4 | 0x8 = 0xC: a checked item
  // also has the check mark bit.
  menuState = bits;
}

CPopupMenu* CMenu::GetRoot() {
  CMenu* menu = this;
  // Sixty-four steps bound the climb, so a parent chain that loops back on itself ends in null
  // instead of hanging.
  for (i32 depth = 0; menu->parent != nullptr && depth < 64; ++depth) menu = menu->parent;
  return menu->parent == nullptr ? dynamic_cast<CPopupMenu*>(menu) : nullptr;
}

void CMenu::SetMenuBits(u32 bits, bool on) {
  const u32 next = on ? (menuState | bits) : (menuState & ~bits);
  if (next == menuState) return;
  menuState = next;
  Repaint();
}

i32 CMenu::OnRemove() {
  cache.RemoveAll();
  menuState &= ~kMenuOpen;
  return 0;
}

i32 CMenu::GetSkinPartId() { return (menuState & kMenuHidden) ? -1 : i32(menuState & kMenuPartMask); }

void CMenu::Close() {
  if (menuState & kMenuOpen) CUIManager::RemoveWindow(this);
}

i32 CMenu::Hide() {
  if (!(menuState & kMenuOpen)) return 0;
  menuState &= ~kMenuOpen;
  cache.RemoveAll();
  CUIManager::RemoveWindow(this);
  return 1;
}

i32 CMenu::Open(UIRect& r, u32 flags, CSkin* newSkin) {
  if (menuState & kMenuOpen) CUIManager::RemoveWindow(this);
  if (newSkin == nullptr) newSkin = GetSkin(kDefaultMenuSkin);
  constexpr u32 kLayoutBits = kMenuHidden | kMenuColumnLast | kMenuColumnFirst;
  menuState &= ~(kLayoutBits | kMenuChecked);
  menuState |= flags & kLayoutBits;
  // OpenColumns passes this bit and OpenStrip does not, so a submenu hangs below a strip item but
  // beside a column item.
  if ((flags & kMenuChecked) && (menuState & kMenuPopup)) menuState |= kMenuChecked;
  UIRect fitted = r;
  if (AlignRectInRect(&fitted, newSkin, 0) == 0) return 0;
  if (CUIElement::Create(fitted, newSkin) == 0) return 0;
  AddRef();
  CUIManager::PushWindow(this);
  menuState |= kMenuOpen;
  Repaint();
  return 1;
}

void CMenu::Highlight(CMenu*) {
  if (parent != nullptr) parent->Highlight(this);
  SetMenuBits(kMenuHighlighted, true);
}

void CMenu::Unhighlight(CMenu* from) {
  if (this == from) return;
  SetMenuBits(kMenuHighlighted, false);
  if (parent != nullptr) parent->Unhighlight(from);
}

i32 CMenu::EnableItem(i32 command) {
  SetMenuBits(kMenuHidden, command != 5);
  return command;
}

i32 CMenu::OnLButtonDown(i32 x, i32 y, u32 keyState) {
  CPopupMenu* root = GetRoot();
  if (root == nullptr) return 0;
  if (root->GetActive() == nullptr) {
    // The first press opens the tree: from now on every mouse event comes to this item.
    CRefPtr<CMenu> keep(this);
    // OnFocus makes the root active when focus is gained, so the pressed item is set active after
    // this call, not before.
    CUIManager::SetFocus(this, 1);
    root->SetActive(this);
  } else {
    CMenu* found = root->FindItemAt(x, y);
    if (found == nullptr) {
      root->CloseTree();
      return 1;
    }
    root->SetActive(found);
    // The same point finds the same item there, so the hand-over goes one step deep.
    if (found != this) return found->OnLButtonDown(x, y, keyState);
  }
  OnActivated();
  return 1;
}

i32 CMenu::GetCursor(i32 x, i32 y, u32 keyState) {
  CPopupMenu* root = GetRoot();
  if (root == nullptr || root->GetActive() == nullptr) return -1;
  CMenu* found = root->FindItemAt(x, y);
  if (found == nullptr) {
    root->GetActive()->Unhighlight(nullptr);
    SetMenuBits(kMenuHighlighted, false);
    root->SetActive(root);
  } else if (found != this) {
    return found->GetCursor(x, y, keyState);
  } else if (root->GetActive() != this || !(menuState & kMenuHighlighted)) {
    // The old active item must still be in place here: the popup's Highlight reads it to clear the
    // old path before SetActive replaces it.
    Highlight(nullptr);
    root->SetActive(this);
    OnActivated();
  }
  return -1;
}

i32 CMenu::OnLButtonUp(i32 x, i32 y, u32 keyState) {
  CPopupMenu* root = GetRoot();
  if (root == nullptr) return 0;
  CMenu* found = root->FindItemAt(x, y);
  if (found == nullptr) return 0;
  if (found != this) return found->OnLButtonUp(x, y, keyState);
  if (menuState & kMenuPopup) return 0;
  CRefPtr<CMenu> keep(this);
  CRefPtr<CPopupMenu> keepRoot(root);
  root->HideSubmenus();
  if (root->GetActive() != nullptr) root->GetActive()->Unhighlight(nullptr);
  // Null before the focus goes: OnFocus then finds no active item and sends no closed message, so
  // a choice reports the command alone.
  root->SetActive(nullptr);
  CUIManager::SetFocus(nullptr, 0);
  // Toggled ahead of the command, so the procedure reads the new check state.
  if (menuState & kMenuHasCheck) SetMenuBits(kMenuChecked, !(menuState & kMenuChecked));
  root->Notify(kMenuMessageCommand, commandId, 0);
  return 1;
}

i32 CMenu::OnFocus(i32 gained) {
  CPopupMenu* root = GetRoot();
  if (root == nullptr) return 0;
  if (gained) {
    root->SetActive(root);
  } else if (root->GetActive() != nullptr) {
    CRefPtr<CPopupMenu> keep(root);
    root->HideSubmenus();
    root->GetActive()->Unhighlight(nullptr);
    root->SetActive(nullptr);
    root->Notify(kMenuMessageClosed, 0, 0);
  }
  return 0;
}
