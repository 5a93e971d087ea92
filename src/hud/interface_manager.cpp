// The interface manager: the build and mode state, the close and pause rules.
#include "hud/interface_manager.h"

#include <atomic>

#include "frontend/front_end_state.h"
#include "frontend/player_profiles.h"
#include "gamedata/session_state.h"
#include "gamedata/worlds.h"
#include "hud/chat_entry.h"
#include "hud/compass.h"
#include "hud/game_interface.h"
#include "hud/frame_update.h"
#include "hud/background_files.h"
#include "hud/background_screens.h"
#include "hud/briefing_dialog.h"
#include "hud/interface_block.h"
#include "hud/interface_scheme.h"
#include "hud/interface_windows.h"
#include "hud/music_countdown.h"
#include "hud/screen_switcher.h"
#include "hud/status_text.h"
#include "hud/game_views.h"
#include "hud/view_layout.h"
#include "net/net_session.h"
#include "ui/input_system.h"
#include "ui/skin_set.h"
#include "ui/ui_manager.h"

CInterfaceManager* interfaceManager = nullptr;
u32 InterfaceState = kDefaultInterfaceState;
CServiceSlot<IInterfaceShell> interfaceShell("interface shell");
CServiceSlot<IInterfaceManager> interfaceService("interface manager");

namespace {

std::atomic<i32> displayWidth{0};
std::atomic<i32> displayHeight{0};
std::atomic<u32> updateCount{0};
std::atomic<bool> pauseShown{false};
// The player paused while a window (a briefing, a message box, a dialog) held the game paused
// around itself: that window's resume at its close is the player's pause from then on.
std::atomic<bool> playerPauseUnderWindow{false};
std::atomic<i32> interfaceMode{5};
// The next build puts the cursor in the middle of the screen.
bool centreCursor = true;

i32 CurrentGameMode() { return sessionState->GameMode(); }
// A person pauses only a game of one's own: a network game pauses through its session.
bool InPausableMode() { return CurrentGameMode() == 0 || CurrentGameMode() == 1; }

void ShowPause(bool pause) {
  pauseShown.store(pause);
  if (CGameInterface* local = LocalInterface()) local->ShowPauseState(pause);
}

}  // namespace

void IInterfaceManager::SetDisplayModeSize(i32 width, i32 height) {
  InterfaceState &= ~(kStateQuitAfterGame | kStateViewsHidden);
  displayWidth.store(width);
  displayHeight.store(height);
}

i32 GetDisplayModeWidth() { return displayWidth.load(); }
i32 GetDisplayModeHeight() { return displayHeight.load(); }

CInterfaceManager::CInterfaceManager() {
  interfaceManager = this;
  ButtonPresses = CButtonPresses{};
  InterfaceState &= ~(kStateInputLocked | kStateCameraLocked);
  centreCursor = true;
  interfaceService->OnManagerCreated();
}

CInterfaceManager::~CInterfaceManager() {
  // Its windows go first, with the pictures the end screens and cut-scenes kept and the
  // briefing the frame holds; the next manager reads its scheme again.
  frontEndScreens->CloseStatisticsScreen(1);
  frontEndScreens->CloseMissionScreen(1);
  frontEndScreens->CloseCutscene(0, 1);
  frontEndScreens->CloseMissionButton();
  EndCurrentScreen();
  DestroyInterfaceWindows(0);
  ClearPendingBriefing();
  ForgetInterfaceScheme();
  ReleaseCompassTexture();
  interfaceService->OnManagerDestroyed();
  // The shell's start-up may enter the first game mode before it constructs the manager, so the
  // mode waits for the first views from the start of the process and again once the manager goes.
  interfaceMode.store(5);
  if (interfaceManager == this) interfaceManager = nullptr;
}

void IInterfaceManager::UpdateInterface(i32 flag) {
  updateCount.fetch_add(1);
  UpdateInterfaceFrame(flag);
}

void IInterfaceManager::BuildGameInterface(i32 width, i32 height, const char* schemeName, i32 noWindows) {
  ::BuildGameInterface(width, height, schemeName, noWindows);
}

i32 BuildGameInterface(i32 width, i32 height, const char* schemeName, i32 noWindows) {
  InterfaceState &= ~(kStateInputLocked | kStateCameraLocked);
  displayWidth.store(width);
  displayHeight.store(height);
  // Before the first game mode only the size is taken: the mode's own build follows.
  if (interfaceMode.load() > 4) return 1;
  DestroyInterfaceWindows(0);
  // The shell's own build names no scheme: the one in use stays.
  if (schemeName != nullptr) UseInterfaceScheme(schemeName);
  // The first build can come before the graphics device takes textures: a game's build takes the
  // scheme's compass when it is not held yet.
  if (interfaceMode.load() < 4 && !HasCompassTexture()) LoadCompassTexture(CurrentInterfaceScheme().compass.Text());
  // A cursor left at the screen's corner would scroll the view from the first frame.
  if (centreCursor) {
    centreCursor = false;
    InputCursorPos = CInputCursorPos{width / 2 * 8, height / 2 * 8, 0};
  }
  // One mouse count is one pixel at 640 pixels wide, proportionally more on wider screens.
  MouseScale = 0.0125f * float(width);
  if (noWindows) return 1;
  if (interfaceMode.load() == 4) {
    // The end of a game that asked to quit afterwards (or whose window was closed) quits.
    if (InterfaceState & kStateQuitAfterGame) {
      interfaceShell->RequestQuit();
      return 1;
    }
    LoadMainMenuLayout(width, height);
    // Before the skins are read there is nothing to build the screens from.
    if (GetSkin(0) == nullptr) return 0;
    return ShowFrontEndScreen(-1);
  }
  frontEndScreens->ResetMissionButtonRequests();
  return CreateGameWindows();
}

