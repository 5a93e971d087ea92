// A small tmpfs mounted over a folder for the life of the object (root only), and a file that
// fills what is left of it, so that a test meets a really full filesystem.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace testing_support {

class SmallFilesystem {
 public:
  // bytes is rounded up to whole pages by the kernel.
  SmallFilesystem(const std::string& folder, size_t bytes) : folder(folder) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (mount("orvanta-small", folder.c_str(), "tmpfs", 0, options.c_str()) == 0)
      mounted = true;
    else
      error = std::strerror(errno);
  }
  ~SmallFilesystem() {
    if (mounted) umount2(folder.c_str(), MNT_DETACH);
  }
  SmallFilesystem(const SmallFilesystem&) = delete;
  SmallFilesystem& operator=(const SmallFilesystem&) = delete;

  bool Mounted() const { return mounted; }
  const std::string& Error() const { return error; }

  // Writes the file until the filesystem refuses more; true when it ended full.
  bool FillWith(const std::string& name) const {
    const int file = open((folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0) return false;
    const std::vector<char> block(4096, 'x');
    ssize_t written = 0;
    do written = write(file, block.data(), block.size());
    while (written > 0);
    const bool full = written < 0 && errno == ENOSPC;
    close(file);
    return full;
  }

 private:
  std::string folder;
  bool mounted = false;
  std::string error;
};

}  // namespace testing_support
