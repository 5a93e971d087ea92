// The single-instance guard: flock on a lock file that is kept (unlinking it would let a
// second process lock a fresh file while the first still holds the old one).
#include "platform/single_instance.h"

#include <errno.h>
#include <stdio.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/diagnostics.h"
#include "platform/registry.h"
#include "platform/settings_folder.h"

namespace platform {
namespace {

std::string SafeName(const char* name) {
  std::string safe;
  for (const char* c = name; *c != '\0'; ++c) {
    const bool plain = (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') ||
                       (*c >= '0' && *c <= '9') || *c == '-' || *c == '_' || *c == '.';
    safe += plain ? *c : '_';
  }
  return safe;
}

// Installations differ by their settings folder: a lock outside it carries the folder's mark,
// so that a second installation of the same user is not taken for a second copy.
std::string InstallationMark(const std::string& folder) {
  u32 hash = 2166136261u;
  for (char c : folder) hash = (hash ^ u8(c)) * 16777619u;
  char mark[9];
  snprintf(mark, sizeof mark, "%08x", hash);
  return mark;
}

int OpenLockFile(const std::string& path) {
  return open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

}  // namespace

InstanceGuardState SingleInstanceGuard::Acquire(const char* name) {
  Release();
  if (name == nullptr || *name == '\0') return InstanceGuardState::Failed;
  const std::string file = SafeName(name);
  std::string candidates[3];
  const std::string config = ConfigFolder();
  if (!config.empty() && config[0] == '/' && MakeFolders(config)) candidates[0] = config + "/" + file + ".lock";
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  const std::string mark = InstallationMark(config);
  if (runtime != nullptr && runtime[0] == '/') candidates[1] = std::string(runtime) + "/" + file + "-" + mark + ".lock";
  candidates[2] = "/tmp/" + file + "-" + std::to_string(getuid()) + "-" + mark + ".lock";

  for (const std::string& path : candidates) {
    if (path.empty()) continue;
    const int fd = OpenLockFile(path);
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      path_ = path;
      return InstanceGuardState::Held;
    }
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) {
      path_ = path;
      return InstanceGuardState::AlreadyRunning;
    }
  }
  ReportProblem("Cannot create the instance lock \"%s\"", file.c_str());
  return InstanceGuardState::Failed;
}

void SingleInstanceGuard::Release() {
  if (fd_ >= 0) {
    flock(fd_, LOCK_UN);
    close(fd_);
    fd_ = -1;
  }
}

}  // namespace platform
