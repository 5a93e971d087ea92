// The signals that ask the program to end (SIGTERM, SIGINT, SIGHUP): the handler only records
// the request, and the frame loop, which reads it, ends the program through its normal
// shutdown. A second such signal while the first waits ends the process at once, so a hung
// shutdown can still be stopped.
#pragma once

namespace platform {

// Installs the handler for the three signals; false when one could not be installed.
bool InstallShutdownSignals();
// The signal that asked for the end, 0 while none did.
int RequestedShutdownSignal();
// Forgets a request (the next one is again a first); for tests.
void ClearShutdownRequest();

}  // namespace platform
