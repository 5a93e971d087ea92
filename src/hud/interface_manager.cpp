// Placeholder interface manager: the message log, the build and mode state, the close and
// pause rules; no window is drawn yet.
#include "hud/interface_manager.h"

#include <atomic>
#include <mutex>

#include "core/trace_log.h"
#include "frontend/front_end_state.h"
#include "frontend/player_profiles.h"
#include "gamedata/session_state.h"
#include "hud/compass.h"
#include "hud/frame_update.h"
#include "hud/front_end_stand_in.h"
#include "hud/interface_block.h"
#include "hud/interface_scheme.h"
#include "hud/status_text.h"
#include "hud/game_views.h"
#include "hud/view_layout.h"
#include "net/net_session.h"
#include "ui/input_system.h"
#include "ui/ui_manager.h"

CInterfaceManager* interfaceManager = nullptr;
u32 InterfaceState = kDefaultInterfaceState;
CServiceSlot<IInterfaceShell> interfaceShell("interface shell");
CServiceSlot<IInterfaceManager> interfaceService("interface manager");

namespace {

std::mutex messageMutex;
CWideString messages[kGameMessageLines];
i32 messageCount = 0;
i32 messageFirst = 0;

std::atomic<i32> displayWidth{0};
std::atomic<i32> displayHeight{0};
std::atomic<u32> updateCount{0};
std::atomic<bool> quitPending{false};
std::atomic<bool> pauseShown{false};
std::atomic<i32> interfaceMode{5};
// The next build puts the cursor in the middle of the screen.
bool centreCursor = true;

i32 CurrentGameMode() { return sessionState->GameMode(); }

}  // namespace

void ShowGameMessage(const char16_t* text) {
  if (!text) return;
  const CWideString line(text);
  const CNarrowString narrow = line.ToNarrow();
  WriteTraceLog("%s", narrow.Text());
  std::lock_guard<std::mutex> lock(messageMutex);
  if (messageCount < kGameMessageLines) {
    messages[(messageFirst + messageCount) % kGameMessageLines] = line;
    ++messageCount;
  } else {
    messages[messageFirst] = line;
    messageFirst = (messageFirst + 1) % kGameMessageLines;
  }
}

i32 GetGameMessageCount() {
  std::lock_guard<std::mutex> lock(messageMutex);
  return messageCount;
}

CWideString GetGameMessage(i32 index) {
  std::lock_guard<std::mutex> lock(messageMutex);
  if (index < 0 || index >= messageCount) return CWideString();
  return messages[(messageFirst + index) % kGameMessageLines];
}

void ClearGameMessages() {
  std::lock_guard<std::mutex> lock(messageMutex);
  for (CWideString& line : messages) line.Clear();
  messageCount = 0;
  messageFirst = 0;
}

void IInterfaceManager::SetDisplayModeSize(i32 width, i32 height) {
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
  // Its windows go first; the next manager reads its scheme again.
  CloseFrontEndStandIn();
  ForgetInterfaceScheme();
  ReleaseCompassTexture();
  interfaceService->OnManagerDestroyed();
  if (interfaceManager == this) interfaceManager = nullptr;
}

void IInterfaceManager::UpdateInterface(i32 flag) {
  updateCount.fetch_add(1);
  UpdateInterfaceFrame(flag);
}

void IInterfaceManager::BuildGameInterface(i32 width, i32 height, const char*, i32) {
  InterfaceState &= ~(kStateInputLocked | kStateCameraLocked);
  // A cursor left at the screen's corner would scroll the view from the first frame.
  if (centreCursor) {
    centreCursor = false;
    InputCursorPos = CInputCursorPos{width / 2 * 8, height / 2 * 8, 0};
  }
  // One mouse count is one pixel at 640 pixels wide, proportionally more on wider screens.
  MouseScale = 0.0125f * float(width);
}

u32 GetInterfaceUpdateCount() { return updateCount.load(); }

void IInterfaceManager::RequestClose(i32) {
  if (CurrentGameMode() == 4) {
    netSession->CloseNetSession();
    interfaceShell->RequestQuit();
    return;
  }
  quitPending.store(true);
}

bool IsQuitRequestPending() { return quitPending.load(); }

bool PauseGame(i32 pause) {
  const i32 mode = CurrentGameMode();
  if (mode != 0 && mode != 1) return false;
  if (!interfaceShell->SetLogicPaused(pause != 0)) return false;
  pauseShown.store(pause != 0);
  return true;
}

bool IsPauseShown() { return pauseShown.load(); }

void IInterfaceManager::CreateGameViews(i32 mode, i32) {
  BuildGameViews(mode);
  ResetStatusText();
  InterfaceState &= ~kStateViewsHidden;
  interfaceMode.store(mode);
  if (mode < 4) LayoutGameViews();
  // Until the interface manager builds its windows: the scheme's skins, and in the front end
  // the stand-in for its screens.
  CloseFrontEndStandIn();
  if (mode <= 4 && UseInterfaceScheme(kDefaultInterfaceScheme) && mode == 4) ShowFrontEndStandIn();
  if (mode < 4) LoadCompassTexture(CurrentInterfaceScheme().compass.Text());
  pauseShown.store(false);
  if (mode == 4 && quitPending.exchange(false)) interfaceShell->RequestQuit();
}

i32 GetInterfaceMode() { return interfaceMode.load(); }

bool IInterfaceManager::SaveInterfaceState(CStream& stream) { return SaveInterfaceBlock(stream); }
bool IInterfaceManager::LoadInterfaceState(CStream& stream) { return LoadInterfaceBlock(stream); }

void IInterfaceManager::MarkProfileChosen() {
  if (GetCurrentPlayerName().IsEmpty()) return;
  u32 state = frontEndState.load();
  while ((state & 0xFFFF) == 0 &&
         !frontEndState.compare_exchange_weak(state, (state & 0xFFFF0000u) | 1u)) {
  }
}
