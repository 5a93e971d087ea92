// The status line's pending text and its default, and the mission's result message shown once.
#include "hud/status_text.h"

#include <gtest/gtest.h>

#include "ui/ui_manager.h"

namespace {

// Every test drives the same global status state: SetStatusBarText stores a text,
// ApplyPendingStatusText makes it the shown one, and Shown does the second step and reads the
// result. Because that state outlives a test, both SetUp and TearDown reset it. The line must be
// marked present before texts are set, since they are refused otherwise.
class StatusTextTest : public testing::Test {
 protected:
  void SetUp() override {
    SetStatusLinePresent(true);
    ResetStatusText();
  }
  void TearDown() override {
    SetStatusLinePresent(false);
    ResetStatusText();
    CUIManager::Shutdown();
  }
  static CWideString Shown() {
    ApplyPendingStatusText();
    return GetShownStatusText();
  }
};

// The refused text returns 0 and is not kept for later: once the line is present again there is
// nothing to apply.
TEST_F(StatusTextTest, WithoutTheLineNothingIsTaken) {
  SetStatusLinePresent(false);
  EXPECT_EQ(SetStatusBarText(u"paused", 0), 0);
  SetStatusLinePresent(true);
  EXPECT_FALSE(ApplyPendingStatusText());
}

// The second argument picks the slot: 1 stores the default, 0 the temporary text that covers it.
TEST_F(StatusTextTest, ADefaultWaitsBehindATemporaryTextAndAnEmptyTextBringsItBack) {
  EXPECT_EQ(SetStatusBarText(u"ready", 1), 1);
  EXPECT_EQ(Shown(), u"ready");
  SetStatusBarText(u"paused", 0);
  EXPECT_EQ(Shown(), u"paused");
  // The temporary text stays; the new default is kept for later.
  SetStatusBarText(u"connected", 1);
  EXPECT_EQ(Shown(), u"paused");
  SetStatusBarText(nullptr, 0);
  EXPECT_EQ(Shown(), u"connected");
  SetStatusBarText(u"", 0);
  EXPECT_EQ(Shown(), u"connected");
}

TEST_F(StatusTextTest, OfSeveralTextsBetweenFramesTheLastIsShown) {
  SetStatusBarText(u"one", 0);
  SetStatusBarText(u"two", 0);
  SetStatusBarText(u"three", 0);
  EXPECT_TRUE(ApplyPendingStatusText());
  EXPECT_EQ(GetShownStatusText(), u"three");
  // Applying consumes the pending text, so a second call without a new one reports false.
  EXPECT_FALSE(ApplyPendingStatusText());
}

TEST_F(StatusTextTest, TheResultMessageIsShownOncePerGameAndNullEndsWithSix) {
  EXPECT_EQ(GetMissionResultState(), -1);
  const i32 before = CUIManager::GetWindowCount();
  EXPECT_EQ(ShowMissionResultMessage(u"Victory"), 1);
  ShowQueuedMissionResult();
  const i32 windows = CUIManager::GetWindowCount();
  EXPECT_EQ(windows, before + 1);
  // The same game already showed its message, so queuing another leaves the window count at before
  // + 1.
  ShowMissionResultMessage(u"Victory");
  ShowQueuedMissionResult();
  EXPECT_EQ(CUIManager::GetWindowCount(), windows);
  ShowMissionResultMessage(nullptr);
  EXPECT_EQ(GetMissionResultState(), kMissionEndedWithoutMessage);
  ResetStatusText();
  EXPECT_EQ(GetMissionResultState(), -1);
}

}  // namespace
