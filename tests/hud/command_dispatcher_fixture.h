// The interface's immediate commands' fixture: the selection tests' world with recording fakes
// of the shell (pause, speed, quick save, restart), the session and the session state, the game
// views of a single-player game and the camera of view 0.
#pragma once

#include <utility>
#include <vector>

#include "hud/game_interface_command_dispatcher.h"
#include "hud/interface_settings.h"
#include "hud/message_log.h"
#include "hud/order_packets.h"
#include "hud/selection_fixture.h"
#include "objects/order.h"

namespace testing_support {

// Recording fakes take the places of the session, the session state and the shell, so a test can
// press a command key and read what reached each of them. Run hands a command number to the
// interface's dispatcher; the fakes then hold packets, pause calls and counters. The shell writes
// its pause into the state fake, which the constructor links before a command runs. The slots are
// members, so the fakes are installed before the constructor body builds the single view.
struct TDispatchSession : IOrderSession {
  bool IsSessionControlled() override { return controlled; }
  u32 SessionFlags() override { return flags; }
  bool QueueLocalCommand(const u8* data, u32 length) override {
    queued.emplace_back(data, data + length);
    return true;
  }
  i32 HostSlot() override { return 1; }
  bool IsSlotConnected(i32 slot) override { return slot == 1; }
  bool controlled = false;
  u32 flags = 0;
  std::vector<std::vector<u8>> queued;
};

struct TDispatchState : ISessionState {
  i32 GameMode() override { return kGameModeSinglePlayer; }
  bool IsGamePaused() override { return paused; }
  u32 CampaignInterfaceMask() override { return mask; }
  bool paused = false;
  u32 mask = 0;
};

struct TDispatchShell : IInterfaceShell {
  bool SetLogicPaused(bool pause) override {
    pauses.push_back(pause);
    state->paused = pause;
    return true;
  }
  u32 TickRate() override { return rate; }
  void SetTickRate(u32 newRate, i32) override { rate = newRate; }
  i32 QuickSave() override {
    ++quickSaves;
    return 1;
  }
  i32 RestartMission() override {
    ++restarts;
    return 1;
  }
  TDispatchState* state = nullptr;
  std::vector<bool> pauses;
  u32 rate = 20;
  i32 quickSaves = 0;
  i32 restarts = 0;
};

class CommandDispatcherTest : public SelectionTest {
 protected:
  CommandDispatcherTest() {
    shell.state = &state;
    IInterfaceManager().SetDisplayModeSize(640, 480);
    InterfaceState = kDefaultInterfaceState;
    IInterfaceManager().CreateGameViews(1, 0);
    CCamera::OnGameModeChange(1);
    CCamera::SelectView(0);
    CurrentCamera.layer = 0;
    ClearGameMessages();
    local->orderQueue.RemoveAll();
  }
  // Puts back the mode defaults, the four views, the cameras and the display size, which live
  // outside the fixture and would carry over into the next test.
  ~CommandDispatcherTest() override {
    SetAdvancedModeDefault(0);
    SetCursorTooltipModeDefault(0);
    IInterfaceManager().CreateGameViews(4, 0);
    CCamera::InitCameras();
    InterfaceState = kDefaultInterfaceState;
    IInterfaceManager().SetDisplayModeSize(0, 0);
    ClearGameMessages();
  }
  void Run(u32 command, u32 down = 1) { Ui().ExecuteCommand(command, down, 0); }
  std::vector<u32> QueuedCommands() const {
    std::vector<u32> out;
    // An entry without an order reads as 0, so the list keeps one number for each queue entry.
    for (const CQueuedOrder& entry : local->orderQueue) out.push_back(entry.order ? entry.order->commandId : 0);
    return out;
  }
  CCamera& Camera() { return *ViewCamera(CurrentViewIndex); }
  // The cell the camera ends at once its glide has run.
  std::pair<i32, i32> CameraCellAfterGlide() {
    // Twenty steps let a glide finish; the casts then drop the fraction, so x 40.5 reads as cell
    // 40.
    for (i32 i = 0; i < 20; ++i) CCamera::StepAll();
    return {i32(Camera().x), i32(Camera().y)};
  }

  TDispatchSession session;
  TDispatchShell shell;
  TDispatchState state;
  // Declared after the fakes, so the slots are destroyed first and do not outlive what they refer
  // to.
  ScopedService<IOrderSession> sessionSlot{orderSession, session};
  ScopedService<IInterfaceShell> shellSlot{interfaceShell, shell};
  ScopedService<ISessionState> stateSlot{sessionState, state};
};

}  // namespace testing_support
