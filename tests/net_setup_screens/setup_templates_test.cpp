// The setup pages' templates: each page's items by id and text as the pages look them up, the
// items a page enables later disabled but shown, and every text a key of the demo's English
// table.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/source_tree.h"
#include "ui/dialog_template.h"
#include "ui/resource_table.h"

namespace setup_templates_test {
namespace {

// The tests parse dialog templates straight from the program's resource table, without creating a
// dialog or a session. Read turns a resource name into a parsed template, and EnglishKeys gathers
// the keys of the demo's language file; the expected ids and texts are held against these two. The
// provider, session and connecting pages are compared item by item in template order, while the
// two room pages are checked for the presence of ids in whatever order.
constexpr u32 kVisible = 0x10000000, kDisabled = 0x08000000, kEndScreenMark = 0x10;

// Items are matched by position, not by id, because 0xFFFF can occur several times on one page.
struct TItem {
  u32 id;
  const char* text;  // null: none
  bool disabled;
  bool endsScreen;
};

// An unknown name returns an empty template without a failure here, so callers notice it through
// their item count or id checks.
DialogTemplate Read(const char* name) {
  RegisterProgramResources();
  const CResourceEntry* entry = FindResource(kResourceTypeDialog, name);
  DialogTemplate read;
  if (entry != nullptr) {
    EXPECT_EQ(ReadDialogTemplate(entry->data, entry->size, &read), TemplateResult::Ok) << name;
  }
  return read;
}

std::set<std::string> EnglishKeys() {
  std::ifstream in(testing_support::SourceTreePath("data/demo/language/English.txt"));
  std::set<std::string> keys;
  // The key is the text before the first tab. A line without a tab is kept whole, since find then
  // returns npos.
  for (std::string line; std::getline(in, line);) keys.insert(line.substr(0, line.find('\t')));
  return keys;
}

TEST(SetupTemplates, ThePagesHoldTheirItemsWithTheirTexts) {
  struct Case {
    const char* name;
    std::vector<TItem> items;
  };
  const Case cases[] = {
      {"DialogFF04",
       {{0xFFFF, "translateNetworkSelectProvider", false, false},
        {0x4AC, nullptr, false, false},
        {0x4AE, "translateNetworkIPAddress", true, false},
        {0x4AF, nullptr, true, false},
        {0x4B2, "translateNetworkModems", true, false},
        {0x4B1, nullptr, true, false},
        {0x4B3, "translateNetworkPhoneNumber", true, false},
        {0x4B4, nullptr, true, false},
        {0x4B5, "translateNetworkSerialPort", true, false},
        {0x4B7, nullptr, true, false},
        {0x4B6, "translateNetworkBaudRate", true, false},
        {0x4B8, nullptr, true, false},
        {0xFF05, "translateNetworkInitialize", false, true},
        {0x0001, "translateNetworkBack", false, true},
        {0xFF15, "translateMainMenuExit", false, true}}},
      {"DialogFF05",
       {{0xFFFF, "translateNetwork2AvailableSessions", false, false},
        {0x4D3, nullptr, false, false},
        {0xFFFF, "translateNetwork2NewSession", false, false},
        {0x4D2, nullptr, false, false},
        {0xFFFF, "translateNetwork2Password", false, false},
        {0x4B5, nullptr, false, false},
        {0xFF06, "translateNetwork2CreateNewSession", false, true},
        {0xFF07, "translateNetwork2Join", false, true},
        {0xFF04, "translateNetwork2Back", false, true}}},
      {"#170", {{0xFFFF, "translateConnecting", false, false}, {2, "translatePlayerMenuBack", false, false}}},
  };
  const std::set<std::string> keys = EnglishKeys();
  // A language file that could not be opened gives an empty set, which stops the test here instead
  // of failing once for each key.
  ASSERT_GT(keys.size(), 100u) << "the table was read";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DialogTemplate read = Read(c.name);
    // The counts must agree before the loop, which indexes the template's items by the expected
    // list's positions.
    ASSERT_EQ(read.items.size(), c.items.size());
    for (size_t i = 0; i < c.items.size(); ++i) {
      const DialogTemplateItem& item = read.items[i];
      const TItem& want = c.items[i];
      SCOPED_TRACE(want.id);
      // Only the low 16 bits are compared, so an id stored as 0xFFFFFFFF would match 0xFFFF.
      EXPECT_EQ(item.id & 0xFFFF, want.id);
      EXPECT_NE(item.style & kVisible, 0u) << "every item is shown";
      EXPECT_EQ((item.style & kDisabled) != 0, want.disabled);
      // This mark is read from the extended style, unlike the visible and disabled bits.
      EXPECT_EQ((item.exStyle & kEndScreenMark) != 0, want.endsScreen);
      // A null text means the item's text is left unchecked, not that it has to be empty.
      if (want.text == nullptr) continue;
      EXPECT_TRUE(item.text == CNarrowString(want.text).ToWide());
      EXPECT_TRUE(keys.count(want.text)) << want.text << " is not in the English table";
    }
  }
}

TEST(SetupTemplates, TheSessionPasswordIsAPasswordFieldAndTheSessionListShowsRichText) {
  const DialogTemplate read = Read("DialogFF05");
  // The fixed positions below rely on this count and on the order listed for DialogFF05 above: 5
  // is item 0x4B5 and 1 is item 0x4D3.
  ASSERT_EQ(read.items.size(), 9u);
  EXPECT_NE(read.items[5].style & 0x20u, 0u) << "password style";
  EXPECT_NE(read.items[1].style & 0x00800000u, 0u) << "a bordered list shows its rows as rich text";
}

TEST(SetupTemplates, TheSetupsMessagesAndRowTextsAreInTheEnglishTable) {
  const std::set<std::string> keys = EnglishKeys();
  for (const char* key : {"translateListenForConnection", "translateInvalidPassword", "translateConnectionFailed",
                          "translateNetworkOnlineService", "translateNetworkLoadSessionFromFile",
                          "translateNetwork2Milliseconds", "translateNetwork2SessionStarted",
                          "translateNetwork2Initializing", "translateDownoading", "translateDownloadingFile",
                          "translateMultiplayerStartSession", "translateEditorNewSmall", "translateEditorNewMedium",
                          "translateEditorNewLarge", "translateEditorNewExtraLarge", "translateMultiplayerTerrainSet"})
    EXPECT_TRUE(keys.count(key)) << key;
}

TEST(SetupTemplates, TheRoomsHoldEverySlotsRowAndTheirOwnItemsWithEnglishTexts) {
  struct Case {
    const char* name;
    std::vector<u32> own;
  };
  const Case cases[] = {{"DialogFF06", {0x524, 0x511, 0x553, 0x45E, 0x461, 0x54D, 0x550, 0xFF1B}},
                        {"DialogFF07", {0x524, 0x511, 0x553, 0x45E, 0x461, 0x56E, 0x599, 0x420}}};
  const std::set<std::string> keys = EnglishKeys();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DialogTemplate read = Read(c.name);
    std::set<u32> ids;
    for (const DialogTemplateItem& item : read.items) {
      // A set drops order and repeats, so extra items in a room's template don't fail the test.
      ids.insert(item.id & 0xFFFF);
      const std::string text = CWideString(item.text).ToNarrow().Text();
      // Texts without this prefix, empty ones included, are not looked up as keys.
      if (text.rfind("translate", 0) == 0) {
        EXPECT_TRUE(keys.count(text)) << text;
      }
    }
    std::vector<u32> wanted = c.own;
    // The chat, Back and the chosen map's details.
    wanted.insert(wanted.end(), {0x55C, 0x55D, 0xFF05, 0x485, 0x53D, 0x487});
    // Each slot adds four ids: slot 0 wants 0x52D, 0x53E, 0x418 and 0x5B4, and slot 7 wants 0x534,
    // 0x545, 0x41F and 0x5BB.
    for (u32 i = 0; i < 8; ++i) wanted.insert(wanted.end(), {0x52D + i, 0x53E + i, 0x418 + i, 0x5B4 + i});
    for (u32 id : wanted) EXPECT_TRUE(ids.count(id)) << std::hex << id;
  }
}

}  // namespace
}  // namespace setup_templates_test
