// CPopupMenu: a menu tree's root (a strip, or with the popup bit a context menu) or one of
// its popup items, which opens its own items in columns. The root reports to its owner's
// procedure: shown (1, lParam the owner's value), a command chosen (273, wParam its id) and
// closed without a choice (16). Menus are built from menu resources (platform/menus.h) or
// item by item. Main thread only.
#pragma once

#include "core/ref_ptr_array.h"
#include "platform/menus.h"
#include "ui/menu.h"

class CPopupMenu;
using MenuProcedure = i32 (*)(CPopupMenu* menu, u32 message, u32 wParam, u32 lParam);

// Show's flags: 0x1 laid out leftwards, 0x2 upwards (a strip: measured up from rect's
// bottom), 0x8 a context menu.
inline constexpr u32 kShowLeftwards = 0x1;
inline constexpr u32 kShowUpwards = 0x2;
inline constexpr u32 kShowContext = 0x8;

class CPopupMenu : public CMenu {
 public:
  // The items of the menu handle (none for null), as a root.
  explicit CPopupMenu(platform::MenuHandle menu = nullptr);
  ~CPopupMenu() override;

  i32 GetCursor(i32 x, i32 y, u32 keyState) override;
  i32 OnLButtonDown(i32 x, i32 y, u32 keyState) override;
  void Close() override;
  i32 Hide() override;
  i32 Open(UIRect& rect, u32 flags, CSkin* skin) override;
  void Highlight(CMenu* from) override;
  void Unhighlight(CMenu* from) override;
  i32 EnableItem(i32 command) override;

  // Replaces the items by those of the handle.
  void LoadFromMenu(platform::MenuHandle menu);
  // At index (-1 appends; an index at or past the count answers 0 and changes nothing): a
  // new item with that command id (0 with flag 0x10), or a submenu without a parent, which
  // becomes a popup item.
  i32 InsertItem(i32 index, u32 flags, u32 commandId, const char* textKey);
  i32 InsertSubmenu(i32 index, u32 flags, CPopupMenu* submenu, const char* textKey);
  // Roots only (0 for a submenu, or when an item cannot open).
  i32 Show(const UIRect& rect, MenuProcedure procedure, u32 flags, u32 userParam);
  // The item under the point, searching open submenus too.
  CMenu* FindItemAt(i32 x, i32 y);
  // Hides the items of every submenu, and of a context menu; a strip's stay.
  void HideSubmenus();
  bool IsStrip() const { return parent == nullptr && !(menuState & kMenuPopup); }
  // The choice-free end of an open tree: submenus hidden, nothing active, the owner told 16.
  void CloseTree();
  i32 Notify(u32 message, u32 wParam, u32 lParam);

  i32 GetItemCount() const { return items.GetSize(); }
  CMenu* GetItem(i32 index) const { return index >= 0 && index < items.GetSize() ? items[index].Get() : nullptr; }
  CMenu* GetActive() const { return active; }
  void SetActive(CMenu* item) { active = item; }
  const UIRect& GetOwnRect() const { return ownRect; }

 protected:
  void OnActivated() override;

 private:
  i32 OpenStrip(UIRect& rect, CSkin* skin, u32 flags);
  i32 OpenColumns(u32 flags, CSkin* skin);
  void ShowItems();
  void ReleaseItems();

  CRefPtrArray<CMenu> items;
  MenuProcedure procedure = nullptr;
  // The item that owns the open tree, the root itself while the pointer is outside every
  // item, null while closed; held by the tree, so not counted.
  CMenu* active = nullptr;
  u32 shown = 0;
  u32 userParam = 0;
  UIRect ownRect;
  CSkin* menuSkin = nullptr;
};

// A menu resource of the program's resource table (by name, "#n" or number) as a new root, or
// null when it is missing or damaged.
CPopupMenu* LoadMenuResource(const char* name);
