// A fresh temporary folder per test that also holds the settings (ORVANTA_CONFIG_DIR) and the
// user's data and state folders (XDG_DATA_HOME, XDG_STATE_HOME: a game run without an output
// folder writes there), so no test sees or writes the user's own files or another test's.
#pragma once

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/registry.h"

namespace testing_support {

class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/orvanta_test_XXXXXX";
    const char* made = mkdtemp(pattern);
    host_ = made != nullptr ? made : "";
    mkdir(ConfigHost().c_str(), 0700);
    setenv("ORVANTA_CONFIG_DIR", ConfigHost().c_str(), 1);
    setenv("XDG_DATA_HOME", Host("user-data").c_str(), 1);
    setenv("XDG_STATE_HOME", Host("user-state").c_str(), 1);
    platform::RegistryReload();
  }
  ~TempFolder() {
    if (!host_.empty()) {
      nftw(host_.c_str(), [](const char* path, const struct stat*, int, FTW*) { return remove(path); },
           16, FTW_DEPTH | FTW_PHYS);
    }
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Host path of the folder, or of a path below it ("a/b").
  std::string Host(const std::string& below = "") const {
    return below.empty() ? host_ : host_ + "/" + below;
  }
  // The same as a game path through the default drive Z: ("Z:\tmp\...\a\b").
  std::string Game(const std::string& below = "") const {
    std::string path = "Z:" + Host(below);
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    return path;
  }
  std::string ConfigHost(const std::string& file = "") const {
    return file.empty() ? host_ + "/config" : host_ + "/config/" + file;
  }

  // Writes a host file (its folder must exist); true on success.
  static bool WriteText(const std::string& hostPath, const std::string& text) {
    FILE* file = std::fopen(hostPath.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && ok;
  }
  static std::string ReadText(const std::string& hostPath) {
    std::string text;
    FILE* file = std::fopen(hostPath.c_str(), "rb");
    if (file == nullptr) return "<missing>";
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    std::fclose(file);
    return text;
  }

 private:
  std::string host_;
};

}  // namespace testing_support
