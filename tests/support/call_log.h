// The log that the recording fakes of the placeholder subsystems write, so tests can check the
// order in which the shell drives them. Records nothing until enabled.
#pragma once

#include <string>
#include <vector>

namespace calllog {

// Enabling empties the log. Thread-safe.
void Enable(bool on);
bool IsEnabled();
// Appends the name (a static text, e.g. "ReleaseOverlayTextures") while enabled.
void Record(const char* name);
// The names recorded since enabling or the last Take, oldest first; the log is emptied.
std::vector<std::string> Take();

}  // namespace calllog
