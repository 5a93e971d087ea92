// A throw-away installation for fuzz targets that read through the virtual file system: a
// temporary folder with its settings (data and output folders inside it) and a file system
// started from them, made once per process.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "core/file_system.h"
#include "core/virtual_file.h"
#include "platform/registry.h"

namespace fuzz_support {

inline std::string GamePath(const std::string& hostPath) {
  std::string path = "Z:" + hostPath;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// As a text value of a settings file writes it: each backslash doubled.
inline std::string SettingsText(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// The temporary root (host path); the settings point DataPath at root/data and OutputDir at
// root/out.
inline const std::string& InstallationRoot() {
  static const std::string root = [] {
    char pattern[] = "/tmp/orvanta_fuzz_XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) return std::string();
    const std::string folder(made);
    for (const char* below : {"/config", "/data", "/out"}) mkdir((folder + below).c_str(), 0700);
    std::FILE* settings = std::fopen((folder + "/config/machine.reg").c_str(), "w");
    if (settings) {
      std::fprintf(settings,
                   "REGEDIT4\n\n[Software\\Carrowmede\\Kestrelbane\\BaseGame\\FileSystem]\n"
                   "\"DataPath\"=\"%s/>\"\n\"OutputDir\"=\"%s\"\n",
                   SettingsText(GamePath(folder + "/data")).c_str(),
                   SettingsText(GamePath(folder + "/out")).c_str());
      std::fclose(settings);
    }
    setenv("ORVANTA_CONFIG_DIR", (folder + "/config").c_str(), 1);
    platform::RegistryReload();
    return folder;
  }();
  return root;
}

// The file system over the installation, started once.
inline bool StartInstallation() {
  static const bool started = [] {
    if (InstallationRoot().empty()) return false;
    StartVirtualFileSystem("orvanta.exe", "Orvanta", "00000000-0000-0000-0000-000000000009",
                           0x01004F52);
    return true;
  }();
  return started;
}

// Writes the bytes as a file of the output folder, which the file system then knows.
inline bool WriteGameFile(const char* name, const uint8_t* data, size_t size) {
  CVirtualFile file(name, kModeWrite);
  if (!file.IsOpen()) return false;
  file.Write(data, u32(size));
  return file.Close();
}

// Puts the bytes in the installation as the file name, runs read on it and removes the file
// again, so each input is read alone.
template <typename Read>
inline void ReadAsGameFile(const char* name, const uint8_t* data, size_t size, Read read) {
  if (!StartInstallation() || !WriteGameFile(name, data, size)) return;
  read();
  DeleteVirtualFile(name);
}

}  // namespace fuzz_support
