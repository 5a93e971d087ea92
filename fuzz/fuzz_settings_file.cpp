// Fuzz target for the settings files: any text as the machine scope's file is read (its drive
// letters with it), its values can be asked for, and the file system starts from them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_installation.h"
#include "platform/registry.h"

namespace {

constexpr const char* kFileSystemKey = "Software\\Carrowmede\\Kestrelbane\\BaseGame\\FileSystem";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  static const std::string root = fuzz_support::InstallationRoot();
  if (root.empty()) return 0;
  static const std::string settings = root + "/config/machine.reg";
  std::FILE* file = std::fopen(settings.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  platform::RegistryReload();
  constexpr platform::RegistryRoot kMachine = platform::RegistryRoot::LocalMachine;
  for (const char* name : {"DataPath", "OutputDir", "", "A"}) {
    std::string text;
    u32 number = 0;
    platform::RegistryQueryType(kMachine, kFileSystemKey, name);
    platform::RegistryQueryString(kMachine, kFileSystemKey, name, &text);
    platform::RegistryQueryDword(kMachine, kFileSystemKey, name, &number);
  }
  // The paths the settings name are walked only inside the installation's own folder.
  std::string dataPath;
  if (platform::RegistryQueryString(kMachine, kFileSystemKey, "DataPath", &dataPath) &&
      dataPath.rfind(fuzz_support::GamePath(root), 0) == 0 &&
      dataPath.find("..") == std::string::npos) {
    ResetVirtualFileSystem();
    StartVirtualFileSystem("orvanta.exe", "Orvanta", "00000000-0000-0000-0000-000000000009",
                           0x01004F52);
  }
  return 0;
}
