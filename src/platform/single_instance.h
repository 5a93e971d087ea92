// The named single-instance guard in place of a named Win32 mutex: an exclusive lock on a file
// named after the guard, held until release or process end (the system drops it on a crash).
#pragma once

#include <string>

#include "platform/types.h"

namespace platform {

enum class InstanceGuardState { Held, AlreadyRunning, Failed };

class SingleInstanceGuard {
 public:
  SingleInstanceGuard() = default;
  ~SingleInstanceGuard() { Release(); }
  SingleInstanceGuard(const SingleInstanceGuard&) = delete;
  SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

  // The lock file is "<name>.lock" in ConfigFolder() (created when missing), else
  // "<name>-<mark>.lock" in $XDG_RUNTIME_DIR, else "<name>-<uid>-<mark>.lock" in /tmp, the mark
  // naming the settings folder (one lock per user and installation). Letters other than A-Z, a-z, 0-9, '-',
  // '_' and '.' in the name become '_'. Another holder, in this or another process, gives
  // AlreadyRunning.
  InstanceGuardState Acquire(const char* name);
  void Release();
  bool IsHeld() const { return fd_ >= 0; }
  const std::string& LockFilePath() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace platform
