// Menu resources: the compiled bytes of a MENU statement read into a tree that the
// interface walks through the calls below, shaped after the system's own. Layout: u16 version
// 0, u16 header size 0, then items of u16 flags (0x10 opens a submenu whose items follow it,
// 0x80 ends its level), u16 id for every item that is not a submenu, and a NUL-terminated
// UTF-16 text. Every count, offset and text is checked against the resource's size, and
// submenus nest at most kMaxMenuDepth deep; bytes that break a rule load as no menu at all.
#pragma once

#include "platform/types.h"

namespace platform {

struct MenuTree;
using MenuHandle = MenuTree*;

inline constexpr i32 kMaxMenuDepth = 16;
inline constexpr i32 kMenuTextBytes = 260;  // a text of at most 259 bytes and its terminator

// The states and types GetMenuItemInfo reports.
enum MenuItemBits : u32 {
  kMenuStateGreyed = 0x3,
  kMenuStateDisabled = 0x2,
  kMenuStateChecked = 0x8,
  kMenuTypeBarBreak = 0x20,  // also the mark of an item that carries a check mark
  kMenuTypeBreak = 0x40,
  kMenuTypeSeparator = 0x800,
};

struct MenuItemInfo {
  u32 state = 0;
  u32 id = 0;
  MenuHandle subMenu = nullptr;  // owned by the tree of the item
  u32 type = 0;
  char text[kMenuTextBytes] = {};  // system code page
};

// Null for bytes that break the layout; the handle is freed with DestroyMenu.
MenuHandle LoadMenuIndirect(const u8* data, u32 size);
// -1 for a null handle.
i32 GetMenuItemCount(MenuHandle menu);
// false for a null handle or a position past the last item.
bool GetMenuItemInfo(MenuHandle menu, i32 position, MenuItemInfo* info);
// Frees a tree loaded by LoadMenuIndirect with every submenu; submenu handles are freed with it.
void DestroyMenu(MenuHandle menu);

}  // namespace platform
