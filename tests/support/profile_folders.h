// A data folder and an output folder for the profile store, the settings in a temporary
// folder (so "LastPlayer" and the secret key stay there), the file system over both and an
// empty current profile; everything is put back when the fixture goes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/file_system.h"
#include "core/registry_settings.h"
#include "frontend/player_profiles.h"
#include "support/wd_archive_writer.h"

namespace testing_support {

inline constexpr const char* kProfileFileSystemKey =
    "Software\\Carrowmede\\Kestrelbane\\BaseGame\\FileSystem";

class ProfileFolders {
 public:
  ProfileFolders() {
    config.emplace(std::vector<fixture::RegValue>{{kProfileFileSystemKey, "DataPath", data.Game() + "/>;" + out.Game() + "/>"},
                                                  {kProfileFileSystemKey, "OutputDir", out.Game()}},
                   std::vector<fixture::RegValue>{});
    Restart();
  }
  ~ProfileFolders() {
    ResetPlayerProfiles();
    CloseRegistryRoots();
    ResetVirtualFileSystem();
    config.reset();
  }
  ProfileFolders(const ProfileFolders&) = delete;
  ProfileFolders& operator=(const ProfileFolders&) = delete;

  // As at the next start of the program: the file system is built again from the disk.
  void Restart() {
    ResetPlayerProfiles();
    CloseRegistryRoots();
    ResetVirtualFileSystem();
    OpenRegistryRoots();
    StartVirtualFileSystem("orvanta.exe", "Orvanta", "00000000-0000-0000-0000-000000000009",
                           0x01004F52);
  }

  fixture::TempFolder data;
  fixture::TempFolder out;
  std::optional<fixture::TempConfig> config;
};

}  // namespace testing_support
