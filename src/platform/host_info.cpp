// Computer name from gethostname, program path from /proc.
#include "platform/host_info.h"

#include <limits.h>
#include <unistd.h>

namespace platform {
namespace {

// Builds a short name from the host name, replacing bytes this test refuses, and reads the
// program's path from the proc link.
bool IsNameByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

std::string ComputerName() {
  // The spare zero byte ends a name that gethostname cut short.
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  std::string name;
  for (const char* p = host; *p != '\0' && *p != '.'; ++p) {
    if (int(name.size()) == kMaxComputerNameLength) break;
    unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    name += IsNameByte(c) ? char(c) : '_';
  }
  if (name.empty()) name = "LOCALHOST";
  return name;
}

std::string ExecutableHostPath() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink cuts long paths silently and adds no terminator, so a full buffer counts as failure.
  if (length <= 0 || size_t(length) >= sizeof buffer) return std::string();
  return std::string(buffer, size_t(length));
}

}  // namespace platform
