// The signals that ask the program to end (SIGTERM, SIGINT, SIGHUP): the handler only records
// the request, and the frame loop, which reads it, ends the program through its normal
// shutdown. A second such signal while the first waits ends the process at once, so a hung
// shutdown can still be stopped; and should the frame loop never come to read the request (a
// frame stuck in a loop, a shutdown that hangs), the process ends by the signal once the grace
// has passed, so that one signal alone always ends the program.
#pragma once

namespace platform {

// How long a recorded request may wait for the normal shutdown to finish it.
inline constexpr unsigned kShutdownGraceSeconds = 15;

// Installs the handler for the three signals; false when one could not be installed.
bool InstallShutdownSignals(unsigned graceSeconds = kShutdownGraceSeconds);
// The signal that asked for the end, 0 while none did.
int RequestedShutdownSignal();
// Forgets a request (the next one is again a first); for tests.
void ClearShutdownRequest();

}  // namespace platform
