// Console variables declared by rows: their globals and defaults, the stored names, the
// registration order and its refusals, and the Help line of every kind of entry.
#include "core/console_variables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console_fixture.h"
#include "core/console_help.h"

#define TEST_ROWS(VARIABLE)                                      \
  VARIABLE(i32, RowSpeed, 7, "how fast")                         \
  VARIABLE(u32, RowFlags, 0x30u, "which flags")                  \
  VARIABLE(float, RowScale, 1.5f, "")                            \
  VARIABLE(i32, RowTaken, -2, "the name a test registers first") \
  VARIABLE(i32, RowLast, 9, "after the taken one")

TEST_ROWS(ORVANTA_CONSOLE_STORAGE)

namespace console_test {
namespace {

constexpr CConsoleVariableRow kRows[] = {TEST_ROWS(ORVANTA_CONSOLE_ROW)};

using ConsoleVariablesTest = ConsoleTest;

TEST_F(ConsoleVariablesTest, RowsKeepTheirDefaultsAndStoreTheirNamesScrambled) {
  EXPECT_EQ(RowSpeed, 7);
  EXPECT_EQ(RowFlags, 0x30u);
  EXPECT_EQ(RowScale, 1.5f);
  for (const CConsoleVariableRow& row : kRows) EXPECT_GE(u8(row.name[0]), 0x80) << row.description;
  EXPECT_STREQ(kRows[0].Entry().GetName().Text(), "RowSpeed");
  EXPECT_STREQ(kRows[0].Entry().GetDescription().Text(), "how fast");
}

TEST_F(ConsoleVariablesTest, RowsRegisterInOrderUntilOneIsRefusedOrEachOnItsOwn) {
  i32 taken = 0;
  CConsoleEntry first;
  first.InitIntVariable("rowtaken", taken);
  ASSERT_EQ(first.Register(), 1);
  EXPECT_EQ(RegisterConsoleVariables(kRows), 3) << "stops at the taken name";
  EXPECT_EQ(Console().FindEntry("RowLast"), nullptr);
  EXPECT_EQ(RegisterEachConsoleVariable(kRows), 1) << "only the last was still free";
  ASSERT_NE(Console().FindEntry("RowLast"), nullptr);

  Listen();
  Console().FindEntry("RowSpeed")->Execute("12");
  EXPECT_EQ(RowSpeed, 12) << "the entry writes the row's global";
  EXPECT_EQ(TakeOutput(), "RowSpeed = 12\n");
  RowSpeed = 7;
}

TEST_F(ConsoleVariablesTest, HelpListsEveryEntryWithItsDescription) {
  RegisterConsoleVariables(kRows);
  CConsoleEntry commands[3];
  commands[0].InitCommand("ping", &Ping).SetDescription("answers nothing");
  commands[1].InitIntFunction("twice", &Twice).SetDescription("doubles");
  commands[2].InitStringCommand("say", &Say);
  ASSERT_EQ(RegisterConsoleEntries(commands, 3), 3);
  ASSERT_EQ(RegisterConsoleHelp(), 1);
  EXPECT_EQ(RegisterConsoleHelp(), 0) << "registered once";

  struct Case {
    const char* entry;
    const char* line;
  };
  const Case cases[] = {
      {"RowSpeed", "RowSpeed = 7: how fast"},
      {"RowFlags", "RowFlags = 48: which flags"},
      {"RowScale", "RowScale = 1.500000"},
      {"ping", "ping: answers nothing"},
      {"twice", "twice <int> -> int: doubles"},
      {"say", "say <text>"},
      {"Help", "Help: lists every console variable and command with what it does"},
  };
  for (const Case& c : cases) {
    const CConsoleEntry* entry = Console().FindEntry(c.entry);
    ASSERT_NE(entry, nullptr) << c.entry;
    EXPECT_EQ(ConsoleHelpLine(*entry), c.line);
  }

  Listen();
  Console().FindEntry("Help")->Execute("");
  std::string expected;
  for (i32 i = 0; i < Console().GetEntryCount(); ++i)
    expected += ConsoleHelpLine(*Console().GetEntry(i)) + "\n";
  // Then the command's own result line, as every command prints.
  EXPECT_EQ(TakeOutput(), expected + "Help() -> \n");
  EXPECT_NE(expected.find("RowLast = 9: after the taken one\n"), std::string::npos);
}

}  // namespace
}  // namespace console_test
#undef TEST_ROWS
