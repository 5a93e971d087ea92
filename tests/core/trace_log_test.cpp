// The trace log's name, its emptying at the first line of a run, text mode and the problem
// reports that reach it.
#include "core/trace_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/diagnostics.h"
#include "platform/files.h"
#include "platform/host_info.h"
#include "support/temp_folder.h"

namespace {

class TraceLog : public testing::Test {
 protected:
  void SetUp() override {
    CloseTraceLog();
    SetTraceLogFolder(folder.Game().c_str());
  }
  void TearDown() override {
    platform::SetProblemReporter(nullptr);
    CloseTraceLog();
    SetTraceLogFolder(nullptr);
  }
  std::string LogText() const {
    return testing_support::TempFolder::ReadText(
        folder.Host(platform::ComputerName() + "-Trace.txt"));
  }

  testing_support::TempFolder folder;
};

TEST_F(TraceLog, NamedAfterTheComputer) {
  EXPECT_STREQ(TraceLogPath().Text(),
               (folder.Game() + "\\" + platform::ComputerName() + "-Trace.txt").c_str());
  SetTraceLogFolder((folder.Game() + "\\").c_str());
  EXPECT_STREQ(TraceLogPath().Text(),
               (folder.Game() + "\\" + platform::ComputerName() + "-Trace.txt").c_str());
  // Without a folder of its own: the file system's output folder, empty until it starts.
  SetTraceLogFolder(nullptr);
  EXPECT_STREQ(TraceLogPath().Text(), (platform::ComputerName() + "-Trace.txt").c_str());
}

TEST_F(TraceLog, PiecesJoinAndLineFeedsBecomeLineEnds) {
  EXPECT_TRUE(WriteTraceLog("a"));
  EXPECT_TRUE(WriteTraceLog("b\n"));
  EXPECT_EQ(LogText(), "ab\r\n");
  EXPECT_TRUE(WriteTraceLog("%s %d\n%s", "tick", 20, "x"));
  EXPECT_EQ(LogText(), "ab\r\ntick 20\r\nx");
}

TEST_F(TraceLog, EachRunStartsEmpty) {
  ASSERT_TRUE(testing_support::TempFolder::WriteText(
      folder.Host(platform::ComputerName() + "-Trace.txt"), "last run\r\n"));
  EXPECT_TRUE(WriteTraceLog("first\n"));
  EXPECT_EQ(LogText(), "first\r\n");
  CloseTraceLog();
  EXPECT_TRUE(WriteTraceLog("second\n"));
  EXPECT_EQ(LogText(), "second\r\n");
}

// A thread still winding down after the program's end closed the log adds its line to the
// run's log; before, that line started a new run and emptied the log of the whole run.
TEST_F(TraceLog, ALineAfterTheRunsEndIsAddedToItsLog) {
  EXPECT_TRUE(WriteTraceLog("run\n"));
  EndTraceLogRun();
  EXPECT_TRUE(WriteTraceLog("late\n"));
  EXPECT_EQ(LogText(), "run\r\nlate\r\n");
  // A new run after it starts empty again.
  CloseTraceLog();
  EXPECT_TRUE(WriteTraceLog("next\n"));
  EXPECT_EQ(LogText(), "next\r\n");
}

TEST_F(TraceLog, LongMessagesAreCut) {
  const std::string longText(5000, 'z');
  EXPECT_TRUE(WriteTraceLog("%s", longText.c_str()));
  EXPECT_EQ(LogText(), std::string(2047, 'z'));
}

TEST_F(TraceLog, AMissingFolderIsCreatedAsForAGameFile) {
  SetTraceLogFolder(folder.Game("later/logs").c_str());
  EXPECT_TRUE(WriteTraceLog("kept\n"));
  EXPECT_EQ(testing_support::TempFolder::ReadText(
                folder.Host("later/logs/" + platform::ComputerName() + "-Trace.txt")),
            "kept\r\n");
}

// The lines the log could not take go to the standard error, so a full disk loses none.
TEST_F(TraceLog, AFailedOpenIsSaidOnceOnTheStandardErrorWithTheLostLinesAndRetried) {
  // A file where the folder should be: neither the folder nor the log can be made.
  ASSERT_TRUE(testing_support::TempFolder::WriteText(folder.Host("blocked"), "a file"));
  SetTraceLogFolder(folder.Game("blocked").c_str());
  testing::internal::CaptureStderr();
  EXPECT_FALSE(WriteTraceLog("lost\n"));
  EXPECT_FALSE(WriteTraceLog("lost again\n"));
  const std::string said = testing::internal::GetCapturedStderr();
  const std::string path = folder.Game("blocked") + "\\" + platform::ComputerName() + "-Trace.txt";
  EXPECT_EQ(said, "Couldn't open the trace log " + path + "\nlost\nlost again\n");

  ASSERT_EQ(std::remove(folder.Host("blocked").c_str()), 0);
  EXPECT_TRUE(WriteTraceLog("kept\n"));
  EXPECT_EQ(testing_support::TempFolder::ReadText(
                folder.Host("blocked/" + platform::ComputerName() + "-Trace.txt")),
            "kept\r\n");
}

TEST_F(TraceLog, ProblemReportsReachTheLog) {
  InstallTraceLogReporter();
  WriteTraceLog("start\n");
  platform::ReportProblem("settings line %d damaged", 3);
  EXPECT_EQ(LogText(), "start\r\nsettings line 3 damaged\r\n");
}

}  // namespace
