// The shutdown-signal handler: one lock-free store and the grace's alarm, both safe in a
// handler.
#include "platform/shutdown_signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace platform {
namespace {

constexpr int kShutdownSignals[] = {SIGTERM, SIGINT, SIGHUP};

std::atomic<int> requestedSignal{0};
std::atomic<unsigned> graceSeconds{kShutdownGraceSeconds};
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<unsigned>::is_always_lock_free);

[[noreturn]] void EndBySignal(int signal) {
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);
  sigaction(signal, &defaultAction, nullptr);
  sigset_t pending;
  sigemptyset(&pending);
  sigaddset(&pending, signal);
  sigprocmask(SIG_UNBLOCK, &pending, nullptr);
  raise(signal);
  _exit(128 + signal);
}

void OnShutdownSignal(int signal) {
  int none = 0;
  if (requestedSignal.compare_exchange_strong(none, signal)) {
    alarm(graceSeconds.load());
    return;
  }
  // Asked again while the shutdown runs: the default action ends the process now.
  EndBySignal(signal);
}

// The grace is over and the program still runs: it ends as the signal asked.
void OnGraceOver(int) {
  const int signal = requestedSignal.load();
  EndBySignal(signal != 0 ? signal : SIGALRM);
}

}  // namespace

bool InstallShutdownSignals(unsigned grace) {
  graceSeconds.store(grace);
  struct sigaction action {};
  action.sa_handler = &OnShutdownSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted waits resume: the frame loop reads the request at its next frame.
  action.sa_flags = SA_RESTART;
  bool installed = true;
  for (int signal : kShutdownSignals) installed = sigaction(signal, &action, nullptr) == 0 && installed;
  struct sigaction graceAction {};
  graceAction.sa_handler = &OnGraceOver;
  sigemptyset(&graceAction.sa_mask);
  graceAction.sa_flags = SA_RESTART;
  return sigaction(SIGALRM, &graceAction, nullptr) == 0 && installed;
}

int RequestedShutdownSignal() { return requestedSignal.load(); }

void ClearShutdownRequest() {
  alarm(0);
  requestedSignal.store(0);
}

}  // namespace platform
