// SPDX-License-Identifier: GPL-3.0-or-later
// Guards the end of a game whose display is lost. The display library learns of a dead X server
// only inside a call that reads from it; a drawing driver that talks to the server on its own
// (a swap of buffers) may instead spin or wait there for ever, and a call that met the broken
// connection may fault in the library. The watchdog, a thread of its own, sees the server close
// the connection's socket, records the loss as the error handlers do, and, when the thread that
// was inside a display call has not come back a grace period after the loss, ends the process
// by the fallback: the normal shutdown cannot run on a thread that never returns.
#pragma once

namespace platform {

// Starts watching the socket of the display connection (the first one given; later calls do
// nothing). The loss it records reads "the X server closed the connection".
void WatchDisplayConnection(int socket);
// Ends the watch before a display that still stands is closed, so a reused descriptor is never
// taken for the display's. After a loss the watch stays until the process ends.
void StopDisplayWatch();

// Held by a thread for the length of one call into the display library or its drawing driver.
class CDisplayCall {
 public:
  CDisplayCall();
  ~CDisplayCall();
  CDisplayCall(const CDisplayCall&) = delete;
  CDisplayCall& operator=(const CDisplayCall&) = delete;
};

// How a process that is stuck after the loss ends; the default writes the reason to standard
// error and leaves with status 3. Called on the watchdog's thread, with the stuck thread still
// where it stopped: it must not wait for that thread, and it must not return.
using DisplayLossEnd = void (*)(const char* reason);
void SetDisplayLossEnd(DisplayLossEnd end);
// From the fault handler: the thread inside a display call faulted after the loss and is parked
// there; the watchdog ends the process at once. Safe in a signal handler; false when no watch
// runs, so the fault is reported as any other.
bool HandOverFaultAfterDisplayLoss();

}  // namespace platform
