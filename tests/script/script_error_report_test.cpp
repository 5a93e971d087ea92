// The script error reporters: each line's exact text as the report hook receives it.
#include "script/script_error_report.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "sandbox/machine.h"

namespace {

// Holds the text of the latest report. Each call of the hook overwrites it, so a test must read it
// before the next report, and a reporter that sent two lines would leave just its second here.
std::string lastLine;
void CaptureLastLine(const char* line) { lastLine = line; }

// The callable takes just the machine, so reporters with different parameter lists fit one table.
// The expected text includes the leading newline, which counts towards the returned length.
struct ReportCase {
  std::function<i32(sandbox::Machine&)> report;
  const char* expected;
};

TEST(ScriptErrorReport, LinesNameTheNativeTheObjectAndTheValues) {
  sandbox::Machine machine;
  machine.SetReportHook(&CaptureLastLine);
  // Object and hex arguments print as eight uppercase digits padded with zeros, so 0xABCDEF
  // becomes 00ABCDEF, while plain integers print in signed decimal, as in SetX(-7). Spacing is
  // part of the contract too: the "At" line has a space before its last value.
  const ReportCase cases[] = {
      {[](sandbox::Machine& m) { return ReportScriptError(m, "GetMoney", 0); },
       "\nError in script -> (00000000)->GetMoney()"},
      {[](sandbox::Machine& m) { return ReportScriptErrorInt(m, "SetX", 0xABCDEF, -7); },
       "\nError in script -> (00ABCDEF)->SetX(-7)"},
      {[](sandbox::Machine& m) { return ReportScriptErrorInt3(m, "Move", 1, 1, 2, 3); },
       "\nError in script -> (00000001)->Move(1,2,3)"},
      {[](sandbox::Machine& m) {
         return ReportScriptErrorInt9(m, "Nine", 2, 1, 2, 3, 4, 5, 6, 7, 8, 9);
       },
       "\nError in script -> (00000002)->Nine(1,2,3,4,5,6,7,8,9)"},
      {[](sandbox::Machine& m) { return ReportScriptErrorString(m, "Find", 3, "tank"); },
       "\nError in script -> (00000003)->Find('tank')"},
      {[](sandbox::Machine& m) { return ReportScriptErrorIntString(m, "Say", 3, 4, "hi"); },
       "\nError in script -> (00000003)->Say(4,'hi')"},
      {[](sandbox::Machine& m) { return ReportScriptErrorStringIntInt(m, "At", 3, "a", 1, -2); },
       "\nError in script -> (00000003)->At('a',1, -2)"},
      {[](sandbox::Machine& m) {
         return ReportScriptErrorStringInt5(m, "Put", 3, "b", 1, 2, 3, 4, 5);
       },
       "\nError in script -> (00000003)->Put('b',1,2,3,4,5)"},
      {[](sandbox::Machine& m) { return ReportScriptErrorHex(m, "Attack", 0x10, 0xFFFFFFFF); },
       "\nError in script -> (00000010)->Attack(FFFFFFFF)"},
      {[](sandbox::Machine& m) { return ReportScriptErrorHexHex(m, "Link", 0x10, 0xA, 0xB); },
       "\nError in script -> (00000010)->Link(0000000A,0000000B)"},
      {[](sandbox::Machine& m) { return ReportNullArray(m, "GetAt"); },
       "\nError in script -> NULL array in call 'GetAt'"},
      {[](sandbox::Machine& m) { return ReportWrongArrayIndex(m, 3, "GetAt"); },
       "\nError in script -> wrong array index 3 in call 'GetAt'"},
      {[](sandbox::Machine& m) { return ReportCannotSortUnits(m); },
       "\nError in script -> can't sort units array"},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.expected);
    // Without this, a reporter that never reached the hook could be compared with text left by the
    // case before.
    lastLine.clear();
    // The result is the line's length with the newline and without a terminator: the GetMoney line
    // gives 42.
    EXPECT_EQ(c.report(machine), i32(std::string(c.expected).size()));
    EXPECT_EQ(lastLine, c.expected);
  }
}

TEST(ScriptErrorReport, LongTextIsCutNotOverrun) {
  sandbox::Machine machine;
  machine.SetReportHook(&CaptureLastLine);
  const std::string longText(5000, 'x');
  const i32 length = ReportScriptErrorString(machine, "Find", 0, longText.c_str());
  // The returned length is that of the cut line, not of the 5000 characters asked for, so it
  // differs from what snprintf would return. The 600 below is a ceiling for the test, not the
  // exact limit.
  EXPECT_EQ(size_t(length), lastLine.size());
  EXPECT_LT(lastLine.size(), 600u);
}

}  // namespace
