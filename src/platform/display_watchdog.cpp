// SPDX-License-Identifier: GPL-3.0-or-later
// The display watchdog: a thread polling the connection's socket for the server's hang-up and a
// pipe for its wake-ups; its state is plain atomics and descriptors, so it may run on while the
// process exits.
#include "platform/display_watchdog.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "platform/display_loss.h"

namespace platform {
namespace {

// Long enough for a loaded machine's normal shutdown to leave the call it was in; the
// watchdog ends the process only when a display call outlasts it.
constexpr int kStuckCallGraceMs = 8000;
constexpr int kPollAfterLossMs = 100;
// A loss the error handlers recorded leaves the socket open: the watchdog looks now and then.
constexpr int kPollMs = 500;
constexpr int kDisplayLostExitStatus = 3;

std::atomic<bool> watching{false};
std::atomic<bool> stopRequested{false};
std::atomic<bool> faultHandedOver{false};
std::atomic<int> displayCalls{0};
std::atomic<DisplayLossEnd> lossEnd{nullptr};
int watchedSocket = -1;
int wakePipe[2] = {-1, -1};

void DefaultLossEnd(const char* reason) {
  std::fprintf(stderr, "The game's display was lost (%s); the game ends.\n", reason);
  _exit(kDisplayLostExitStatus);
}

void EndStuckProcess() {
  const char* reason = DisplayLossReason();
  const DisplayLossEnd end = lossEnd.load();
  (end != nullptr ? end : &DefaultLossEnd)(reason != nullptr ? reason : "unknown");
  DefaultLossEnd(reason != nullptr ? reason : "unknown");
}

// Safe in a signal handler: one write to a non-blocking pipe.
void WakeDisplayWatch() {
  if (wakePipe[1] < 0) return;
  const char byte = 1;
  const ssize_t written = write(wakePipe[1], &byte, 1);
  (void)written;
}

void DrainWakePipe() {
  char bytes[64];
  while (read(wakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

void* WatchdogProc(void*) {
  int stuckForMs = 0;
  for (;;) {
    const bool lost = DisplayLossReason() != nullptr;
    pollfd fds[2] = {{wakePipe[0], POLLIN, 0}, {watchedSocket, lost ? short(0) : short(POLLRDHUP), 0}};
    const int ready = poll(fds, lost ? 1 : 2, lost ? kPollAfterLossMs : kPollMs);
    if (ready > 0 && (fds[0].revents & POLLIN)) DrainWakePipe();
    if (stopRequested.load() && DisplayLossReason() == nullptr) return nullptr;
    if (!lost && ready > 0 && (fds[1].revents & POLLNVAL)) return nullptr;
    if (!lost && ready > 0 && (fds[1].revents & (POLLHUP | POLLERR | POLLRDHUP)))
      NoteDisplayLost("the X server closed the connection");
    if (DisplayLossReason() == nullptr) continue;
    if (faultHandedOver.load()) EndStuckProcess();
    stuckForMs = displayCalls.load() > 0 ? stuckForMs + kPollAfterLossMs : 0;
    if (stuckForMs >= kStuckCallGraceMs) EndStuckProcess();
  }
}

}  // namespace

void WatchDisplayConnection(int socket) {
  if (socket < 0 || watching.exchange(true)) return;
  if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  watchedSocket = socket;
  pthread_t thread;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  if (pthread_create(&thread, &attributes, &WatchdogProc, nullptr) != 0) watching.store(false);
  pthread_attr_destroy(&attributes);
}

void StopDisplayWatch() {
  if (!watching.load()) return;
  stopRequested.store(true);
  WakeDisplayWatch();
}

CDisplayCall::CDisplayCall() { displayCalls.fetch_add(1); }
CDisplayCall::~CDisplayCall() { displayCalls.fetch_sub(1); }

void SetDisplayLossEnd(DisplayLossEnd end) { lossEnd.store(end); }

bool HandOverFaultAfterDisplayLoss() {
  if (!watching.load() || DisplayLossReason() == nullptr) return false;
  faultHandedOver.store(true);
  WakeDisplayWatch();
  return true;
}

}  // namespace platform
