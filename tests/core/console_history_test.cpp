// The console history in the settings: "Console"/"History" holds the 10 newest lines, newest
// first, joined by ";", and a new console loads it back oldest first.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console_fixture.h"
#include "platform/registry.h"
#include "support/wd_archive_writer.h"

namespace console_test {
namespace {

const std::string kKey = std::string(platform::kProductKey) + "\\Console";

std::string StoredHistory(platform::RegistryRoot root = platform::RegistryRoot::CurrentUser) {
  std::string text;
  if (!platform::RegistryQueryString(root, kKey.c_str(), "History", &text)) return "<none>";
  return text;
}

std::string Lines() {
  std::string all;
  for (i32 i = 0; i < Console().GetHistoryCount(); ++i) {
    if (i > 0) all += "|";
    all += Console().GetHistoryLine(i);
  }
  return all;
}

using ConsoleHistoryTest = ConsoleTest;

TEST_F(ConsoleHistoryTest, SavesTheTenNewestLinesNewestFirst) {
  Listen();
  for (int i = 1; i <= 12; ++i) ConsoleExecuteLine(("line" + std::to_string(i)).c_str(), true);
  EXPECT_EQ(Console().GetHistoryCount(), 12);
  EXPECT_EQ(StoredHistory(),
            "line12;line11;line10;line9;line8;line7;line6;line5;line4;line3");
  // A repeated line moves to the newest place.
  ConsoleExecuteLine("LINE5", true);
  EXPECT_EQ(StoredHistory(),
            "LINE5;line12;line11;line10;line9;line8;line7;line6;line4;line3");

  ResetConsole();
  EXPECT_EQ(Lines(), "line3|line4|line6|line7|line8|line9|line10|line11|line12|LINE5");
}

TEST_F(ConsoleHistoryTest, LinesWithSemicolonsSplitOnTheNextLoad) {
  Listen();
  ConsoleExecuteLine("first", true);
  ConsoleExecuteLine("a;b", true);
  EXPECT_EQ(StoredHistory(), "a;b;first");
  ResetConsole();
  EXPECT_EQ(Lines(), "first|b|a");
}

TEST_F(ConsoleHistoryTest, NothingStoredLoadsNothing) {
  EXPECT_EQ(StoredHistory(), "<none>");
  EXPECT_EQ(Console().GetHistoryCount(), 0);
}

TEST_F(ConsoleHistoryTest, MachineScopeIsReadWhenTheUserHasNoTextValue) {
  ResetConsole();
  {
    fixture::TempConfig config({{kKey, "History", "new;;;old;"}}, {});
    // A number under the user's key does not count.
    ASSERT_TRUE(platform::RegistrySetDword(platform::RegistryRoot::CurrentUser, kKey.c_str(),
                                           "History", 5));
    EXPECT_EQ(Lines(), "old|new");
    ResetConsole();
    // Saving went to the user's scope; the machine's value stays.
    EXPECT_EQ(StoredHistory(), "new;old");
    EXPECT_EQ(StoredHistory(platform::RegistryRoot::LocalMachine), "new;;;old;");
  }
  platform::RegistryReload();
}

}  // namespace
}  // namespace console_test
