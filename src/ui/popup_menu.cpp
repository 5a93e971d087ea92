// Menu trees: building them from menu resources or item by item, showing them as a strip or a
// context menu, the column layout of their submenus and closing them.
#include "ui/popup_menu.h"

#include <algorithm>
#include <vector>

#include "ui/resource_table.h"
#include "ui/rich_text_measure.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/ui_manager.h"

namespace {

// Builds a tree of reference-counted items, opens the items of all its levels at once and
// afterwards shows or hides submenus through their hidden bit. Show enters at the root, Open picks
// strip or columns, and OpenColumns calls Open on its items, so nested submenus are placed by the
// same path. The root's active item is shared by the whole tree: the mouse handlers move it, and
// CloseTree clears it. Items are owned by their menu and point back to it through parent, a link
// that ReleaseItems cuts when it lets them go.
constexpr i32 kItemHeightUnits = 16;
constexpr i32 kStripItemUnits = 100;
constexpr i32 kStripStepUnits = 200;
constexpr u32 kMeasureFlags = kTextTop | kTextLeft;
constexpr i32 kEnableCommand = 5;

bool InTree(CMenu* item, CPopupMenu* root) { return item != nullptr && item->GetRoot() == root; }

}  // namespace

CPopupMenu::CPopupMenu(platform::MenuHandle menu) {
  menuState = kMenuPopup;
  if (menu != nullptr) LoadFromMenu(menu);
}

CPopupMenu::~CPopupMenu() {
  CMenu* focus = dynamic_cast<CMenu*>(CUIManager::GetFocus());
  // Asked before ReleaseItems, because InTree climbs the parent links that ReleaseItems cuts.
  if (parent == nullptr && InTree(focus, this)) CUIManager::ReleaseFocus();
  ReleaseItems();
}

void CPopupMenu::ReleaseItems() {
  active = nullptr;
  for (i32 i = items.GetSize() - 1; i >= 0; --i) {
    // Keeps the item alive through Close and the removal from the list; going from the back, a
    // removal shifts no index still to be visited.
    CRefPtr<CMenu> item = items[i];
    item->Close();
    // Someone else may still hold the item; without this it would point to a menu that may be
    // gone.
    item->parent = nullptr;
    items.RemoveAt(i);
  }
}

void CPopupMenu::LoadFromMenu(platform::MenuHandle menu) {
  ReleaseItems();
  menuState &= ~kMenuOpen;
  const i32 count = platform::GetMenuItemCount(menu);
  for (i32 position = 0; position < count; ++position) {
    platform::MenuItemInfo info;
    if (!platform::GetMenuItemInfo(menu, position, &info)) break;
    u32 flags = kMenuFlagByPosition;
    if (info.type & platform::kMenuTypeSeparator) flags |= kMenuFlagSeparator;
    if (info.subMenu != nullptr) flags |= kMenuFlagPopup;
    if (info.state & platform::kMenuStateChecked) flags |= kMenuFlagChecked;
    if (info.state & platform::kMenuStateGreyed) flags |= kMenuFlagGreyed | kMenuFlagDisabled;
    if (info.type & platform::kMenuTypeBarBreak) flags |= kMenuFlagCheckMark;
    if (info.subMenu != nullptr) {
      // The constructor loads the nested levels first, so the submenu arrives at InsertSubmenu
      // with its items in place.
      CPopupMenu* submenu = new CPopupMenu(info.subMenu);
      submenu->menuState = 0;
      InsertSubmenu(-1, flags, submenu, info.text);
      // Drops the reference from new; the one in the item list keeps the submenu.
      submenu->Release();
    } else {
      InsertItem(-1, flags, info.id, info.text);
    }
  }
}