u32 GetInterfaceUpdateCount() { return updateCount.load(); }

void IInterfaceManager::RequestClose(i32) {
  if (CurrentGameMode() == 4) {
    netSession->CloseNetSession();
    interfaceShell->RequestQuit();
    return;
  }
  SetMissionResultState(kMissionEndedWithoutMessage);
  InterfaceState |= kStateCloseRequested;
}

bool IsQuitRequestPending() { return (InterfaceState & kStateCloseRequested) != 0; }

bool PauseGame(i32 pause) {
  if (!InPausableMode()) return false;
  if (pause == 0 && playerPauseUnderWindow.exchange(false)) {
    ShowPause(true);
    return false;
  }
  if (!interfaceShell->SetLogicPaused(pause != 0)) return false;
  ShowPause(pause != 0);
  return true;
}

bool PlayerPauseGame(i32 pause) {
  if (!InPausableMode()) return false;
  if (pause == 0) {
    playerPauseUnderWindow.store(false);
    return PauseGame(0);
  }
  if (!sessionState->IsGamePaused()) return PauseGame(1);
  playerPauseUnderWindow.store(true);
  ShowPause(true);
  return true;
}

bool IsPauseShown() { return pauseShown.load(); }

void IInterfaceManager::CreateGameViews(i32 mode, i32 build) {
  BuildGameViews(mode);
  ResetChatRecipient();
  ResetStatusText(mode >= 4 ? QueuedBoxes::Keep : QueuedBoxes::Drop);
  SetMusicCountdown(0);
  pauseShown.store(false);
  playerPauseUnderWindow.store(false);
  if (mode >= 4) {
    InterfaceState &= ~kStateViewsHidden;
    if (InterfaceState & kStateCloseRequested) {
      InterfaceState &= ~kStateCloseRequested;
      interfaceMode.store(mode);
      DestroyInterfaceWindows(0);
      interfaceShell->RequestQuit();
      return;
    }
    AdjustScreenCodeAfterGame(interfaceMode.load() == 3);
  }
  interfaceMode.store(mode);
  // The views take their rectangles even when no window is built, so their cameras have a viewport.
  if (mode < 4) LayoutGameViews();
  if (!build) {
    DestroyInterfaceWindows(0);
    return;
  }
  bool anyWorld = false;
  for (CLevel* world : worlds) anyWorld = anyWorld || world != nullptr;
  if (mode >= 4 || anyWorld)
    ::BuildGameInterface(GetDisplayModeWidth(), GetDisplayModeHeight(), kDefaultInterfaceScheme, 0);
}

void AdjustScreenCodeAfterGame(bool fromEditor) {
  u32 code = frontEndState.load();
  const u32 kind = code & 0xFF, page = (code >> 8) & 0xFF, flags = code & 0xFF0000u;
  auto with = [&](u32 newKind, u32 newPage) { return (code & ~0xFFFFFFu) | flags | (newPage << 8) | newKind; };
  // Games end without statistics to show and without an online lobby here: a front-end screen
  // other than the first two goes back to the screen its page belongs to.
  if (kind != 0 && kind != 1 && !(flags & 0x10000u)) {
    if (page == 0) code = with(3, 0);
    else if (page == 0xFF) code = with(4, 0xFF);
    else code = with(1, 0);
  }
  if (fromEditor) code = with(1, 0);
  frontEndState.store(code);
}

i32 GetInterfaceMode() { return interfaceMode.load(); }

void IInterfaceManager::RebuildPanels(CGameInterface* gameInterface) {
  if (gameInterface != nullptr && gameInterface == LocalInterface()) RebuildGameWindows();
}

bool IInterfaceManager::SaveInterfaceState(CStream& stream) { return SaveInterfaceBlock(stream); }
bool IInterfaceManager::LoadInterfaceState(CStream& stream) { return LoadInterfaceBlock(stream); }

void RestorePauseShown(bool shownBefore) {
  pauseShown.store(shownBefore && InPausableMode() && sessionState->IsGamePaused());
}

void IInterfaceManager::MarkProfileChosen() {
  if (GetCurrentPlayerName().IsEmpty()) return;
  u32 state = frontEndState.load();
  while ((state & 0xFFFF) == 0 &&
         !frontEndState.compare_exchange_weak(state, (state & 0xFFFF0000u) | 1u)) {
  }
}
