// Reading the description files and folders of data/demo/.
#include "demo_data/demo_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace demo_data {

bool CopyText(const std::string& host, const std::string& path, std::vector<DemoFile>& files, std::string& error) {
  std::string text;
  if (!ReadSourceText(host, text, error)) return false;
  files.push_back({path, std::vector<u8>(text.begin(), text.end())});
  return true;
}

bool ReadSourceText(const std::string& path, std::string& text, std::string& error) {
  // Binary mode keeps line ends as they are stored, so the copied bytes match the source.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return true;
}

bool ListSourceFolder(const std::string& folder, std::vector<std::string>& names, std::string& error) {
  std::error_code failure;
  // The error_code form reports a missing folder through failure instead of throwing. The names
  // are cleared only after this check, so a failed call leaves them as they were.
  std::filesystem::directory_iterator entries(folder, failure);
  if (failure) {
    error = "cannot list " + folder;
    return false;
  }
  names.clear();
  // Subfolders are skipped, not entered; a symbolic link to a regular file counts as one.
  for (const std::filesystem::directory_entry& entry : entries)
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return true;
}

}  // namespace demo_data