i32 CPopupMenu::InsertItem(i32 index, u32 flags, u32 id, const char* textKey) {
  // The popup bit is what lets other methods cast an item to CPopupMenu, so a plain CMenu must
  // never carry it.
  if (flags & kMenuFlagPopup) return 0;
  // With three items -1 appends and 0 to 2 insert before that item; 3 is refused, even though it
  // would mean the end.
  if (index != -1 && (index < 0 || index >= items.GetSize())) return 0;
  CRefPtr<CMenu> item;
  item.Attach(new CMenu);
  item->Init(this, flags, id, textKey);
  if (index == -1) items.Add(item);
  else items.InsertAt(index, item);
  return 1;
}

i32 CPopupMenu::InsertSubmenu(i32 index, u32 flags, CPopupMenu* submenu, const char* textKey) {
  // A menu has one parent at most, so a submenu already placed in a tree is refused rather than
  // moved.
  if (submenu == nullptr || submenu == this || submenu->parent != nullptr) return 0;
  if (index != -1 && (index < 0 || index >= items.GetSize())) return 0;
  CRefPtr<CMenu> item(submenu);
  submenu->Init(this, flags | kMenuFlagPopup, 0xFFFFFFFFu, textKey);
  // Set after Init, which overwrites the state word.
  submenu->menuState |= kMenuChecked;
  if (index == -1) items.Add(item);
  else items.InsertAt(index, item);
  return 1;
}

i32 CPopupMenu::Notify(u32 message, u32 wParam, u32 lParam) {
  return procedure != nullptr ? procedure(this, message, wParam, lParam) : 1;
}

i32 CPopupMenu::Show(const UIRect& rect, MenuProcedure newProcedure, u32 flags, u32 newUserParam) {
  if (parent != nullptr) return 0;
  procedure = newProcedure;
  userParam = newUserParam;
  // The tree starts closed: until something becomes active, hovering does nothing and the first
  // press on a strip opens it.
  active = nullptr;
  shown = 0;
  if (flags & kShowContext) menuState |= kMenuPopup;
  else menuState &= ~kMenuPopup;
  // A strip writes its final extent into the rectangle it is given, so Open works on a copy.
  UIRect r = rect;
  if (Open(r, flags, nullptr) == 0) return 0;
  Notify(kMenuMessageShown, 0, userParam);
  // A context menu holds the pointer at once, so that a click beside it closes it.
  if (flags & kShowContext) CUIManager::SetFocus(this, 1);
  return 1;
}

CMenu* CPopupMenu::FindItemAt(i32 x, i32 y) {
  for (const CRefPtr<CMenu>& held : items) {
    CMenu* item = held.Get();
    const u32 s = item->menuState;
    // A hidden popup item is skipped together with everything below it.
    if (!(s & kMenuOpen) || (s & (kMenuSeparator | kMenuHidden)) || !(item->state & kElementCreated)) continue;
    // An item's own rectangle is tried before its submenu's items, and the first hit in list order
    // wins.
    if (item->rect.Contains(x, y)) return item;
    if (s & kMenuPopup) {
      if (CMenu* found = static_cast<CPopupMenu*>(item)->FindItemAt(x, y)) return found;
    }
  }
  return nullptr;
}

void CPopupMenu::HideSubmenus() {
  for (const CRefPtr<CMenu>& held : items) {
    CMenu* item = held.Get();
    if (item->menuState & kMenuPopup) static_cast<CPopupMenu*>(item)->HideSubmenus();
    // Windows stay open and lose just their visibility. A strip keeps its own items, so on a strip
    // root this hides the submenus alone, while on a context menu it hides the whole menu.
    if (!IsStrip() && !(item->menuState & kMenuSeparator)) item->SetMenuBits(kMenuHidden, true);
  }
}

void CPopupMenu::ShowItems() {
  for (const CRefPtr<CMenu>& held : items) {
    // One level only: items of deeper submenus stay hidden until their own popup item is
    // activated.
    if (!(held->menuState & kMenuSeparator)) held->SetMenuBits(kMenuHidden, false);
  }
}

