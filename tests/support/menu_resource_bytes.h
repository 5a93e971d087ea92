// Menu resource bytes laid out from their field table: u16 version, u16 header size, then per
// item u16 flags (0x10 a submenu whose items follow, 0x80 the last of its level), u16 id
// unless it opens a submenu, and the NUL-terminated UTF-16 text. What the resource compiler
// writes and what the menu reader is tested and fuzzed on.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace testing_support {

struct MenuItemFields {
  u16 flags = 0;  // 0x10 and 0x80 are set from items and the item's place
  u16 id = 0;
  std::u16string text;
  std::vector<MenuItemFields> items;  // not empty: a submenu
};

inline void PutMenuLevel(std::vector<u8>& out, const std::vector<MenuItemFields>& level) {
  auto put16 = [&out](u32 v) {
    out.push_back(u8(v));
    out.push_back(u8(v >> 8));
  };
  for (size_t i = 0; i < level.size(); ++i) {
    const MenuItemFields& item = level[i];
    const bool popup = !item.items.empty();
    put16(u32(item.flags) | (popup ? 0x10u : 0u) | (i + 1 == level.size() ? 0x80u : 0u));
    if (!popup) put16(item.id);
    for (char16_t c : item.text) put16(c);
    put16(0);
    if (popup) PutMenuLevel(out, item.items);
  }
}

inline std::vector<u8> MenuResourceBytes(const std::vector<MenuItemFields>& items, u16 version = 0,
                                         u16 headerSize = 0) {
  std::vector<u8> out = {u8(version), u8(version >> 8), u8(headerSize), u8(headerSize >> 8)};
  PutMenuLevel(out, items);
  return out;
}

}  // namespace testing_support
