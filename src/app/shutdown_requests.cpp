// Signals and the window's close turned into the quit request the frame loop already obeys.
#include "app/shutdown_requests.h"

#include "app/game_session.h"
#include "app/main_window.h"
#include "core/trace_log.h"
#include "hud/interface_manager.h"
#include "platform/shutdown_signals.h"

namespace {

bool signalSeen = false;

}  // namespace

void EndOnShutdownSignal() {
  const int signal = platform::RequestedShutdownSignal();
  if (signal == 0 || signalSeen) return;
  signalSeen = true;
  WriteTraceLog("Signal %d: shutting down\n", signal);
  RequestQuit();
}

void CloseMainWindowRequested() {
  if (GameSession().gameMode.load() == kGameModeFrontEnd) {
    interfaceService->RequestClose(1);
    return;
  }
  WriteTraceLog("Window closed: shutting down\n");
  RequestQuit();
}
