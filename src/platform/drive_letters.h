// Between the files module and the settings store: drive letters come from the settings, and
// the files module loads the settings before it first maps a drive.
#pragma once

#include <string>

namespace platform {

// Called by the settings store on every (re)load: the letters 'A'..'Z' start from their
// defaults, then take the non-empty host folders given here.
void ApplyDriveSettings(const std::string (&hostFolders)[26]);

// Defined by the settings store: loads the settings once.
void EnsureSettingsLoaded();

}  // namespace platform
