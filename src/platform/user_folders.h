// SPDX-License-Identifier: GPL-3.0-or-later
// The folders of this user where a Linux program keeps its files, by the XDG base directory
// rules: settings with the configuration, saves and profiles with the data, logs and crash
// reports with the state. Each is the program's own folder inside the user's ("…/orvanta").
#pragma once

#include <string>

namespace platform {

enum class UserFolderKind { Config, Data, State };

// $XDG_CONFIG_HOME, $XDG_DATA_HOME or $XDG_STATE_HOME when set to an absolute path, otherwise
// ~/.config, ~/.local/share or ~/.local/state; then "/orvanta". Nothing is made.
std::string UserFolder(UserFolderKind kind);

}  // namespace platform
