// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {
namespace {

// Builds per-user paths: an absolute path in the XDG variable wins, otherwise the folder goes
// under the home directory, taken from HOME, the password database or, failing both, the current
// directory.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != 0) return home;
  passwd entry;
  passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    // pw_dir points into the local buffer; the returned string is a copy.
    return found->pw_dir;
  }
  return ".";
}

struct FolderRule {
  const char* variable;
  const char* underHome;
};

// Indexed by UserFolderKind, so the rows must keep the enum's order.
constexpr FolderRule kRules[] = {
    {"XDG_CONFIG_HOME", "/.config"},
    {"XDG_DATA_HOME", "/.local/share"},
    {"XDG_STATE_HOME", "/.local/state"},
};

}  // namespace

std::string UserFolder(UserFolderKind kind) {
  const FolderRule& rule = kRules[int(kind)];
  const char* set = std::getenv(rule.variable);
  // Relative values are to be ignored, as the rules say.
  if (set != nullptr && set[0] == '/') return std::string(set) + "/orvanta";
  return HomeFolder() + rule.underHome + "/orvanta";
}

}  // namespace platform
