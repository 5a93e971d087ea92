// The in-game interface behind the scripts' slot: the input and key locks in the state word, the
// end picture's own flag, the bar mode and the message boxes queued for the frame; without a
// local interface none of them changes anything.
#include <gtest/gtest.h>

#include <functional>

#include "hud/interface_bar.h"
#include "hud/interface_fixture.h"
#include "hud/interface_manager.h"
#include "hud/interface_windows.h"
#include "hud/status_text.h"
#include "natives/script_interface.h"
#include "players/player_interface.h"
#include "ui/button.h"

namespace {

class ScriptInterfaceServerTest : public testing_support::InterfaceTest {
 protected:
  ScriptInterfaceServerTest() {
    previous = scriptInterface.Install(nullptr);
    shown = gameInterface.get();
    RegisterGameInterfaceServices(shown);
    ResetStatusText();
    InterfaceState = kDefaultInterfaceState;
  }
  ~ScriptInterfaceServerTest() override {
    ResetStatusText();
    InterfaceState = kDefaultInterfaceState;
    SetLocalInterfaceSlot(nullptr);
    scriptInterface.Install(previous);
  }
  IScriptInterface* previous = nullptr;
  CGameInterface* shown = nullptr;
};

TEST_F(ScriptInterfaceServerTest, TheLocksGoIntoTheStateWordAndTheEndPictureKeepsItsOwnFlag) {
  scriptInterface->SetInterfaceStateBits(kScriptInputLockBit, true);
  EXPECT_EQ(InterfaceState, kDefaultInterfaceState | kStateInputLocked);
  scriptInterface->SetInterfaceStateBits(kScriptKeysLockBit, true);
  EXPECT_EQ(InterfaceState, kDefaultInterfaceState | kStateInputLocked | kStateCameraLocked);
  scriptInterface->SetInterfaceStateBits(kScriptInputLockBit, false);
  EXPECT_EQ(InterfaceState, kDefaultInterfaceState | kStateCameraLocked);
  scriptInterface->SetInterfaceStateBits(kScriptEndPictureBit | kStateBarAtBottom, true);
  EXPECT_TRUE(ScriptEndPictureSet);
  EXPECT_EQ(InterfaceState & kStateQuitAfterGame, 0u) << "the picture must not quit the program";
  EXPECT_EQ(InterfaceState, kDefaultInterfaceState | kStateCameraLocked) << "other bits are not a script's";
}

// The mode is stored as the script gives it, and the bar's switch shows whether it is on.
TEST_F(ScriptInterfaceServerTest, TheBarModeIsStoredAsItIsAndChecksTheSwitch) {
  CRefPtr<CDialog> bar;
  bar.Attach(new CDialog);
  ASSERT_EQ(bar->Create(0, {0, 0, 100, 20}, nullptr), 1);
  InterfaceBarWindow = bar;
  auto* modeSwitch = new CButton;  // the bar holds it
  ASSERT_EQ(modeSwitch->Create(nullptr, 0, 0, {0, 0, 16, 16}, bar.Get(), kBarModeSwitch, nullptr), 1);
  scriptInterface->SetInterfaceBarMode(2);
  EXPECT_EQ(gameInterface->advancedMode, 2u);
  EXPECT_NE(modeSwitch->GetCheck(), 0);
  scriptInterface->SetInterfaceBarMode(0);
  EXPECT_EQ(gameInterface->advancedMode, 0u);
  EXPECT_EQ(modeSwitch->GetCheck(), 0);
  InterfaceBarWindow.Release();
}

// The script's boxes and the players' (an elimination's) alike: nothing waits for them, the
// next frame shows them.
TEST_F(ScriptInterfaceServerTest, MessageBoxesWaitForTheFrameUpToTheirCap) {
  const std::function<void(const CWideString&)> senders[] = {
      [](const CWideString& text) { scriptInterface->ShowMessageBox(text); },
      [](const CWideString& text) { playerInterfaces->ShowMessageBox(text); }};
  for (const auto& send : senders) {
    for (i32 i = 0; i < kMostQueuedScriptMessages + 3; ++i) send(CWideString(u"Hello"));
    EXPECT_EQ(QueuedScriptMessageCount(), kMostQueuedScriptMessages);
    ResetStatusText();
    EXPECT_EQ(QueuedScriptMessageCount(), 0);
  }
}

TEST_F(ScriptInterfaceServerTest, WithoutALocalInterfaceNothingChanges) {
  shown = nullptr;
  scriptInterface->SetInterfaceStateBits(kScriptInputLockBit | kScriptKeysLockBit, true);
  scriptInterface->SetInterfaceBarMode(2);
  scriptInterface->SelectInterfaceTab(0);
  EXPECT_EQ(InterfaceState, kDefaultInterfaceState);
  EXPECT_EQ(gameInterface->advancedMode, 0u);
}

}  // namespace
