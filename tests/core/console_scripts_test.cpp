// Console scripts: "@name" runs a file of console lines found through the virtual file
// system, loose or in an archive, line by line; a script that runs itself stops at the
// nesting limit.
#include <gtest/gtest.h>

#include <string>

#include "console_fixture.h"
#include "support/wd_archive_writer.h"

namespace console_test {
namespace {

class ConsoleScriptsTest : public ConsoleTest {
 protected:
  // A loose script under the data folder, registered with the file system.
  void PutScript(const std::string& name, const std::string& text) {
    ASSERT_TRUE(testing_support::TempFolder::WriteText(temp.Host(name), text));
    FileSystem().AddFile(temp.Game().c_str(), name.c_str());
  }

  i32 Count(const std::string& text, const std::string& piece) {
    i32 found = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos;
         at = text.find(piece, at + 1))
      ++found;
    return found;
  }
};

TEST_F(ConsoleScriptsTest, MissingScriptIsReported) {
  Listen();
  EXPECT_EQ(ConsoleExecuteLine("@missing.con", false), 0);
  EXPECT_EQ(TakeOutput(), "Cannot open file missing.con\n");
}

TEST_F(ConsoleScriptsTest, ScriptRunsEachLineInOrder) {
  RegisterStandardEntries();
  // Blank and unknown lines do not stop it; the last line needs no line feed.
  PutScript("start.con", "limit 7\n\n  bogus\nsetlevel 2\nping");
  EXPECT_EQ(ConsoleExecuteLine("@start.con", true), 1);
  EXPECT_EQ(TakeOutput(),
            "limit = 7\ntranslateUnknownCommand\nsetlevel(2) -> \nping() -> \n"
            "File start.con successfully read\n");
  EXPECT_EQ(limit, 7);
  // Only the typed line enters the history, not the script's lines.
  ASSERT_EQ(Console().GetHistoryCount(), 1);
  EXPECT_STREQ(Console().GetHistoryLine(0), "@start.con");
}

TEST_F(ConsoleScriptsTest, CarriageReturnsStayInTheLines) {
  RegisterStandardEntries();
  PutScript("dos.con", "ping\r\nlimit 5\r\n");
  EXPECT_EQ(ConsoleExecuteLine("@dos.con", false), 1);
  EXPECT_EQ(TakeOutput(),
            "translateUnknownCommand\nBad arguments\nFile dos.con successfully read\n");
  EXPECT_EQ(limit, 50);
  EXPECT_TRUE(gCalls.empty());
}

TEST_F(ConsoleScriptsTest, StartScriptsRunInTheOrderGivenAndMayNestThroughArchives) {
  RegisterStandardEntries();
  fixture::WdArchiveWriter archive;
  archive.Stamp(fixture::FileTimeFromUnix(1600000000)).Raw("inner.con", "setlevel 3\n");
  fixture::WriteHostFile(temp.Host("data.wd"), archive.Build(),
                         fixture::FileTimeFromUnix(1600000000));
  FileSystem().AddPath(temp.Game().c_str(), "*.wd");
  PutScript("autoexecEx.con", "setlevel 1\n@inner.con\n");
  PutScript("autoexec.con", "setlevel 2\n");
  EXPECT_EQ(ConsoleExecuteLine("@autoexecEx.con", false), 1);
  EXPECT_EQ(ConsoleExecuteLine("@autoexec.con", false), 1);
  const std::vector<std::string> calls = {"setlevel 1@0", "setlevel 3@0", "setlevel 2@0"};
  EXPECT_EQ(gCalls, calls);
  EXPECT_EQ(Count(TakeOutput(), "successfully read"), 3);
}

TEST_F(ConsoleScriptsTest, ScriptRunningItselfStopsAtTheNestingLimit) {
  RegisterStandardEntries();
  PutScript("self.con", "ping\n@self.con\n");
  EXPECT_EQ(ConsoleExecuteLine("@self.con", false), 1);
  EXPECT_EQ(gCalls.size(), size_t(kMaxScriptNesting));
  const std::string output = TakeOutput();
  EXPECT_EQ(Count(output, "Scripts nested too deeply, self.con not run\n"), 1);
  EXPECT_EQ(Count(output, "File self.con successfully read\n"), kMaxScriptNesting);
  // The depth is back to 0: the script runs whole again.
  gCalls.clear();
  EXPECT_EQ(ConsoleExecuteLine("@self.con", false), 1);
  EXPECT_EQ(gCalls.size(), size_t(kMaxScriptNesting));
}

// A script that runs itself more than once a level would start 2^16, 3^16 runs within the
// nesting limit, so long that the game never starts: one outermost script runs 256 at most,
// and the next outermost one has its own allowance.
TEST_F(ConsoleScriptsTest, ScriptsRunningThemselvesSeveralTimesStopAfterTheRunLimit) {
  RegisterStandardEntries();
  for (const char* lines : {"ping\n@self.con\n@self.con\n", "@self.con\n@self.con\n@self.con\nping\n"}) {
    SCOPED_TRACE(lines);
    PutScript("self.con", lines);
    gCalls.clear();
    EXPECT_EQ(ConsoleExecuteLine("@self.con", false), 1);
    EXPECT_EQ(gCalls.size(), size_t(kMaxScriptRuns));
    const std::string output = TakeOutput();
    EXPECT_EQ(Count(output, "File self.con successfully read\n"), kMaxScriptRuns);
    EXPECT_GT(Count(output, "Too many scripts run, self.con not run\n"), 0);
  }
  PutScript("once.con", "ping\n");
  gCalls.clear();
  EXPECT_EQ(ConsoleExecuteLine("@once.con", false), 1);
  EXPECT_EQ(gCalls.size(), 1u);
}

}  // namespace
}  // namespace console_test