void CPopupMenu::OnActivated() {
  if (parent == nullptr || !(menuState & kMenuPopup)) return;
  // One submenu at a time: the items of the siblings' submenus go when this one opens.
  for (const CRefPtr<CMenu>& held : parent->items) {
    if (held.Get() != this && (held->menuState & kMenuPopup)) static_cast<CPopupMenu*>(held.Get())->HideSubmenus();
  }
  ShowItems();
}

void CPopupMenu::CloseTree() {
  // The procedure called by Notify may drop the last outside reference to this menu.
  CRefPtr<CPopupMenu> keep(this);
  HideSubmenus();
  if (active != nullptr) active->Unhighlight(nullptr);
  // Cleared before the focus is given up, so OnFocus does not send a second closed message.
  active = nullptr;
  Notify(kMenuMessageClosed, 0, 0);
  // Looked up after Notify, since the procedure may have moved the focus elsewhere; focus outside
  // this tree is left alone.
  if (InTree(dynamic_cast<CMenu*>(CUIManager::GetFocus()), this)) CUIManager::SetFocus(nullptr, 0);
}

i32 CPopupMenu::GetCursor(i32 x, i32 y, u32 keyState) { return CMenu::GetCursor(x, y, keyState); }

i32 CPopupMenu::OnLButtonDown(i32 x, i32 y, u32 keyState) { return CMenu::OnLButtonDown(x, y, keyState); }

void CPopupMenu::Close() {
  // The items are released for good, so the menu is empty afterwards; Hide takes the windows down
  // but keeps the items.
  ReleaseItems();
  CMenu::Close();
}

i32 CPopupMenu::Hide() {
  for (const CRefPtr<CMenu>& held : items) held->Hide();
  return CMenu::Hide();
}

void CPopupMenu::Highlight(CMenu* from) {
  (void)from;
  // Climbs until it meets a menu that is already highlighted or the root, then marks the path on
  // the way back.
  if (!(menuState & kMenuHighlighted) && parent != nullptr) {
    parent->Highlight(this);
    SetMenuBits(kMenuHighlighted, true);
    return;
  }
  CPopupMenu* root = GetRoot();
  // This menu is where the old and new paths meet, so the old one is cleared up to here and the
  // shared part stays lit. Moving from A1 to A2 inside submenu A clears A1 and leaves A
  // highlighted.
  if (root != nullptr && root->active != nullptr && root->active != root) root->active->Unhighlight(this);
}

void CPopupMenu::Unhighlight(CMenu* from) { CMenu::Unhighlight(from); }

i32 CPopupMenu::EnableItem(i32 command) {
  CPopupMenu* root = GetRoot();
  if (root != nullptr && root->active != nullptr) root->CloseTree();
  SetMenuBits(kMenuHidden, command != kEnableCommand);
  for (const CRefPtr<CMenu>& held : items) {
    // Command 0 reaches plain items too; other commands travel down through submenus alone.
    if (command == 0 || (held->menuState & kMenuPopup)) held->EnableItem(command);
  }
  return command;
}

i32 CPopupMenu::Open(UIRect& rect, u32 flags, CSkin* skin) {
  menuSkin = skin != nullptr ? skin : GetSkin(kDefaultMenuSkin);
  ownRect = rect;
  if (parent == nullptr && !(flags & kShowContext)) return OpenStrip(rect, menuSkin, flags);
  if (parent != nullptr) {
    if (CMenu::Open(rect, flags, menuSkin) == 0) return 0;
    // The rectangle after fitting to the skin, not the one asked for, is what the submenu's
    // columns are placed against.
    ownRect = this->rect;
  }
  // A root context menu opens no window for itself here: its rectangle serves just as the opener
  // for the columns.
  return OpenColumns(flags, menuSkin);
}

