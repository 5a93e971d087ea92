// The shutdown-signal handler: one lock-free store, nothing else is safe in a handler.
#include "platform/shutdown_signals.h"

#include <signal.h>

#include <atomic>

namespace platform {
namespace {

constexpr int kShutdownSignals[] = {SIGTERM, SIGINT, SIGHUP};

std::atomic<int> requestedSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnShutdownSignal(int signal) {
  int none = 0;
  if (requestedSignal.compare_exchange_strong(none, signal)) return;
  // Asked again while the shutdown runs: the default action ends the process now.
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);
  sigaction(signal, &defaultAction, nullptr);
  raise(signal);
}

}  // namespace

bool InstallShutdownSignals() {
  struct sigaction action {};
  action.sa_handler = &OnShutdownSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted waits resume: the frame loop reads the request at its next frame.
  action.sa_flags = SA_RESTART;
  bool installed = true;
  for (int signal : kShutdownSignals) installed = sigaction(signal, &action, nullptr) == 0 && installed;
  return installed;
}

int RequestedShutdownSignal() { return requestedSignal.load(); }

void ClearShutdownRequest() { requestedSignal.store(0); }

}  // namespace platform
