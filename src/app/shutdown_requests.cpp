// Signals, the window's close and the display's loss turned into the quit request the frame
// loop already obeys.
#include "app/shutdown_requests.h"

#include <cstdio>

#include "app/game_session.h"
#include "app/main_window.h"
#include "core/trace_log.h"
#include "hud/interface_manager.h"
#include "platform/display_loss.h"
#include "platform/shutdown_signals.h"

namespace {

bool signalSeen = false;
bool displayLossSeen = false;
constexpr int kDisplayLostExitStatus = 3;

}  // namespace

void EndOnShutdownSignal() {
  const int signal = platform::RequestedShutdownSignal();
  if (signal == 0 || signalSeen) return;
  signalSeen = true;
  WriteTraceLog("Signal %d: shutting down\n", signal);
  RequestQuit();
}

void EndOnDisplayLoss() {
  const char* reason = platform::DisplayLossReason();
  if (reason == nullptr || displayLossSeen) return;
  displayLossSeen = true;
  WriteTraceLog("Display lost (%s): shutting down\n", reason);
  std::fprintf(stderr, "The game's display was lost (%s); the game ends.\n", reason);
  RequestQuit();
}

int ProcessExitStatus() { return displayLossSeen ? kDisplayLostExitStatus : 0; }

void CloseMainWindowRequested() {
  if (GameSession().gameMode.load() == kGameModeFrontEnd) {
    interfaceService->RequestClose(1);
    return;
  }
  WriteTraceLog("Window closed: shutting down\n");
  RequestQuit();
}
