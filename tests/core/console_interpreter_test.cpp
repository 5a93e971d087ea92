// The console line interpreter: blank lines, entry lookup, the accepted argument forms and
// the history kept by typed lines.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "console_fixture.h"

namespace console_test {
namespace {

using ConsoleInterpreterTest = ConsoleTest;

// One whole line as typed, with the name and its argument still together, the exact text printed
// and the value returned.
struct LineCase {
  const char* line;
  const char* output;
  i32 result;
};

// Run in order against the standard entries.
const LineCase kLineCases[] = {
    {"limit 5", "limit = 5\n", 1},
    {"  \tlimit\t6  ", "limit = 6\n", 1},
    {"limit=7", "limit = 7\n", 1},
    {"limit = 8", "limit = 8\n", 1},
    {"LIMIT 9", "limit = 9\n", 1},
    {"limit", "limit = 9\n", 1},
    {"limit(5)", "Bad arguments\n", 0},
    {"limit == 5", "Bad arguments\n", 0},
    {"twice(4)", "twice(4) -> 8\n", 1},
    {"twice ( 4 )", "twice(4) -> 8\n", 1},
    {"twice 4", "twice(4) -> 8\n", 1},
    {"twice = 4", "Bad arguments\n", 0},
    {"twice", "Not enough arguments\n", 0},
    {"say  \"two words\", more  ", "say(\"\"two words\", more\") -> \n", 1},
    {"say (x)", "say(\"x\") -> \n", 1},
    {"limitx 5", "translateUnknownCommand\n", 0},
    {"nothing", "translateUnknownCommand\n", 0},
    {"12 name", "translateUnknownCommand\n", 0},
    {"-3:name", "translateUnknownCommand\n", 0},
};

// The rows show that the accepted forms depend on the entry: a variable takes "limit=7" but not
// "limit(5)", and a function takes "twice(4)" but not "twice = 4". A string command receives its
// text unparsed, so inner quotes and commas survive while the outer blanks are dropped.
TEST_F(ConsoleInterpreterTest, LinesFindEntriesAndTheirArguments) {
  RegisterStandardEntries();
  for (const LineCase& c : kLineCases) {
    EXPECT_EQ(ConsoleExecuteLine(c.line, false), c.result) << c.line;
    EXPECT_EQ(TakeOutput(), c.output) << c.line;
  }
  // The last accepted assignment was "LIMIT 9", and the refused lines after it changed nothing.
  // Passing false kept every row out of the history.
  EXPECT_EQ(limit, 9);
  EXPECT_EQ(Console().GetHistoryCount(), 0);
}

// Empty, blank and null lines count as success. They are not remembered either, even though the
// flag asks for it.
TEST_F(ConsoleInterpreterTest, BlankLinesDoNothing) {
  RegisterStandardEntries();
  EXPECT_EQ(ConsoleExecuteLine("", true), 1);
  EXPECT_EQ(ConsoleExecuteLine(" \t  ", true), 1);
  EXPECT_EQ(ConsoleExecuteLine(nullptr, true), 1);
  EXPECT_EQ(TakeOutput(), "");
  EXPECT_EQ(Console().GetHistoryCount(), 0);
}

TEST_F(ConsoleInterpreterTest, NameMustEndAtASeparatorAndLaterEntriesWin) {
  i32 abc = 0;
  i32 number = 0;
  i32 go = 0;
  i32 goFast = 0;
  CConsoleEntry e[4];
  e[0].InitIntVariable("abc", abc);
  e[1].InitIntVariable("12", number);
  e[2].InitIntVariable("go", go);
  e[3].InitIntVariable("go fast", goFast);
  ASSERT_EQ(RegisterConsoleEntries(e, 4), 4);
  Listen();
  // "abc" is a prefix of this line, but the d that follows is not a separator, so no entry
  // matches.
  EXPECT_EQ(ConsoleExecuteLine("abcd 1", false), 0);
  EXPECT_EQ(ConsoleExecuteLine("ABC 1", false), 1);
  EXPECT_EQ(abc, 1);
  // Without a colon a line starting with a digit names an entry.
  EXPECT_EQ(ConsoleExecuteLine("12 34", false), 1);
  EXPECT_EQ(number, 34);
  // Both "go" and "go fast" fit this line, and the one registered later is chosen. The earlier
  // entry would have been given "fast 3", so registration order decides what the line means.
  EXPECT_EQ(ConsoleExecuteLine("go fast 3", false), 1);
  EXPECT_EQ(goFast, 3);
  EXPECT_EQ(go, 0);
  EXPECT_EQ(ConsoleExecuteLine("go=2", false), 1);
  EXPECT_EQ(go, 2);
}

TEST_F(ConsoleInterpreterTest, LinesAreCutTo259Characters) {
  RegisterStandardEntries();
  const std::string text(300, 'a');
  EXPECT_EQ(ConsoleExecuteLine(("say " + text).c_str(), true), 1);
  ASSERT_EQ(gCalls.size(), 1u);
  // The limit covers the whole line: "say " takes 4 of the 259 characters, which leaves 255 of the
  // 300 letters. The history below keeps the same cut line.
  EXPECT_EQ(gCalls[0], "say " + std::string(255, 'a') + "@0");
  ASSERT_EQ(Console().GetHistoryCount(), 1);
  EXPECT_EQ(std::string(Console().GetHistoryLine(0)).size(), 259u);
}

// Four lines leave three in the history. "LIMIT 1" replaces the earlier "  limit 1", since neither
// case nor leading blanks make a line different, and it takes the newest place. A line that names
// no entry is kept too.
TEST_F(ConsoleInterpreterTest, TypedLinesKeepOneCopyAtTheEnd) {
  RegisterStandardEntries();
  ConsoleExecuteLine("  limit 1", true);
  ConsoleExecuteLine("answer", true);
  ConsoleExecuteLine("LIMIT 1", true);
  ConsoleExecuteLine("unknown", true);
  ASSERT_EQ(Console().GetHistoryCount(), 3);
  EXPECT_STREQ(Console().GetHistoryLine(0), "answer");
  EXPECT_STREQ(Console().GetHistoryLine(1), "LIMIT 1");
  EXPECT_STREQ(Console().GetHistoryLine(2), "unknown");
  // An index outside the list gives null at either end.
  EXPECT_EQ(Console().GetHistoryLine(3), nullptr);
  EXPECT_EQ(Console().GetHistoryLine(-1), nullptr);
}

// The name of the entry running on this thread, or "none".
std::string RunningName() {
  const CConsoleEntry* running = RunningConsoleEntry();
  return running != nullptr ? running->GetName().Text() : "none";
}

// Called through the nested line, while the outer handler has not yet returned.
void RecordInner() { gCalls.push_back("inner sees " + RunningName()); }

// Runs the argument as a line of its own between two looks at the running entry, and a look
// from another thread, which runs no entry.
void RecordOuter(const char* line) {
  gCalls.push_back("outer sees " + RunningName());
  std::string elsewhere;
  // Joining at once lets the lambda write to the local string by reference, and the result is
  // complete before it is read.
  std::thread([&elsewhere] { elsewhere = RunningName(); }).join();
  gCalls.push_back("another thread sees " + elsewhere);
  ConsoleExecuteLine(line, false);
  // The nested line must put the outer entry back when it ends. If it merely cleared the running
  // entry, this would record "none".
  gCalls.push_back("outer sees " + RunningName());
}

TEST_F(ConsoleInterpreterTest, AHandlerSeesItsOwnEntryRunningAndTheOuterOneAfterANestedLine) {
  CConsoleEntry entries[2];
  entries[0].InitStringCommand("Outer", &RecordOuter);
  entries[1].InitCommand("Inner", &RecordInner);
  ASSERT_EQ(RegisterConsoleEntries(entries, 2), 2);
  EXPECT_EQ(RunningName(), "none");
  // The name matches "Outer" without regard to case, and "inner" is its argument, which the
  // handler then runs as a line.
  ConsoleExecuteLine("outer inner", false);
  const std::vector<std::string> expected = {"outer sees Outer", "another thread sees none",
                                             "inner sees Inner", "outer sees Outer"};
  EXPECT_EQ(gCalls, expected);
  EXPECT_EQ(RunningName(), "none") << "no entry runs once the line is done";
}

}  // namespace
}  // namespace console_test
