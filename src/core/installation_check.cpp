// The installation check run before the game starts.
#include "core/installation_check.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "core/resource_strings.h"
#include "platform/diagnostics.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/settings_folder.h"

namespace {

// Finds the game's data path in the registry and ends the process when no part of it leads to
// files. Key names, value names and message texts all come from string resources.
// IsFileSystemInstalled only asks whether a path text exists, while StartFileSystem also has
// FindUnreadableDataPathElement list the folders and goes on when that returns an empty text.
// CheckSettingsFolder is independent of the data path, but fails the same way: message box,
// report, exit code 1.
std::string ResourceKeyText(u32 id) {
  char buffer[kResourceStringMaxLength + 1];
  LoadResourceString(id, buffer, sizeof buffer);
  return buffer;
}

// A failed query and a stored but empty text both come back empty, so callers need only one test.
std::string DataPathText() {
  const std::string key = ResourceKeyText(kResourceProductKey) + "\\" + ResourceKeyText(kResourceFileSystemKey);
  std::string dataPath;
  if (!platform::RegistryQueryString(platform::RegistryRoot::LocalMachine, key.c_str(),
                                     ResourceKeyText(kResourceDataPath).c_str(), &dataPath)) {
    return {};
  }
  return dataPath;
}

void ReportNotInstalled() {
  platform::ShowMessageBox(ResourceKeyText(kResourceNotInstalled).c_str(),
                           ResourceKeyText(kResourceErrorCaption).c_str(),
                           platform::kMessageBoxOk | platform::kMessageBoxIconError);
}

}  // namespace

bool IsFileSystemInstalled() { return !DataPathText().empty(); }

std::string FindUnreadableDataPathElement(const std::string& dataPath) {
  if (dataPath.find('\0') != std::string::npos) return dataPath.substr(0, dataPath.find('\0'));
  std::string firstUnreadable;
  bool anyReadable = false;
  for (size_t start = 0; start <= dataPath.size();) {
    size_t end = dataPath.find(';', start);
    if (end == std::string::npos) end = dataPath.size();
    const std::string element = dataPath.substr(start, end - start);
    start = end + 1;
    if (element.empty()) continue;
    const size_t slash = element.find('/');
    std::vector<platform::FolderEntry> entries;
    bool readable = slash != std::string::npos &&
                    platform::ListFolder(element.substr(0, slash).c_str(), "*", &entries);
    // A listing can succeed and hold just "." and "..", so at least one other entry is required.
    if (readable) {
      readable = false;
      for (const platform::FolderEntry& entry : entries)
        readable = readable || (entry.name != "." && entry.name != "..");
    }
    if (readable) {
      anyReadable = true;
    } else {
      if (firstUnreadable.empty()) firstUnreadable = element;
      platform::ReportProblem("DataPath element \"%s\" names no folder with files", element.c_str());
    }
  }
  // One readable element is enough to go on; the unreadable ones have been reported by then but do
  // not stop the start.
  return anyReadable ? std::string() : firstUnreadable;
}

void StartFileSystem() {
  const std::string dataPath = DataPathText();
  if (dataPath.empty()) {
    ReportNotInstalled();
    // The message box cannot say where the game looked; a user without the data needs that.
    platform::ReportProblem("No game data: %s/machine.reg has no \"%s\" under [%s\\%s]",
                            platform::ConfigFolder().c_str(), ResourceKeyText(kResourceDataPath).c_str(),
                            ResourceKeyText(kResourceProductKey).c_str(),
                            ResourceKeyText(kResourceFileSystemKey).c_str());
    std::exit(1);
  }
  const std::string unreadable = FindUnreadableDataPathElement(dataPath);
  if (unreadable.empty()) return;
  ReportNotInstalled();
  platform::ReportProblem("No game data: the \"%s\" element \"%s\" in %s/machine.reg names nothing the game can read",
                          ResourceKeyText(kResourceDataPath).c_str(), unreadable.c_str(),
                          platform::ConfigFolder().c_str());
  std::exit(1);
}

void CheckSettingsFolder() {
  std::string problem;
  // On failure the reason left in problem goes into both the box and the report.
  if (platform::SettingsFolderWritable(&problem)) return;
  platform::ShowMessageBox((ResourceKeyText(kResourceSettingsUnwritable) + "\n" + problem).c_str(),
                           ResourceKeyText(kResourceErrorCaption).c_str(),
                           platform::kMessageBoxOk | platform::kMessageBoxIconError);
  platform::ReportProblem("The settings folder cannot be written (%s): make it writable, or name another "
                          "with ORVANTA_CONFIG_DIR", problem.c_str());
  std::exit(1);
}
