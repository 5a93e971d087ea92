// SPDX-License-Identifier: GPL-3.0-or-later
// The settings folder's write check: a file made there with the mode the settings files get.
#include "platform/settings_folder.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/registry.h"

namespace platform {

// Makes the settings folder and tests it by creating and removing a probe file. MakeFolders calls
// mkdir on each longer prefix ("/a", then "/a/b") and accepts those already there;
// SettingsFolderWritable reports the errno left by whichever step failed.
bool MakeFolders(const std::string& folder) {
  if (folder.empty()) {
    errno = ENOENT;
    return false;
  }
  for (size_t cut = folder.find('/', 1);; cut = folder.find('/', cut + 1)) {
    const std::string part = folder.substr(0, cut);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (cut == std::string::npos) return true;
  }
}

bool SettingsFolderWritable(std::string* problem) {
  const std::string folder = ConfigFolder();
  std::string probe = folder + "/.write-check.XXXXXX";
  // mkostemp replaces the X's inside probe, so the unlink below removes the file really made.
  const int fd = MakeFolders(folder) ? mkostemp(probe.data(), O_CLOEXEC) : -1;
  if (fd < 0) {
    *problem = folder + ": cannot be written: " + std::strerror(errno);
    return false;
  }
  close(fd);
  unlink(probe.c_str());
  return true;
}

}  // namespace platform
