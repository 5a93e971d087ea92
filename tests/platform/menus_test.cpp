// The menu resource reader: items, states, types, texts and submenus as the field table lays
// them out; refusals of bytes cut anywhere, of other versions and of nesting past the limit.
#include "platform/menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/menu_resource_bytes.h"

namespace {

using testing_support::MenuItemFields;
using testing_support::MenuResourceBytes;

// Builds menu resource bytes, loads them with LoadMenuIndirect and compares the menu with the
// expected items, one level at a time. ReadLevel turns a level into ReadItem values that compare
// member by member; a submenu appears there only as a flag, so its items need another call with
// its own handle. Malformed, cut or too deeply nested bytes must give a null menu.
struct ReadItem {
  u32 state, id, type;
  std::string text;
  bool submenu;
  bool operator==(const ReadItem&) const = default;
};

// A null menu has a count of -1, so the loop does not run and the list is empty.
std::vector<ReadItem> ReadLevel(platform::MenuHandle menu) {
  std::vector<ReadItem> items;
  for (i32 i = 0; i < platform::GetMenuItemCount(menu); ++i) {
    platform::MenuItemInfo info;
    EXPECT_TRUE(platform::GetMenuItemInfo(menu, i, &info));
    items.push_back({info.state, info.id, info.type, info.text, info.subMenu != nullptr});
  }
  return items;
}

// Builds from the inside out, and depth counts the leaf's level too: Nested(1) is the leaf alone,
// Nested(3) is sub, sub, leaf. Each pass copies level into the new item before replacing it.
std::vector<MenuItemFields> Nested(i32 depth) {
  std::vector<MenuItemFields> level = {{0, 7, u"leaf", {}}};
  for (i32 i = 1; i < depth; ++i) level = {{0, 0, u"sub", level}};
  return level;
}

TEST(MenuResource, ItemsKeepTheirStatesTypesTextsAndSubmenus) {
  const std::vector<MenuItemFields> file = {
      {0, 0, u"translateFile",
       {{0, 101, u"translateOpen", {}},
        {0, 0, u"", {}},
        {0x1, 102, u"translateGrey", {}},
        {0x2, 103, u"translateInactive", {}},
        {0x8 | 0x20, 104, u"translateMark", {}},
        {0x40, 105, u"caf\u00E9", {}},
        {0x800, 106, u"", {}}}},
      {0, 200, u"translateHelp", {}},
  };
  const std::vector<u8> bytes = MenuResourceBytes(file);
  platform::MenuHandle menu = platform::LoadMenuIndirect(bytes.data(), u32(bytes.size()));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(ReadLevel(menu), (std::vector<ReadItem>{{0, 0, 0, "translateFile", true}, {0, 200, 0, "translateHelp", false}}));
  platform::MenuItemInfo file0;
  ASSERT_TRUE(platform::GetMenuItemInfo(menu, 0, &file0));
  // The flags of the resource are split on loading: 0x8 | 0x20 becomes state 0x8 and type 0x20. A
  // grey item's 0x1 comes back as 0x3, and an item with no flags, id or text gets type 0x800, just
  // like the one that carries that flag.
  EXPECT_EQ(ReadLevel(file0.subMenu), (std::vector<ReadItem>{{0, 101, 0, "translateOpen", false},
                                                             {0, 0, 0x800, "", false},
                                                             {0x3, 102, 0, "translateGrey", false},
                                                             {0x2, 103, 0, "translateInactive", false},
                                                             {0x8, 104, 0x20, "translateMark", false},
                                                             {0, 105, 0x40, "caf\xE9", false},
                                                             {0, 106, 0x800, "", false}}));
  platform::MenuItemInfo info;
  EXPECT_FALSE(platform::GetMenuItemInfo(menu, 2, &info));
  EXPECT_FALSE(platform::GetMenuItemInfo(menu, -1, &info));
  EXPECT_FALSE(platform::GetMenuItemInfo(nullptr, 0, &info));
  EXPECT_EQ(platform::GetMenuItemCount(nullptr), -1);
  platform::DestroyMenu(menu);
}

TEST(MenuResource, ALongTextIsCutToTwoHundredFiftyNineBytes) {
  const std::vector<u8> bytes = MenuResourceBytes({{0, 1, std::u16string(400, u'x'), {}}});
  platform::MenuHandle menu = platform::LoadMenuIndirect(bytes.data(), u32(bytes.size()));
  ASSERT_NE(menu, nullptr);
  platform::MenuItemInfo info;
  ASSERT_TRUE(platform::GetMenuItemInfo(menu, 0, &info));
  EXPECT_EQ(std::string(info.text), std::string(259, 'x'));
  platform::DestroyMenu(menu);
}

TEST(MenuResource, BytesCutAnywhereOrBreakingTheLayoutAreRefused) {
  const std::vector<u8> whole = MenuResourceBytes(
      {{0, 0, u"a", {{0, 1, u"b", {}}, {0, 0, u"c", {{0, 2, u"d", {}}}}}}, {0, 3, u"e", {}}});
  // Stops one byte short of the whole, so a cut at any point, even in the last text, must refuse
  // the entire menu and not return the items read so far.
  for (u32 size = 0; size < whole.size(); ++size) {
    EXPECT_EQ(platform::LoadMenuIndirect(whole.data(), size), nullptr) << "cut at " << size;
  }
  struct Case {
    const char* why;
    std::vector<u8> bytes;
    bool loads;
  };
  // The builder's optional arguments set the version and then the header size. Depths 16 and 17
  // stand on either side of the nesting limit.
  const Case cases[] = {
      {"version 1", MenuResourceBytes({{0, 1, u"a", {}}}, 1), false},
      {"a header of its own", MenuResourceBytes({{0, 1, u"a", {}}}, 0, 4), false},
      {"no items", {0, 0, 0, 0}, false},
      {"submenus 16 deep", MenuResourceBytes(Nested(16)), true},
      {"submenus 17 deep", MenuResourceBytes(Nested(17)), false},
  };
  for (const Case& c : cases) {
    platform::MenuHandle menu = platform::LoadMenuIndirect(c.bytes.data(), u32(c.bytes.size()));
    EXPECT_EQ(menu != nullptr, c.loads) << c.why;
    // Refused cases come through here as well, so DestroyMenu has to accept a null menu.
    platform::DestroyMenu(menu);
  }
  EXPECT_EQ(platform::LoadMenuIndirect(nullptr, 0), nullptr);
}

}  // namespace
