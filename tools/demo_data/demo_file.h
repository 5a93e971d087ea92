// A file of the demo set as its game path and bytes, and the reading of the description files
// the builders share.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace demo_data {

struct DemoFile {
  std::string path;  // the game path, such as "shaders\\trees_pv.sha"
  std::vector<u8> bytes;
};

// The whole host file; false with "cannot read PATH" in error.
bool ReadSourceText(const std::string& path, std::string& text, std::string& error);
// The host file as the demo file of that game path.
bool CopyText(const std::string& host, const std::string& path, std::vector<DemoFile>& files, std::string& error);
// The names of the regular files in a host folder, sorted, so that every run lists them alike.
bool ListSourceFolder(const std::string& folder, std::vector<std::string>& names, std::string& error);

}  // namespace demo_data
