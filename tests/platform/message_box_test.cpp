// Message boxes: the default answer of each style, the report line, and boxes from other
// threads that are answered at once and queued for the main thread.
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/diagnostics.h"
#include "platform/threads.h"
#include "platform/window.h"

namespace {

using namespace platform;

// The list lives in a function-local static, so it exists from the first call on, and the reporter
// and the test bodies share the one instance.
std::vector<std::string>& BoxReports() {
  static std::vector<std::string> lines;
  return lines;
}
// Taken around the reporter's push_back, because a box asked for by another thread is reported
// while the main thread may be busy elsewhere.
std::mutex gReportsLock;

class MessageBoxes : public testing::Test {
 protected:
  void SetUp() override {
    // Closes whatever an earlier test left open, so the headless back end starts from nothing.
    ShutdownVideo();
    ASSERT_TRUE(InitVideo(VideoBackEndKind::Headless));
    BoxReports().clear();
    // The lambda captures nothing and reaches the lines through BoxReports(), so the reporter does
    // not depend on the fixture object staying alive.
    SetProblemReporter([](const char* line) {
      std::lock_guard<std::mutex> guard(gReportsLock);
      BoxReports().push_back(line);
    });
  }
  void TearDown() override {
    // Unhooked before the shutdown, so a line reported while video closes no longer lands in the
    // list.
    SetProblemReporter(nullptr);
    ShutdownVideo();
  }
};

TEST(MessageBoxAnswers, DefaultButtonOfEachStyle) {
  struct Case {
    u32 style;
    i32 answer;
  };
  const Case cases[] = {
      {kMessageBoxOk, kAnswerOk},
      {kMessageBoxOk | kMessageBoxIconError, kAnswerOk},
      {kMessageBoxOk | kMessageBoxDefaultButton2, kAnswerOk},  // no second button
      {kMessageBoxOkCancel, kAnswerOk},
      {kMessageBoxOkCancel | kMessageBoxDefaultButton2, kAnswerCancel},
      {kMessageBoxYesNo, kAnswerYes},
      {kMessageBoxYesNo | kMessageBoxIconQuestion | kMessageBoxDefaultButton2, kAnswerNo},
      {kMessageBoxYesNoCancel | kMessageBoxDefaultButton3, kAnswerCancel},
      {kMessageBoxAbortRetryIgnore | kMessageBoxDefaultButton3, kAnswerIgnore},
      {kMessageBoxRetryCancel, kAnswerRetry},
  };
  // A failing case prints its style in hex, which shows the combined flags.
  for (const Case& c : cases) EXPECT_EQ(DefaultMessageBoxAnswer(c.style), c.answer) << std::hex << c.style;
  i32 answers[3] = {};
  // The count is asserted first, because entries past the returned count would still hold the 0
  // they were initialised with.
  ASSERT_EQ(MessageBoxButtons(kMessageBoxYesNoCancel, answers), 3u);
  EXPECT_EQ(answers[0], kAnswerYes);
  EXPECT_EQ(answers[1], kAnswerNo);
  EXPECT_EQ(answers[2], kAnswerCancel);
}

TEST_F(MessageBoxes, HeadlessReportsTheLineAndAnswersAtOnce) {
  EXPECT_EQ(ShowMessageBox("Game isn't properly installed.\nPlease reinstall program.", "Error",
                           kMessageBoxOk),
            kAnswerOk);
  EXPECT_EQ(ShowMessageBoxWide(u"Quit \u20AC?", u"Orvanta", kMessageBoxYesNo | kMessageBoxDefaultButton2),
            kAnswerNo);
  ASSERT_EQ(BoxReports().size(), 2u);
  EXPECT_EQ(BoxReports()[0], "Error: Game isn't properly installed.\nPlease reinstall program.");
  // U+20AC becomes the single byte 0x80, its place in Windows-1252. The escape ends before the
  // question mark because that is no hex digit.
  EXPECT_EQ(BoxReports()[1], "Orvanta: Quit \x80?");
  EXPECT_EQ(PendingMessageBoxCount(), 0u);
}

// The asking thread fills the answers and the test reads them only after Join, so they need no
// lock.
struct Asker {
  u32 count = 1;
  std::vector<i32> answers;
};

u32 AskFromAnotherThread(void* raw) {
  auto* asker = static_cast<Asker*>(raw);
  for (u32 i = 0; i < asker->count; ++i) {
    asker->answers.push_back(ShowMessageBox("Script error", "Orvanta", kMessageBoxYesNo));
  }
  return 0;
}

TEST_F(MessageBoxes, AnotherThreadGetsTheDefaultAtOnceAndTheBoxIsQueued) {
  Asker asker;
  Thread thread;
  ASSERT_TRUE(thread.Start(&AskFromAnotherThread, &asker));
  thread.Join();  // returns without the main thread doing anything
  ASSERT_EQ(asker.answers, (std::vector<i32>{kAnswerYes}));
  EXPECT_EQ(PendingMessageBoxCount(), 1u);
  ASSERT_EQ(BoxReports().size(), 1u);
  EXPECT_EQ(BoxReports()[0], "Orvanta: Script error");

  WindowMessage message;
  // False means that no window message came back; the call is made for its side effect of emptying
  // the box queue.
  EXPECT_FALSE(PeekMessage(&message, true));  // the main thread's pump shows queued boxes
  EXPECT_EQ(PendingMessageBoxCount(), 0u);
}

TEST_F(MessageBoxes, TheQueueIsBounded) {
  Asker asker;
  // Four requests more than the queue holds: all of them get an answer, but just the first
  // kMessageBoxQueueLimit stay pending.
  asker.count = kMessageBoxQueueLimit + 4;
  Thread thread;
  ASSERT_TRUE(thread.Start(&AskFromAnotherThread, &asker));
  thread.Join();
  EXPECT_EQ(asker.answers.size(), kMessageBoxQueueLimit + 4);
  EXPECT_EQ(PendingMessageBoxCount(), kMessageBoxQueueLimit);
  size_t refused = 0;
  // Accepted boxes are reported too, so the lines are filtered by text; each match adds 1.
  for (const std::string& line : BoxReports()) refused += line.find("Too many message boxes") != std::string::npos;
  EXPECT_EQ(refused, 4u);
  // TearDown shuts video down once more, so a second call in a row has to be harmless.
  ShutdownVideo();  // shows what is still queued
  EXPECT_EQ(PendingMessageBoxCount(), 0u);
}

}  // namespace
