// Every entry the game registers tells what it does: Help and the console reference show the
// description of each, so an entry added without one fails here.
#include <gtest/gtest.h>

#include <string>

#include "app/shell_console.h"
#include "core/console.h"
#include "core/console_entry.h"
#include "support/temp_folder.h"

namespace {

TEST(ConsoleDescriptions, EveryRegisteredEntryHasADescriptionOfOneLine) {
  testing_support::TempFolder folder;
  ResetConsole();
  RegisterAllConsoleEntries();
  ASSERT_GT(Console().GetEntryCount(), 300);
  for (i32 i = 0; i < Console().GetEntryCount(); ++i) {
    const CConsoleEntry& entry = *Console().GetEntry(i);
    const std::string description = entry.GetDescription().Text();
    EXPECT_FALSE(description.empty()) << entry.GetName().Text();
    EXPECT_EQ(description.find('\n'), std::string::npos) << entry.GetName().Text();
    // Help prints the name, its value or kinds and the description on one console line.
    EXPECT_LT(entry.GetName().Length() + description.size(), 200u) << entry.GetName().Text();
  }
  ResetConsole();
}

}  // namespace
