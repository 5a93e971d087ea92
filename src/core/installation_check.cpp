// The installation check run before the game starts.
#include "core/installation_check.h"

#include <cstdlib>
#include <string>

#include "core/resource_strings.h"
#include "platform/diagnostics.h"
#include "platform/message_box.h"
#include "platform/registry.h"

namespace {

std::string ResourceText(u32 id) {
  char buffer[kResourceStringMaxLength + 1];
  LoadResourceString(id, buffer, sizeof buffer);
  return buffer;
}

}  // namespace

bool IsFileSystemInstalled() {
  const std::string key = ResourceText(kResourceProductKey) + "\\" + ResourceText(kResourceFileSystemKey);
  std::string dataPath;
  if (!platform::RegistryQueryString(platform::RegistryRoot::LocalMachine, key.c_str(),
                                     ResourceText(kResourceDataPath).c_str(), &dataPath)) {
    return false;
  }
  return !dataPath.empty();
}

void StartFileSystem() {
  if (IsFileSystemInstalled()) return;
  platform::ShowMessageBox(ResourceText(kResourceNotInstalled).c_str(),
                           ResourceText(kResourceErrorCaption).c_str(),
                           platform::kMessageBoxOk | platform::kMessageBoxIconError);
  // The message box cannot say where the game looked; a user without the data needs that.
  platform::ReportProblem("No game data: %s/machine.reg has no \"%s\" under [%s\\%s]",
                          platform::ConfigFolder().c_str(), ResourceText(kResourceDataPath).c_str(),
                          ResourceText(kResourceProductKey).c_str(),
                          ResourceText(kResourceFileSystemKey).c_str());
  std::exit(1);
}
