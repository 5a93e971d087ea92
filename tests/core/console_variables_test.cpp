// Console variables declared by rows: their globals and defaults, the stored names, the
// registration order and its refusals, and the Help line of every kind of entry.
#include "core/console_variables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console_fixture.h"
#include "core/console_help.h"

// One list of rows is expanded twice, once into global variables with their defaults and once into
// a table of rows, so both keep the same names and order. The tests register such tables in the
// console, run entries by name, and compare the printed text and the globals. A second table mixes
// commands with variables over existing storage, and is checked against entries built by hand. The
// globals outlive each test, so a test that changes one puts it back.
#define TEST_ROWS(VARIABLE)                                      \
  VARIABLE(i32, RowSpeed, 7, "how fast")                         \
  VARIABLE(u32, RowFlags, 0x30u, "which flags")                  \
  VARIABLE(float, RowScale, 1.5f, "")                            \
  VARIABLE(i32, RowTaken, -2, "the name a test registers first") \
  VARIABLE(i32, RowLast, 9, "after the taken one")

TEST_ROWS(ORVANTA_CONSOLE_STORAGE)

namespace console_test {
namespace {

// The positions matter to the tests below: RowSpeed is 0, RowTaken is 3 and RowLast is 4, so three
// rows come before the one that gets refused.
constexpr CConsoleVariableRow kRows[] = {TEST_ROWS(ORVANTA_CONSOLE_ROW)};

using ConsoleVariablesTest = ConsoleTest;

TEST_F(ConsoleVariablesTest, RowsKeepTheirDefaultsAndStoreTheirNamesScrambled) {
  EXPECT_EQ(RowSpeed, 7);
  EXPECT_EQ(RowFlags, 0x30u);
  EXPECT_EQ(RowScale, 1.5f);
  // Plain ASCII letters are below 0x80, so a first byte from 0x80 up shows that the name is not
  // stored as readable text. The cast to u8 is needed because char may be signed, and such a byte
  // would then compare as negative.
  for (const CConsoleVariableRow& row : kRows) EXPECT_GE(u8(row.name[0]), 0x80) << row.description;
  // Entry() gives the readable name back, so code that uses the entry never deals with the stored
  // form.
  EXPECT_STREQ(kRows[0].Entry().GetName().Text(), "RowSpeed");
  EXPECT_STREQ(kRows[0].Entry().GetDescription().Text(), "how fast");
}

TEST_F(ConsoleVariablesTest, RowsRegisterInOrderUntilOneIsRefusedOrEachOnItsOwn) {
  i32 taken = 0;
  CConsoleEntry first;
  // The lower case is deliberate: the row is spelled RowTaken, so its refusal also shows that
  // names clash regardless of case.
  first.InitIntVariable("rowtaken", taken);
  ASSERT_EQ(first.Register(), 1);
  EXPECT_EQ(RegisterConsoleVariables(kRows), 3) << "stops at the taken name";
  EXPECT_EQ(Console().FindEntry("RowLast"), nullptr);
  // After the first call, rows 0 to 2 are registered and RowTaken is still held by the other
  // entry. Trying every row on its own therefore adds just RowLast, which gives 1.
  EXPECT_EQ(RegisterEachConsoleVariable(kRows), 1) << "only the last was still free";
  ASSERT_NE(Console().FindEntry("RowLast"), nullptr);

  Listen();
  Console().FindEntry("RowSpeed")->Execute("12");
  EXPECT_EQ(RowSpeed, 12) << "the entry writes the row's global";
  EXPECT_EQ(TakeOutput(), "RowSpeed = 12\n");
  // The entry wrote the global itself, so the default must be restored for the test that expects
  // 7.
  RowSpeed = 7;
}

TEST_F(ConsoleVariablesTest, ListsRegisterAsOneListAndStopAtTheFirstRefusal) {
  i32 taken = 0;
  CConsoleEntry first;
  first.InitIntVariable("rowtaken", taken);
  ASSERT_EQ(first.Register(), 1);
  // Spans cut the one table into lists without copying rows: first(2) is rows 0 and 1, subspan(2)
  // is rows 2 to 4.
  const std::span<const CConsoleVariableRow> rows(kRows);
  // RowSpeed and RowFlags, then RowScale, RowTaken (refused) and RowLast, then RowLast alone.
  EXPECT_EQ(RegisterConsoleVariableLists({rows.first(2), rows.subspan(2), rows.last(1)}), 3);
  EXPECT_NE(Console().FindEntry("RowScale"), nullptr);
  EXPECT_EQ(Console().FindEntry("RowLast"), nullptr) << "no row after the refused one, in no list";
  // RowLast is still free because the call above stopped before it, while RowSpeed was taken by
  // that call. The count is 1 + 0.
  EXPECT_EQ(RegisterConsoleVariableLists({rows.last(1), rows.first(1)}), 1)
      << "a list registered whole goes on to the next, which stops at a taken name";
  EXPECT_NE(Console().FindEntry("RowLast"), nullptr);
}

TEST_F(ConsoleVariablesTest, HelpListsEveryEntryWithItsDescription) {
  RegisterConsoleVariables(kRows);
  CConsoleEntry commands[3];
  commands[0].InitCommand("ping", &Ping).SetDescription("answers nothing");
  commands[1].InitIntFunction("twice", &Twice).SetDescription("doubles");
  // This one gets no description, so its help line must end after the usage, with no colon.
  commands[2].InitStringCommand("say", &Say);
  ASSERT_EQ(RegisterConsoleEntries(commands, 3), 3);
  ASSERT_EQ(RegisterConsoleHelp(), 1);
  EXPECT_EQ(RegisterConsoleHelp(), 0) << "registered once";

  struct Case {
    const char* entry;
    const char* line;
  };
  // A variable shows its current value, a command its argument and result types. Flags print in
  // decimal, so 0x30 reads 48, and an empty description leaves out the colon as well.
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
  // Help lists entries in registration order and includes itself, so the expected text walks the
  // console by index.
  for (i32 i = 0; i < Console().GetEntryCount(); ++i)
    expected += ConsoleHelpLine(*Console().GetEntry(i)) + "\n";
  // Then the command's own result line, as every command prints.
  EXPECT_EQ(TakeOutput(), expected + "Help() -> \n");
  // The expected text comes from the same function that Help is compared with, so one line spelled
  // out in full proves that the listing really holds the rows.
  EXPECT_NE(expected.find("RowLast = 9: after the taken one\n"), std::string::npos);
}

// The rows and their hand-built twins write these same two globals. Bit 0 starts set and bit 4
// clear, so each masked row has a change to make.
u32 rowWord = 0x1u;
i32 rowStored = 3;

// Rows over storage kept elsewhere and commands, listed in their places among the variables.
constexpr CConsoleVariableRow kMixedRows[] = {
    {"MixedPing", Ping, "answers nothing"},
    {"MixedStored", rowStored, "kept in a structure elsewhere", 0, 5},
    {"MixedSay", Say, "says it"},
    {"MixedTwice", Twice, "doubles 1 to 4", 1, 4},
    {"MixedLevel", SetLevel, "sets a level"},
    {"MixedAnswer", Answer, "answers"},
    {"MixedLength", Length, "counts, an empty text when none", ""},
    {"MixedTwiceDefault", Twice, "doubles 3 when given nothing", 3},
    {"MixedTwiceRangedDefault", Twice, "doubles 0 to 2, 2 when given nothing", 0, 2, 2},
    {"MixedLowBit", rowWord, "the word's low bit", CConsoleRowBitMask{0x1u}},
    {"MixedHighBit", rowWord, "the word's bit 4", CConsoleRowBitMask{0x10u}},
};

// The same entries built by hand, as the rows must build them.
std::vector<CConsoleEntry> HandBuiltMixedEntries() {
  // Entry i must stand for row i of kMixedRows, because the comparison below pairs them by index.
  std::vector<CConsoleEntry> e(11);
  e[0].InitCommand("MixedPing", Ping).SetDescription("answers nothing");
  e[1].InitIntVariable("MixedStored", rowStored).SetRange(0, 5)
      .SetDescription("kept in a structure elsewhere");
  e[2].InitStringCommand("MixedSay", Say).SetDescription("says it");
  e[3].InitIntFunction("MixedTwice", Twice).SetRange(1, 4).SetDescription("doubles 1 to 4");
  e[4].InitIntCommand("MixedLevel", SetLevel).SetDescription("sets a level");
  e[5].InitFunction("MixedAnswer", Answer).SetDescription("answers");
  e[6].InitStringFunction("MixedLength", Length).SetDefault("")
      .SetDescription("counts, an empty text when none");
  e[7].InitIntFunction("MixedTwiceDefault", Twice).SetDefault(3)
      .SetDescription("doubles 3 when given nothing");
  e[8].InitIntFunction("MixedTwiceRangedDefault", Twice).SetRange(0, 2).SetDefault(2)
      .SetDescription("doubles 0 to 2, 2 when given nothing");
  e[9].InitDwordVariable("MixedLowBit", rowWord).SetBitMask(0x1u)
      .SetDescription("the word's low bit");
  e[10].InitDwordVariable("MixedHighBit", rowWord).SetBitMask(0x10u)
      .SetDescription("the word's bit 4");
  return e;
}

// Two values of one kind compared by their bits: ranges and defaults of each kind alike.
bool SameValue(CConsoleValue a, CConsoleValue b) {
  if (a.kind != b.kind) return false;
  // Texts are compared by content, since equal texts may lie at different addresses. A null
  // pointer is read as empty because std::string cannot be built from null.
  if (a.kind == kConsoleText) return std::string(a.asText ? a.asText : "") == (b.asText ? b.asText : "");
  return a.asDword == b.asDword;
}

TEST_F(ConsoleVariablesTest, CommandAndStoredRowsBuildTheEntriesABuilderWould) {
  const std::vector<CConsoleEntry> expected = HandBuiltMixedEntries();
  // The loop indexes both tables with one counter, so unequal lengths must end the test here.
  ASSERT_EQ(expected.size(), std::size(kMixedRows));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const CConsoleEntry built = kMixedRows[i].Entry();
    const CConsoleEntry& want = expected[i];
    SCOPED_TRACE(want.GetName().Text());
    EXPECT_STREQ(built.GetName().Text(), want.GetName().Text());
    EXPECT_EQ(built.GetType(), want.GetType());
    EXPECT_STREQ(built.GetDescription().Text(), want.GetDescription().Text());
    EXPECT_TRUE(SameValue(built.GetMinimum(), want.GetMinimum()));
    EXPECT_TRUE(SameValue(built.GetMaximum(), want.GetMaximum()));
    EXPECT_TRUE(SameValue(built.GetDefault(), want.GetDefault()));
    EXPECT_EQ(built.GetBitMask(), want.GetBitMask());
  }
  ASSERT_EQ(RegisterConsoleVariables(kMixedRows), i32(std::size(kMixedRows)));
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_STREQ(Console().GetEntry(i32(i))->GetName().Text(), expected[i].GetName().Text())
        << "registered in the rows' order";
}

TEST_F(ConsoleVariablesTest, CommandAndStoredRowsRunAsTheirHandBuiltTwins) {
  ASSERT_EQ(RegisterConsoleVariables(kMixedRows), i32(std::size(kMixedRows)));
  std::vector<CConsoleEntry> twins = HandBuiltMixedEntries();
  struct Case {
    const char* entry;
    const char* argument;
  };
  // The order counts, as each case starts from the values the last one left. The stored value gets
  // 4, inside its range of 0 to 5, and then 6, outside it.
  const Case cases[] = {
      {"MixedPing", ""},          {"MixedStored", "4"},  {"MixedStored", "6"},
      {"MixedSay", "hello"},      {"MixedTwice", "3"},   {"MixedTwice", "5"},
      {"MixedLevel", "2"},        {"MixedAnswer", ""},   {"MixedLength", ""},
      {"MixedLength", "four"},    {"MixedTwiceDefault", ""}, {"MixedTwiceRangedDefault", ""},
      {"MixedTwiceRangedDefault", "3"}, {"MixedLowBit", "0"}, {"MixedHighBit", "1"},
  };
  Listen();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " " + c.argument);
    CConsoleEntry* twin = nullptr;
    for (CConsoleEntry& e : twins)
      if (std::strcmp(e.GetName().Text(), c.entry) == 0) twin = &e;
    ASSERT_NE(twin, nullptr);
    // Both entries act on the same globals, so the values are noted, the twin runs, and the values
    // are put back. Without that the row's entry would start from the twin's result and a
    // difference could go unseen.
    const u32 wordBefore = rowWord;
    const i32 storedBefore = rowStored;
    twin->Execute(c.argument);
    const std::string twinOutput = TakeOutput();
    const u32 twinWord = rowWord;
    const i32 twinStored = rowStored;
    rowWord = wordBefore;
    rowStored = storedBefore;
    Console().FindEntry(c.entry)->Execute(c.argument);
    EXPECT_EQ(TakeOutput(), twinOutput);
    EXPECT_EQ(rowWord, twinWord);
    EXPECT_EQ(rowStored, twinStored);
  }
  // The word goes from 0x1 to 0x0 with the low bit's "0", then to 0x10 with the high bit's "1".
  EXPECT_EQ(rowWord, 0x10u) << "the low bit cleared, bit 4 set, nothing else touched";
  rowWord = 0x1u;
  rowStored = 3;
}

}  // namespace
}  // namespace console_test
#undef TEST_ROWS
