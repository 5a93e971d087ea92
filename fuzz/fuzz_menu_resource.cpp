// Fuzz target for menu resources: the reader refuses the bytes or gives a tree whose texts fit
// their buffers and whose submenus nest within the limit; a menu built from it opens as a
// context menu and goes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/menus.h"
#include "ui/popup_menu.h"

namespace {

void Walk(platform::MenuHandle menu, int depth) {
  if (depth > platform::kMaxMenuDepth) __builtin_trap();
  for (i32 i = 0; i < platform::GetMenuItemCount(menu); ++i) {
    platform::MenuItemInfo info;
    if (!platform::GetMenuItemInfo(menu, i, &info)) __builtin_trap();
    if (info.text[platform::kMenuTextBytes - 1] != 0) __builtin_trap();
    if (info.subMenu != nullptr) Walk(info.subMenu, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  std::vector<u8> bytes(data, data + size);
  platform::MenuHandle menu = platform::LoadMenuIndirect(bytes.data(), u32(bytes.size()));
  if (menu == nullptr) return 0;
  Walk(menu, 1);
  CPopupMenu* root = new CPopupMenu(menu);
  platform::DestroyMenu(menu);
  root->Show({0, 0, 10, 10}, nullptr, kShowContext, 0);
  root->CloseTree();
  root->Close();
  root->Release();
  return 0;
}