i32 CPopupMenu::OpenStrip(UIRect& rect, CSkin* skin, u32 flags) {
  const i32 height = i32(float(kItemHeightUnits) * UIScaleY);
  if (flags & kShowUpwards) rect.top = rect.bottom - height;
  else rect.bottom = rect.top + height;
  const i32 width = i32(float(kStripItemUnits) * UIScaleX), step = i32(float(kStripStepUnits) * UIScaleX);
  const bool leftwards = (flags & kShowLeftwards) != 0;
  UIRect cell = rect;
  if (leftwards) cell.left = rect.right - width;
  else cell.right = rect.left + width;
  std::vector<CMenu*> order;
  for (const CRefPtr<CMenu>& held : items) {
    if (!(held->menuState & kMenuSeparator)) order.push_back(held.Get());
  }
  // Cells are filled from the right, so the reversed order still reads left to right.
  if (leftwards) std::reverse(order.begin(), order.end());
  for (size_t i = 0; i < order.size(); ++i) {
    UIRect itemRect = cell;
    // Each strip item is a column of its own, hence both marks.
    if (order[i]->Open(itemRect, kMenuColumnFirst | kMenuColumnLast, skin) == 0) return 0;
    // No step after the last item, so that cell's outer edge becomes the strip's. At scale 1 from
    // 0, three items take 0 to 100, 200 to 300 and 400 to 500, and the right edge is 500.
    if (i + 1 < order.size()) {
      cell.left += leftwards ? -step : step;
      cell.right += leftwards ? -step : step;
    }
  }
  if (leftwards) rect.left = cell.left;
  else rect.right = cell.right;
  return 1;
}

