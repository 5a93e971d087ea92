// The test programs' entry: the settings folder is a fresh temporary one for the whole run, so
// no test reads or writes the user's own configuration, also where a test leaves it unnamed.
#include <gtest/gtest.h>

#include <ftw.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

namespace {

std::string MakeConfigFolder() {
  char pattern[] = "/tmp/orvanta_config_XXXXXX";
  const char* made = mkdtemp(pattern);
  return made != nullptr ? made : "";
}

void RemoveFolder(const std::string& folder) {
  nftw(folder.c_str(), [](const char* path, const struct stat*, int, FTW*) { return remove(path); },
       16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string config = MakeConfigFolder();
  if (config.empty()) {
    std::fprintf(stderr, "No temporary settings folder can be made\n");
    return 1;
  }
  setenv("ORVANTA_CONFIG_DIR", config.c_str(), 1);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  // As under ctest, also when a developer runs a program by hand.
  setenv("ORVANTA_VIDEO", "headless", 0);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  RemoveFolder(config);
  return result;
}
