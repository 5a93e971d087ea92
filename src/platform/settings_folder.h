// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the settings folder can keep what the game stores there: the user scope, the
// instance lock, the first run's display settings. Asked once at start-up, so that a folder
// the user cannot write is named as the cause instead of failing every later step.
#pragma once

#include <string>

namespace platform {

// Makes every missing folder of a host path (mode 0700), as the settings files and
// the instance lock need theirs; false with errno telling why.
bool MakeFolders(const std::string& folder);

// Creates the folder when missing and makes and removes a file in it; false with why
// ("FOLDER: cannot be written: Permission denied") otherwise.
bool SettingsFolderWritable(std::string* problem);

}  // namespace platform
