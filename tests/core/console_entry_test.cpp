// Console entries: the ten constructors' type words and ranges, registration, the modifiers,
// argument parsing with its messages, execution and the printed results.
#include "core/console_entry.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstring>
#include <string>

#include "console_fixture.h"
#include "platform/diagnostics.h"

namespace console_test {
namespace {

using ConsoleEntryTest = ConsoleTest;

TEST_F(ConsoleEntryTest, ConstructorsSetTypeWordsAndDefaultRanges) {
  i32 i = 0;
  u32 u = 0;
  float f = 0;
  CConsoleEntry e[10];
  e[0].InitIntVariable("a", i);
  e[1].InitDwordVariable("b", u);
  e[2].InitFloatVariable("c", f);
  e[3].InitCommand("d", &Ping);
  e[4].InitIntCommand("e", &SetLevel);
  e[5].InitStringCommand("f", &Say);
  e[6].InitFunction("g", &Answer);
  e[7].InitIntFunction("h", &Twice);
  e[8].InitStringFunction("i", &Length);
  e[9].InitStringMethod("j", &Greet, &greeting);
  // One type word for each entry above, in the same order. The string function and the string
  // method share 0x825, and what differs between them is the context pointer checked at the end.
  const u32 types[10] = {2, 3, 4, 0x811, 0x812, 0x815, 0x821, 0x822, 0x825, 0x825};
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(e[k].GetType(), types[k]) << k;
    EXPECT_TRUE(e[k].GetDescription().IsEmpty());
  }
  EXPECT_EQ(e[0].GetMinimum().asInt, INT_MIN);
  EXPECT_EQ(e[0].GetMaximum().asInt, INT_MAX);
  EXPECT_EQ(e[1].GetMinimum().asDword, 0u);
  EXPECT_EQ(e[1].GetMaximum().asDword, 0xFFFFFFFFu);
  EXPECT_EQ(e[2].GetMinimum().asFloat, -FLT_MAX);
  EXPECT_EQ(e[2].GetMaximum().asFloat, FLT_MAX);
  // A command without an argument has the empty range 0 to 0, while variables start with the full
  // range of their type.
  EXPECT_EQ(e[3].GetMinimum().asInt, 0);
  EXPECT_EQ(e[3].GetMaximum().asInt, 0);
  EXPECT_EQ(e[9].GetContext(), &greeting);
  EXPECT_EQ(e[8].GetContext(), nullptr);
}

TEST_F(ConsoleEntryTest, ModifiersSetRangeBitMaskAndDefault) {
  float f = 0;
  u32 u = 0;
  i32 i = 0;
  CConsoleEntry e;
  // Integer bounds given to a float entry are taken as floats.
  e.InitFloatVariable("f", f).SetRange(0, 2);
  EXPECT_EQ(e.GetMinimum().asFloat, 0.0f);
  EXPECT_EQ(e.GetMaximum().asFloat, 2.0f);
  // A bit mask turns the variable into a switch: the type keeps its 3 and gains a flag, and the
  // maximum drops to 1 whatever the mask is. The value typed is 0 or 1, not the mask's bits.
  e.InitDwordVariable("u", u).SetBitMask(0x30);
  EXPECT_EQ(e.GetType(), 3u | kConsoleBitMask);
  EXPECT_EQ(e.GetBitMask(), 0x30u);
  EXPECT_EQ(e.GetMaximum().asDword, 1u);
  e.InitIntFunction("i", &Twice).SetDefault(9);
  EXPECT_EQ(e.GetType(), 0x822u | kConsoleHasDefault);
  EXPECT_EQ(e.GetDefault().asInt, 9);
  // Re-initialising drops the modifiers.
  e.InitIntVariable("i", i);
  EXPECT_EQ(e.GetType(), 2u);
}

// The second entry is refused because lookup ignores case. Finding "speed" then prints "Speed =
// 1", which shows both that the first entry was kept and that output uses its registered spelling.
TEST_F(ConsoleEntryTest, RegistrationRefusesNamesDifferingOnlyInCase) {
  i32 first = 1;
  i32 second = 2;
  CConsoleEntry a;
  a.InitIntVariable("Speed", first);
  CConsoleEntry b;
  b.InitIntVariable("sPEED", second);
  EXPECT_EQ(a.Register(), 1);
  EXPECT_EQ(b.Register(), 0);
  EXPECT_EQ(Console().GetEntryCount(), 1);
  Listen();
  EXPECT_EQ(Console().FindEntry("speed")->Execute(""), 1);
  EXPECT_EQ(TakeOutput(), "Speed = 1\n");
}

TEST_F(ConsoleEntryTest, TableRegistrationKeepsOrderAndStopsAtFirstRefusal) {
  i32 v = 0;
  CConsoleEntry e[4];
  e[0].InitIntVariable("one", v);
  e[1].InitIntVariable("two", v);
  e[2].InitIntVariable("ONE", v);
  e[3].InitIntVariable("three", v);
  // The result counts the entries registered before the refusal. "ONE" clashes with "one", so the
  // answer is 2 and "three" is not registered although its name is free.
  EXPECT_EQ(RegisterConsoleEntries(e, 4), 2);
  ASSERT_EQ(Console().GetEntryCount(), 2);
  EXPECT_STREQ(Console().GetEntry(0)->GetName().Text(), "one");
  EXPECT_STREQ(Console().GetEntry(1)->GetName().Text(), "two");
  // An index past the last entry gives null.
  EXPECT_EQ(Console().GetEntry(2), nullptr);
  EXPECT_EQ(Console().FindEntry("three"), nullptr);
}

TEST_F(ConsoleEntryTest, NamesKeep259CharactersAndScrambledNamesAreRestored) {
  i32 v = 0;
  const std::string long259(259, 'n');
  CConsoleEntry e;
  e.InitIntVariable(long259.c_str(), v);
  EXPECT_EQ(std::string(e.GetName().Text()), long259);
  // A longer name is cut without an error, so two names that differ only after character 259 would
  // become equal.
  const std::string long300(300, 'm');
  e.InitIntVariable(long300.c_str(), v);
  EXPECT_EQ(e.GetName().Length(), 259);

  static constexpr CScrambledConsoleName kStored("debugReveal");
  // The cast matters where char is signed, since a byte of 0x80 or above would otherwise compare
  // as negative. InitCommand takes the scrambled text through the same parameter as a plain name
  // and ends up with the plain one.
  EXPECT_GE(u8(kStored.text[0]), 0x80);
  EXPECT_NE(std::strcmp(kStored.text, "debugReveal"), 0);
  e.InitCommand(kStored.text, &Ping);
  EXPECT_STREQ(e.GetName().Text(), "debugReveal");
}

// One call of Execute: the entry to look up, the argument text without the entry's name, the exact
// text printed and the value returned.
struct ExecuteCase {
  const char* entry;
  const char* argument;
  const char* output;
  i32 result;
};

// Run in order against the standard entries; later rows see the earlier rows' effects.
const ExecuteCase kExecuteCases[] = {
    {"limit", "200", "Value not in range\n", 0},
    {"limit", "", "limit = 50\n", 1},
    {"limit", "0x20", "limit = 32\n", 1},
    {"limit", "12abc", "Bad arguments\n", 0},
    {"limit", "-1", "Value not in range\n", 0},
    {"limit", "010", "limit = 8\n", 1},
    {"limit", "160", "limit = 160\n", 1},
    {"word", "-1", "word = 4294967295\n", 1},
    {"word", "4294967296", "word = 4294967295\n", 1},
    {"word", "0x", "Bad arguments\n", 0},
    {"word", "12", "word = 12\n", 1},
    {"scale", "1e3", "scale = 1000.000000\n", 1},
    {"scale", "1e39", "Value not in range\n", 0},
    {"scale", "nan", "Value not in range\n", 0},
    {"scale", "2.5x", "Bad arguments\n", 0},
    {"scale", "", "scale = 1000.000000\n", 1},
    {"flags", "1", "flags = 1\n", 1},
    {"flags", "", "flags = 1\n", 1},
    {"flags", "2", "Value not in range\n", 0},
    {"flags", "0", "flags = 0\n", 1},
    {"ping", "", "ping() -> \n", 1},
    {"ping", "ignored", "ping() -> \n", 1},
    {"setlevel", "", "Not enough arguments\n", 0},
    {"setlevel", "7", "setlevel(7) -> \n", 1},
    {"say", "\"hello\", there", "say(\"\"hello\", there\") -> \n", 1},
    {"say", "", "Not enough arguments\n", 0},
    {"answer", "", "answer() -> 42\n", 1},
    {"twice", "", "Not enough arguments\n", 0},
    {"twice", "21", "twice(21) -> 42\n", 1},
    {"twicedef", "", "twicedef(5) -> 10\n", 1},
    {"twicedef", "4", "twicedef(4) -> 8\n", 1},
    {"length", "abc", "length(\"abc\") -> 3\n", 1},
    {"greet", "you", "greet(\"you\") -> 7\n", 1},
};

// The rows share state, so reordering them changes what they expect. For example, "limit" with no
// argument prints 50 only because the refused 200 before it left the variable alone.
TEST_F(ConsoleEntryTest, ExecuteParsesRunsAndPrints) {
  RegisterStandardEntries();
  for (const ExecuteCase& c : kExecuteCases) {
    CConsoleEntry* entry = Console().FindEntry(c.entry);
    ASSERT_NE(entry, nullptr) << c.entry;
    EXPECT_EQ(entry->Execute(c.argument), c.result) << c.entry << " " << c.argument;
    // TakeOutput also empties the buffer, so each row is compared with its own output alone.
    EXPECT_EQ(TakeOutput(), c.output) << c.entry << " " << c.argument;
  }
  EXPECT_EQ(limit, 160);
  EXPECT_EQ(word, 12u);
  EXPECT_EQ(scale, 1000.0f);
  // The flags started at 0x11 with mask 4. The argument 1 made them 0x15, the refused 2 changed
  // nothing, and 0 brought them back to 0x11.
  EXPECT_EQ(flags, 0x11u);
  // Refused lines leave no call: setlevel appears once although it was executed twice. The twice
  // and length handlers do not log, and every tick is 0 because the test never advances it.
  const std::vector<std::string> calls = {"ping@0", "ping@0", "setlevel 7@0",
                                          "say \"hello\", there@0", "answer@0", "greet you@0"};
  EXPECT_EQ(gCalls, calls);
}

TEST_F(ConsoleEntryTest, BitMaskVariableTouchesOnlyItsBits) {
  RegisterStandardEntries();
  flags = 0;
  CConsoleEntry* entry = Console().FindEntry("flags");
  // The argument 1 sets the masked bit, so the variable becomes 4 rather than 1. In the second
  // half, 0 clears that bit and leaves the other 31 set.
  entry->Execute("1");
  EXPECT_EQ(flags, 4u);
  flags = 0xFFFFFFFFu;
  entry->Execute("0");
  EXPECT_EQ(flags, 0xFFFFFFFBu);
}

// A result of 0 does not mean that nothing happened. With no listener the variable is still
// written and the handler still called, but the result of printing is what comes back.
TEST_F(ConsoleEntryTest, WithoutListenerEntriesRunButReportZero) {
  RegisterStandardEntries();
  Console().ClearOutputListener();
  EXPECT_EQ(Console().FindEntry("limit")->Execute("12"), 0);
  EXPECT_EQ(limit, 12);
  EXPECT_EQ(Console().FindEntry("answer")->Execute(""), 0);
  EXPECT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(TakeOutput(), "");
}

// Global because the reporter is a plain function pointer and cannot carry a test's own state.
std::string gProblems;
void CaptureProblem(const char* line) { gProblems += std::string(line) + "|"; }

TEST_F(ConsoleEntryTest, PrintIsCutAt259CharactersAndNeedsAListener) {
  // Without a listener the text goes nowhere, not even to the problem sink, and the print
  // reports 0.
  gProblems.clear();
  platform::SetProblemReporter(&CaptureProblem);
  EXPECT_EQ(ConsolePrint(Console(), "%s\n", "early"), 0);
  EXPECT_EQ(ConsoleExecuteLine("unknown", false), 0);
  // Removes the reporter so that it does not stay installed for the tests that follow.
  platform::SetProblemReporter(nullptr);
  EXPECT_EQ(gProblems, "");
  Listen();
  const std::string text(400, 'x');
  // Cutting the text is not a failure: 259 of the 400 characters arrive and the result is still 1.
  EXPECT_EQ(ConsolePrint(Console(), "%s", text.c_str()), 1);
  EXPECT_EQ(TakeOutput(), std::string(259, 'x'));
  // Names with a percent sign print as they are.
  i32 v = 3;
  CConsoleEntry e;
  // If the name were used as a format string, %s would read an argument that was not passed and %n
  // would write through one. It has to reach the formatter as data.
  e.InitIntVariable("load%s%n", v).Register();
  Console().FindEntry("load%s%n")->Execute("");
  EXPECT_EQ(TakeOutput(), "load%s%n = 3\n");
}

TEST_F(ConsoleEntryTest, SettingTheListenerRunsItsLineWithoutHistory) {
  RegisterStandardEntries();
  Console().ClearOutputListener();
  // Without a listener the line is not run at all, so limit keeps its 50. With one, the result is
  // that of the line.
  EXPECT_EQ(Console().SetOutputListener(nullptr, "limit 3"), 0);
  EXPECT_EQ(limit, 50);
  EXPECT_EQ(Console().SetOutputListener(&Capture, "limit 3"), 1);
  EXPECT_EQ(limit, 3);
  EXPECT_EQ(TakeOutput(), "limit = 3\n");
  EXPECT_EQ(Console().GetHistoryCount(), 0);
}

}  // namespace
}  // namespace console_test
