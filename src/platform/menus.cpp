// The menu resource reader.
#include "platform/menus.h"

#include <memory>
#include <vector>

#include "platform/codepage.h"

namespace platform {

// Parses a menu resource into a tree and answers queries about it. LoadMenuIndirect checks the
// header, then CMenuReader::ReadLevel fills one MenuTree per level, calling itself for submenus.
// The caller receives the root as a raw handle, while each submenu belongs to its item, so
// deleting the root frees them all.
struct MenuTree {
  struct Item {
    u32 flags = 0;
    u32 id = 0;
    std::u16string text;
    std::unique_ptr<MenuTree> sub;
  };
  std::vector<Item> items;
};

namespace {

constexpr u32 kFlagGreyed = 0x1, kFlagDisabled = 0x2, kFlagChecked = 0x8, kFlagPopup = 0x10, kFlagEnd = 0x80;
constexpr u32 kFlagBarBreak = 0x20, kFlagBreak = 0x40, kFlagSeparator = 0x800;
// A resource beyond this many items is not a menu anyone authored.
constexpr size_t kMaxMenuItems = 4096;

class CMenuReader {
 public:
  CMenuReader(const u8* data, u32 size) : data(data), size(size) {}

  bool ReadU16(u32* value) {
    // at never passes size, so the unsigned difference cannot wrap.
    if (size - at < 2) return false;
    *value = u32(data[at]) | u32(data[at + 1]) << 8;
    at += 2;
    return true;
  }
  // A text without its terminating zero fails when the bytes run out.
  bool ReadText(std::u16string* text) {
    for (;;) {
      u32 unit = 0;
      if (!ReadU16(&unit)) return false;
      if (unit == 0) return true;
      text->push_back(char16_t(unit));
    }
  }
  // The items of one level up to the one marked last; a level holds at least one item.
  bool ReadLevel(MenuTree* tree, i32 depth) {
    // The root level is depth 1; the limit bounds the recursion.
    if (depth > kMaxMenuDepth) return false;
    for (;;) {
      // total is shared by all levels, so the limit covers the whole resource: item 4097 fails
      // wherever it sits.
      if (++total > kMaxMenuItems) return false;
      MenuTree::Item item;
      if (!ReadU16(&item.flags)) return false;
      // A submenu item has no id word in the data, and its id stays 0.
      if (!(item.flags & kFlagPopup) && !ReadU16(&item.id)) return false;
      if (!ReadText(&item.text)) return false;
      if (item.flags & kFlagPopup) {
        item.sub = std::make_unique<MenuTree>();
        if (!ReadLevel(item.sub.get(), depth + 1)) return false;
      }
      // Tested only after the submenu is read, because those items come before the next one of
      // this level.
      const bool last = (item.flags & kFlagEnd) != 0;
      tree->items.push_back(std::move(item));
      if (last) return true;
    }
  }
 private:
  const u8* data;
  u32 size;
  u32 at = 0;
  size_t total = 0;
};

}  // namespace

MenuHandle LoadMenuIndirect(const u8* data, u32 size) {
  if (data == nullptr) return nullptr;
  CMenuReader reader(data, size);
  u32 version = 0, headerSize = 0;
  if (!reader.ReadU16(&version) || !reader.ReadU16(&headerSize) || version != 0 || headerSize != 0) return nullptr;
  auto tree = std::make_unique<MenuTree>();
  // On failure the unique_ptr frees the partly built tree; ownership passes to the caller only on
  // success.
  if (!reader.ReadLevel(tree.get(), 1)) return nullptr;
  return tree.release();
}

i32 GetMenuItemCount(MenuHandle menu) { return menu != nullptr ? i32(menu->items.size()) : -1; }

bool GetMenuItemInfo(MenuHandle menu, i32 position, MenuItemInfo* info) {
  if (menu == nullptr || info == nullptr || position < 0 || size_t(position) >= menu->items.size()) return false;
  const MenuTree::Item& item = menu->items[size_t(position)];
  *info = MenuItemInfo();
  // This state is 0x3 and so includes the disabled bit, even if the resource sets only 0x1.
  if (item.flags & kFlagGreyed) info->state |= kMenuStateGreyed;
  if (item.flags & kFlagDisabled) info->state |= kMenuStateDisabled;
  if (item.flags & kFlagChecked) info->state |= kMenuStateChecked;
  info->id = item.id;
  // Borrowed, and null for an item without a submenu.
  info->subMenu = item.sub.get();
  info->type = item.flags & (kFlagBarBreak | kFlagBreak);
  // A plain item without id and text is how a script writes a separator.
  const bool blank = item.sub == nullptr && item.id == 0 && item.text.empty();
  if ((item.flags & kFlagSeparator) || blank) info->type |= kMenuTypeSeparator;
  WideToNarrow(item.text.c_str(), i32(item.text.size()), info->text, kMenuTextBytes);
  return true;
}

// Takes root handles only: a submenu is still owned by its parent item, which would free it a
// second time.
void DestroyMenu(MenuHandle menu) { delete menu; }

}  // namespace platform
