// The settings store: round trip through user.reg, the exact file text, the read-only machine
// scope and damaged files.
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/diagnostics.h"
#include "support/temp_folder.h"

namespace {

using platform::RegistryRoot;
using platform::RegistryValueType;
using testing_support::TempFolder;

// Drives the settings store through its public calls and compares the results with the text of the
// files in a fresh temporary config folder. Tests either change values and read the file back, or
// write a file by hand and then call RegistryReload, which makes the store read the disk again
// instead of answering from memory. The user scope accepts changes and the machine scope refuses
// them. Problem reports go to one static list, so a test that counts them needs a CapturedReports
// alive around the calls.
constexpr RegistryRoot kUser = RegistryRoot::CurrentUser;
constexpr RegistryRoot kMachine = RegistryRoot::LocalMachine;
constexpr const char* kKey = platform::kProductKey;

std::vector<std::string>& Reports() {
  static std::vector<std::string> lines;
  return lines;
}

// Captures problem reports for one test.
class CapturedReports {
 public:
  CapturedReports() {
    // The list is static and outlives a test, or a round of a loop, so old lines would spoil the
    // counts.
    Reports().clear();
    // The lambda captures nothing and reaches the list through Reports(), which is why the list is
    // not a member.
    platform::SetProblemReporter([](const char* line) { Reports().push_back(line); });
  }
  ~CapturedReports() { platform::SetProblemReporter(nullptr); }
};

std::string QueryString(RegistryRoot root, const char* key, const char* name) {
  std::string text;
  return platform::RegistryQueryString(root, key, name, &text) ? text : "<none>";
}

TEST(Registry, RoundTripThroughUserFile) {
  TempFolder temp;
  EXPECT_EQ(platform::ConfigFolder(), temp.ConfigHost());
  const std::string fileSystem = std::string(kKey) + "\\FileSystem";
  ASSERT_TRUE(platform::RegistrySetString(kUser, fileSystem.c_str(), "DataPath", "Z:\\opt\\*.wd"));
  ASSERT_TRUE(platform::RegistrySetDword(kUser, kKey, "Count", 5));
  // Names match without regard to case, so this overwrites 5 with 30. The file later shows the
  // first spelling, "Count", with dword:0000001e, which is 30 in hex.
  ASSERT_TRUE(platform::RegistrySetDword(kUser, kKey, "COUNT", 30));  // same value, first spelling
  ASSERT_TRUE(platform::RegistrySetString(kUser, kKey, "Path", "C:\\Games\\\"Best\" \xE9t\xE9"));
  // A null name addresses the key's default value, written as @ in the file and read back below
  // with an empty name.
  ASSERT_TRUE(platform::RegistrySetString(kUser, kKey, nullptr, "default"));
  ASSERT_TRUE(platform::RegistrySetString(kUser, kKey, "Gone", "x"));
  ASSERT_TRUE(platform::RegistryDeleteValue(kUser, kKey, "gone"));
  // Deleting a value that is already gone reports false.
  EXPECT_FALSE(platform::RegistryDeleteValue(kUser, kKey, "gone"));
  ASSERT_TRUE(platform::RegistryCreateKey(kUser, "Software\\Carrowmede\\Kestrelbane\\BaseGame\\Empty"));
  // Text the file format cannot hold is refused, and nothing changes.
  EXPECT_FALSE(platform::RegistrySetString(kUser, kKey, "Lines", "one\ntwo"));

  // Pins the file byte for byte. Keys and names come out sorted, not in the order they were set:
  // FileSystem was written first but stands last, and @ leads its section. Backslashes and quotes
  // are escaped, bytes above 127 pass unchanged, and a key without values still gets its section.
  EXPECT_EQ(TempFolder::ReadText(temp.ConfigHost("user.reg")),
            "REGEDIT4\n"
            "\n"
            "[Software\\Carrowmede\\Kestrelbane\\BaseGame]\n"
            "@=\"default\"\n"
            "\"Count\"=dword:0000001e\n"
            "\"Path\"=\"C:\\\\Games\\\\\\\"Best\\\" \xE9t\xE9\"\n"
            "\n"
            "[Software\\Carrowmede\\Kestrelbane\\BaseGame\\Empty]\n"
            "\n"
            "[Software\\Carrowmede\\Kestrelbane\\BaseGame\\FileSystem]\n"
            "\"DataPath\"=\"Z:\\\\opt\\\\*.wd\"\n"
            "\n");

  // From here the answers come from the file, so the parser has to undo what the writer escaped.
  platform::RegistryReload();
  const char* otherCase = "SOFTWARE\\carrowmede\\KestrelBane\\basegame";
  u32 count = 0;
  EXPECT_TRUE(platform::RegistryQueryDword(kUser, otherCase, "count", &count));
  EXPECT_EQ(count, 30u);
  EXPECT_EQ(QueryString(kUser, otherCase, "PATH"), "C:\\Games\\\"Best\" \xE9t\xE9");
  EXPECT_EQ(QueryString(kUser, otherCase, ""), "default");
  // A trailing backslash on the key path makes no difference.
  EXPECT_EQ(QueryString(kUser, "software\\carrowmede\\kestrelbane\\basegame\\filesystem\\",
                        "datapath"),
            "Z:\\opt\\*.wd");
  EXPECT_EQ(platform::RegistryQueryType(kUser, otherCase, "Count"), RegistryValueType::Dword);
  EXPECT_EQ(platform::RegistryQueryType(kUser, otherCase, "Path"), RegistryValueType::String);
  EXPECT_EQ(platform::RegistryQueryType(kUser, otherCase, "Gone"), RegistryValueType::None);
  EXPECT_EQ(QueryString(kUser, otherCase, "Count"), "<none>");  // the other type
  // This key has no section of its own in the file; it exists because deeper keys do.
  EXPECT_TRUE(platform::RegistryKeyExists(kUser, "Software\\Carrowmede"));
  EXPECT_TRUE(platform::RegistryKeyExists(kUser, "software\\carrowmede\\kestrelbane\\basegame\\EMPTY"));
  EXPECT_FALSE(platform::RegistryKeyExists(kUser, "Software\\Carrowmede\\Other"));
  EXPECT_FALSE(platform::RegistryKeyExists(kMachine, kKey));

  EXPECT_EQ(TempFolder::ReadText(temp.ConfigHost("machine.reg")), "<missing>");
}

TEST(Registry, BinaryValueRoundTripsAsHexBytes) {
  TempFolder temp;
  const u8 bytes[] = {0x00, 0xAB, 0x10, 0xFF};
  ASSERT_TRUE(platform::RegistrySetBinary(kUser, kKey, "Guid", bytes, sizeof bytes));
  // Zero bytes are a value too: it is written as a bare "hex:" and is still found after the
  // reload, with an empty result.
  ASSERT_TRUE(platform::RegistrySetBinary(kUser, kKey, "Empty", nullptr, 0));
  EXPECT_EQ(TempFolder::ReadText(temp.ConfigHost("user.reg")),
            "REGEDIT4\n\n[Software\\Carrowmede\\Kestrelbane\\BaseGame]\n"
            "\"Empty\"=hex:\n\"Guid\"=hex:00,ab,10,ff\n\n");
  platform::RegistryReload();
  std::string read;
  ASSERT_TRUE(platform::RegistryQueryBinary(kUser, kKey, "guid", &read));
  // The length is given because the first byte is zero and would end a plain C string at once.
  EXPECT_EQ(read, std::string("\x00\xAB\x10\xFF", 4));
  ASSERT_TRUE(platform::RegistryQueryBinary(kUser, kKey, "Empty", &read));
  EXPECT_TRUE(read.empty());
  EXPECT_EQ(platform::RegistryQueryType(kUser, kKey, "Guid"), RegistryValueType::Binary);
  EXPECT_EQ(QueryString(kUser, kKey, "Guid"), "<none>");  // the other type
  ASSERT_TRUE(platform::RegistrySetString(kUser, kKey, "Text", "x"));
  EXPECT_FALSE(platform::RegistryQueryBinary(kUser, kKey, "Text", &read));
}

TEST(Registry, MachineScopeIsReadOnly) {
  TempFolder temp;
  const std::string machineText =
      "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Carrowmede\\Kestrelbane\\BaseGame]\n"
      "\"InstallDir\"=\"Z:\\\\opt\\\\orvanta\"\n\"Version\"=dword:00000102\n";
  ASSERT_TRUE(TempFolder::WriteText(temp.ConfigHost("machine.reg"), machineText));
  // The file was written behind the store's back, so it must be read again before the queries.
  platform::RegistryReload();

  EXPECT_EQ(QueryString(kMachine, kKey, "installdir"), "Z:\\opt\\orvanta");
  u32 version = 0;
  EXPECT_TRUE(platform::RegistryQueryDword(kMachine, kKey, "Version", &version));
  EXPECT_EQ(version, 0x102u);
  EXPECT_EQ(QueryString(kUser, kKey, "InstallDir"), "<none>");

  EXPECT_FALSE(platform::RegistrySetString(kMachine, kKey, "InstallDir", "elsewhere"));
  EXPECT_FALSE(platform::RegistrySetDword(kMachine, kKey, "Version", 1));
  EXPECT_FALSE(platform::RegistryDeleteValue(kMachine, kKey, "Version"));
  EXPECT_FALSE(platform::RegistryCreateKey(kMachine, "Software\\New"));
  EXPECT_EQ(QueryString(kMachine, kKey, "InstallDir"), "Z:\\opt\\orvanta");
  // Refused changes leave no trace: the machine file keeps its bytes, and nothing is diverted into
  // a user file.
  EXPECT_EQ(TempFolder::ReadText(temp.ConfigHost("machine.reg")), machineText);
  EXPECT_EQ(TempFolder::ReadText(temp.ConfigHost("user.reg")), "<missing>");
}

TEST(Registry, ChangeThatCannotBeSavedIsUndone) {
  TempFolder temp;
  CapturedReports reports;
  ASSERT_TRUE(TempFolder::WriteText(temp.Host("file"), ""));
  // The config folder is placed below a regular file, so it cannot be created and each save fails.
  setenv("ORVANTA_CONFIG_DIR", temp.Host("file/config").c_str(), 1);
  platform::RegistryReload();
  EXPECT_FALSE(platform::RegistrySetDword(kUser, kKey, "Count", 1));
  // The new value must also vanish from memory, or the running program would see a setting the
  // next start would not.
  EXPECT_EQ(platform::RegistryQueryType(kUser, kKey, "Count"), RegistryValueType::None);
  EXPECT_FALSE(platform::RegistryCreateKey(kUser, "Software\\New"));
  EXPECT_FALSE(platform::RegistryKeyExists(kUser, "Software\\New"));
  // One report for each of the two refused changes.
  EXPECT_EQ(Reports().size(), 2u);
}

TEST(Registry, DamagedFileIsReadAsFarAsItIsSound) {
  struct Case {
    const char* text;
    std::vector<std::string> present;  // names under [K] that were read
    int badLine;                       // 0: sound
  };
  const Case cases[] = {
      {"REGEDIT4\n\n[K]\n\"a\"=\"1\"\n\"b\"=oops\n\"c\"=\"3\"\n", {"a"}, 5},
      {"REGEDIT4\n\"a\"=\"1\"\n[K]\n\"b\"=\"2\"\n", {}, 2},
      {"Windows Registry Editor Version 5.00\n\n[K]\n\"a\"=\"1\"\n", {}, 1},
      {"REGEDIT4\n[K]\n\"a\"=\"1\"\n\"b\"=\"bad \\n escape\"\n", {"a"}, 4},
      {"REGEDIT4\n[K]\n\"a\"=\"1\"\n\"b\"=\"unclosed\n\"c\"=\"3\"\n", {"a"}, 4},
      {"REGEDIT4\n[K]\n\"a\"=dword:123456789\n", {}, 3},
      {"REGEDIT4\n[K]\n\"a\"=dword:\n", {}, 3},
      {"REGEDIT4\n[K]\n\"a\"=\"1\" trailing\n", {}, 3},
      {"REGEDIT4\n[K\n\"a\"=\"1\"\n", {}, 2},
      {"REGEDIT4\n[K]\n\"a\"=hex:01,2\n", {}, 3},
      {"REGEDIT4\n[K]\n\"a\"=hex:01,,02\n", {}, 3},
      {"REGEDIT4\n[K]\n\"a\"=hex(2):01,02\n", {}, 3},
      {"REGEDIT4\r\n\r\n; comment\r\n[HKEY_CURRENT_USER\\K]\r\n\"a\"=\"1\"\r\n@=dword:ff\r\n",
       {"a", ""}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case gets its own folder, so a damaged copy kept for one case cannot satisfy the check
    // of the next.
    TempFolder temp;
    CapturedReports reports;
    ASSERT_TRUE(TempFolder::WriteText(temp.ConfigHost("user.reg"), c.text));
    platform::RegistryReload();
    for (const char* name : {"a", "b", "c", ""}) {
      const bool expected = std::find(c.present.begin(), c.present.end(), name) != c.present.end();
      EXPECT_EQ(platform::RegistryQueryType(kUser, "K", name) != RegistryValueType::None, expected)
          << "value \"" << name << "\"";
    }
    if (c.badLine == 0) {
      EXPECT_TRUE(Reports().empty());
      continue;
    }
    ASSERT_EQ(Reports().size(), 1u);
    // The report must name the full path and the line, counted from 1.
    EXPECT_NE(Reports()[0].find(temp.ConfigHost("user.reg") + ": line " +
                                std::to_string(c.badLine) + ":"),
              std::string::npos)
        << Reports()[0];

    // The next change rewrites the file, but the damaged one is kept beside it.
    ASSERT_TRUE(platform::RegistrySetDword(kUser, "K", "z", 1));
    EXPECT_EQ(TempFolder::ReadText(temp.ConfigHost("user.reg.damaged")), c.text);
    platform::RegistryReload();
    EXPECT_EQ(platform::RegistryQueryType(kUser, "K", "z"), RegistryValueType::Dword);
  }
}

}  // namespace