i32 CPopupMenu::OpenColumns(u32 flags, CSkin* skin) {
  u32 f = flags | kMenuChecked;
  // A submenu's items are opened now but stay hidden until OnActivated shows them.
  if (parent != nullptr) f |= kMenuHidden;
  const i32 h = i32(float(kItemHeightUnits) * UIScaleY);
  const i32 screenWidth = UIScreenWidth(), screenHeight = UIScreenHeight();
  std::vector<CMenu*> placed;
  std::vector<i32> at;  // each placed item's index among all items
  CUIFont* font = skin != nullptr ? skin->GetPartFont(0) : nullptr;
  i32 widest = 0;
  for (i32 i = 0; i < items.GetSize(); ++i) {
    CMenu* item = items[i].Get();
    if (item->menuState & kMenuSeparator) continue;
    placed.push_back(item);
    at.push_back(i);
    widest = std::max(widest, MeasureRichText(item->text, kMeasureFlags, font, 0, nullptr).width);
  }
  // A menu with nothing but separators, or no items, counts as opened.
  if (placed.empty()) return 1;
  const CSkin* frameSkin = GetSkin(kDefaultMenuSkin) != nullptr ? GetSkin(kDefaultMenuSkin) : skin;
  const i32 columnWidth = widest - (frameSkin != nullptr ? frameSkin->fixedWidth : 0);
  const UIRect& opener = ownRect;
  // A submenu under a strip item hangs below it; a context menu or a popup item in a column
  // opens beside its opener.
  const bool beside = parent == nullptr || ((menuState & kMenuPopup) && (menuState & kMenuChecked));
  // Beside the opener the column starts level with its near edge: growing down it begins at the
  // opener's top, growing up at its bottom. Below a strip item it starts past the opener instead.
  const i32 upTop = beside ? opener.bottom : opener.top;
  const i32 downBottom = beside ? opener.top : opener.bottom;
  const i32 roomUp = upTop, roomDown = screenHeight - downBottom;
  const i32 total = i32(placed.size()) * h;
  // Reads f by reference, so the tests after a flip already measure the new direction.
  auto room = [&] { return (f & kShowUpwards) ? roomUp : roomDown; };
  if (total > room()) {
    const i32 other = (f & kShowUpwards) ? roomDown : roomUp;
    // Flips only towards more room. On a screen 600 high with an opener from 100 to 116 beside,
    // ten items of 16 need 160: upwards offers 116 and downwards 500, so the menu opens down.
    if (other > room()) f ^= kShowUpwards;
    if (total > room()) f |= 0x4;
  }
  // Columns one after another, each taking items while they fit, and at least one.
  std::vector<size_t> columnStart;
  // The first item is taken without a test, so the loop advances even when the room is less than
  // one item. Room 50 and height 16 give three per column, so seven items start columns at 0, 3
  // and 6.
  for (size_t i = 0; i < placed.size();) {
    columnStart.push_back(i);
    i32 used = h;
    ++i;
    while (i < placed.size() && used + h <= room()) used += h, ++i;
  }
  const i32 columns = i32(columnStart.size());
  const i32 leftEdge = beside ? opener.right : opener.left, rightEdge = beside ? opener.left : opener.right;
  const i32 roomRight = screenWidth - leftEdge, roomLeft = rightEdge;
  const i32 needed = columns * columnWidth;
  if (needed > ((f & kShowLeftwards) ? roomLeft : roomRight)) {
    f ^= kShowLeftwards;
    // Neither side is wide enough: refused before any of the items is opened.
    if (needed > ((f & kShowLeftwards) ? roomLeft : roomRight)) return 0;
  }
  const bool upwards = (f & kShowUpwards) != 0, leftwards = (f & kShowLeftwards) != 0;
  // The direction bits stay in, so nested submenus start out in the direction chosen here; the
  // column marks are worked out afresh for each item.
  const u32 layout = f & ~(kMenuColumnFirst | kMenuColumnLast);
  for (i32 c = 0; c < columns; ++c) {
    const size_t first = columnStart[size_t(c)];
    const size_t end = c + 1 < columns ? columnStart[size_t(c) + 1] : placed.size();
    UIRect slice;
    if (leftwards) {
      slice.right = (beside ? opener.left : opener.right) - c * columnWidth;
      slice.left = slice.right - columnWidth;
    } else {
      slice.left = (beside ? opener.right : opener.left) + c * columnWidth;
      slice.right = slice.left + columnWidth;
    }
    i32 edge = upwards ? upTop : downBottom;
    for (size_t k = 0; k < end - first; ++k) {
      // Upwards the column is stacked from its last item, so that it reads top to bottom.
      const size_t index = upwards ? end - 1 - k : first + k;
      CMenu* item = placed[index];
      UIRect r = slice;
      if (upwards) r.bottom = edge, r.top = edge - h, edge = r.top;
      else r.top = edge, r.bottom = edge + h, edge = r.bottom;
      if (c > 0) AlignRectInRect(&r, skin, item->menuState & (kTextTop | kTextBottom | kTextLeft | kTextRight));
      // Column marks: first and last of the column, or beside a separator.
      const i32 i = at[index];
      // Looks in the full list, as separators were left out of placed. For A, separator, B, item A
      // gets the last mark and B the first, which splits the column in two.
      const bool afterSeparator = i > 0 && (items[i - 1]->menuState & kMenuSeparator);
      const bool beforeSeparator = i + 1 < items.GetSize() && (items[i + 1]->menuState & kMenuSeparator);
      u32 marks = 0;
      if (index == first || afterSeparator) marks |= kMenuColumnFirst;
      if (index + 1 == end || beforeSeparator) marks |= kMenuColumnLast;
      if (item->Open(r, layout | marks, skin) == 0) return 0;
    }
  }
  return 1;
}

CPopupMenu* LoadMenuResource(const char* name) {
  const CResourceEntry* entry = FindResource(kResourceTypeMenu, name);
  if (entry == nullptr) return nullptr;
  platform::MenuHandle handle = platform::LoadMenuIndirect(entry->data, entry->size);
  if (handle == nullptr) return nullptr;
  // The constructor copies the whole menu into items of its own, so the handle can be destroyed
  // right after. The caller receives the reference from new and has to release it.
  CPopupMenu* menu = new CPopupMenu(handle);
  platform::DestroyMenu(handle);
  return menu;
}
