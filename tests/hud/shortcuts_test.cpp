// The shortcut tables: rows and index, the bindings without a profile, the held modifier, the
// reserved keys and the key names by keyboard layout.
#include "hud/shortcuts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/memory_stream.h"
#include "core/translation.h"
#include "objects/command_definitions.h"
#include "platform/keyboard_layout.h"
#include "data_writers/lan_writer.h"
#include "support/stream_buffers.h"
#include "ui/input_system.h"

namespace {

// Sets LANG for a scope, LC_ALL unset.
class ScopedLocale {
 public:
  // The old values are copied because a pointer from getenv may not survive a later change to the
  // environment. The flags tell an unset variable from an empty one. LC_ALL is removed because it
  // overrides LANG.
  explicit ScopedLocale(const char* lang) {
    if (const char* all = std::getenv("LC_ALL")) savedAll_ = all, hadAll_ = true;
    if (const char* l = std::getenv("LANG")) savedLang_ = l, hadLang_ = true;
    unsetenv("LC_ALL");
    if (lang)
      setenv("LANG", lang, 1);
    else
      unsetenv("LANG");
  }
  // A variable that was unset before is unset again, not left as an empty string.
  ~ScopedLocale() {
    hadAll_ ? void(setenv("LC_ALL", savedAll_.c_str(), 1)) : void(unsetenv("LC_ALL"));
    hadLang_ ? void(setenv("LANG", savedLang_.c_str(), 1)) : void(unsetenv("LANG"));
  }

 private:
  std::string savedAll_, savedLang_;
  bool hadAll_ = false, hadLang_ = false;
};

TEST(ShortcutsTest, RowsIndexAndDefaultBindings) {
  BuildDefaultCommandTable();
  // Row 0 is a real row, so only -1 means that a command has none. FindShortcut also needs the
  // command's definition and returns null without it.
  EXPECT_EQ(ShortcutIndex[136], 0);
  EXPECT_EQ(FindShortcut(136), nullptr) << "camera left has a row but no definition";
  EXPECT_EQ(ShortcutIndex[7], -1);
  EXPECT_EQ(ShortcutIndex[341], kShortcutRows - 1);
  EXPECT_EQ(std::string(ShortcutTable[ShortcutIndex[183]].nameKey), "translateShortcutSelectGroup1");
  EXPECT_EQ(std::string(ShortcutTable[ShortcutIndex[246]].nameKey),
            "translateShortcutSelectMarker10");
  // Without a profile every row carries its default, so Pause acts on its key.
  ASSERT_NE(FindKeyBinding(160), nullptr);
  EXPECT_EQ(FindKeyBinding(160)->key, 0xC5u);
  EXPECT_EQ(FindKeyBinding(182)->key, 0x0Bu);
  EXPECT_EQ(FindKeyBinding(182)->modifier, 0x1Du);
  EXPECT_EQ(FindKeyBinding(7), nullptr);
  // Rows 19 and 20 share NUMPAD0 and differ by the Alt modifier.
  EXPECT_EQ(KeyBindings[19].key, KeyBindings[20].key);
  EXPECT_EQ(KeyBindings[19].modifier, 0u);
  EXPECT_EQ(KeyBindings[20].modifier, 0x38u);
}

TEST(ShortcutsTest, HeldModifierAndReservedKeys) {
  u8 saved[256];
  // The key table is global, so it is saved here and put back before the reserved keys, which are
  // checked by code alone.
  std::copy(KeyStateTable, KeyStateTable + 256, saved);
  std::fill(KeyStateTable, KeyStateTable + 256, u8(0));
  EXPECT_EQ(GetHeldModifierKey(), 0u);
  KeyStateTable[0x2A] = 0x80;  // left Shift
  KeyStateTable[0xB8] = 0x80;  // right Alt comes first in the test order
  EXPECT_EQ(GetHeldModifierKey(), 0xB8u);
  // Only the 0x80 bit counts as held, so 0x01 does not change the answer.
  KeyStateTable[0x38] = 0x01;  // a toggle bit is not held
  EXPECT_EQ(GetHeldModifierKey(), 0xB8u);
  std::copy(saved, saved + 256, KeyStateTable);
  for (u32 key : {0x0Eu, 0x01u, 0xB7u, 0x1Cu, 0x38u, 0xB8u, 0x1Du, 0x9Du, 0x2Au, 0x36u, 0xDBu, 0xDCu})
    EXPECT_EQ(IsReservedKey(key), 1) << key;
  for (u32 key : {0x02u, 0x1Eu, 0xC5u, 0u}) EXPECT_EQ(IsReservedKey(key), 0) << key;
}

TEST(ShortcutsTest, KeyNamesFollowTheLayoutsLanguage) {
  // The encoding after the dot and the modifier after the at sign do not matter, and a locale
  // without a known language gives 0x0409.
  for (auto [lang, id] : {std::pair{"de_DE.UTF-8", 0x0407}, {"en_GB", 0x0809}, {"C", 0x0409},
                          {"fr_FR@euro", 0x040C}, {"xx_YY", 0x0409}}) {
    ScopedLocale locale(lang);
    EXPECT_EQ(platform::GetKeyboardLanguageId(), id) << lang;
  }
  {
    ScopedLocale none(nullptr);
    EXPECT_EQ(platform::GetKeyboardLanguageId(), 0x0409);
  }
  EXPECT_EQ(GetKeyName(0x54), nullptr);
  {
    ScopedLocale english("en_US.UTF-8");
    LoadKeyNames();
    EXPECT_EQ(std::string(GetKeyName(0xC8)), "translateKeyUP");
    EXPECT_EQ(std::string(GetKeyName(0x01)), "translateKeyESCAPE");
  }
  // The key joins the language id and the key code as four hex digits each, 0407 and 00C8. Only
  // this one is supplied, so the neighbouring key 0xC7 has to fall back to its default name.
  testing_support::OwnedBuffer buffer(
      testing_support::LanguageFile({{"translateKeyboardLocale0407Key00C8", u"Pfeil hoch"}}));
  CMemoryStream in(&buffer.data, &buffer.size, kModeRead);
  ASSERT_TRUE(LoadLanguageFile(in));
  {
    ScopedLocale german("de_DE");
    LoadKeyNames();
    EXPECT_EQ(std::string(GetKeyName(0xC8)), "translateKeyboardLocale0407Key00C8");
    EXPECT_EQ(std::string(GetKeyName(0xC7)), "translateKeyHOME") << "no locale key: the default";
  }
  // Translations and key names are global. The German text is cleared first and the names are then
  // loaded again under English, so later tests do not see the German ones.
  ClearTranslationTable();
  ScopedLocale english("en_US");
  LoadKeyNames();
}

}  // namespace
