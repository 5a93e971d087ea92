// Signals, the window's close and the display's loss turned into the quit request the frame
// loop already obeys.
#include "app/shutdown_requests.h"

#include <cstdio>
#include <cstdlib>

#include "app/game_session.h"
#include "app/main_window.h"
#include "core/trace_log.h"
#include "hud/interface_manager.h"
#include "platform/display_loss.h"
#include "platform/display_watchdog.h"
#include "platform/shutdown_signals.h"

namespace {

bool signalSeen = false;
bool displayLossSeen = false;
constexpr int kDisplayLostExitStatus = 3;
constexpr char kDisplayLostMessage[] = "The game's display was lost (%s); the game ends.\n";

// The frame thread stuck in the display's driver, or parked after a fault there: the shutdown
// cannot run on it, so the process ends from the watchdog's thread. Nothing is written now, and
// a save the logic thread is writing goes to its temporary name, renamed only once whole.
void EndWithStuckDisplay(const char* reason) {
  WriteTraceLog("Display lost (%s): the window's thread does not come back from the display; ending\n", reason);
  std::fprintf(stderr, kDisplayLostMessage, reason);
  std::fflush(nullptr);
  std::_Exit(kDisplayLostExitStatus);
}

}  // namespace

void InstallDisplayLossEnd() { platform::SetDisplayLossEnd(&EndWithStuckDisplay); }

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
  std::fprintf(stderr, kDisplayLostMessage, reason);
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
