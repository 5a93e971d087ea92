// Reading the game's arguments and acting on them.
#include "app/command_line.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/crash_report.h"
#include "core/program_version.h"
#include "core/resource_strings.h"
#include "core/strings.h"
#include "core/trace_log.h"
#include "frontend/player_profiles.h"
#include "hud/interface_manager.h"
#include "render/frame_capture.h"
#include "platform/drive_letters.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/user_folders.h"

namespace {

// Ties an option's spelling to the member that receives its value. A new folder option needs a row
// in the table below, its handling in ApplyFolderOptions and a line in the usage text.
struct FolderOption {
  const char* name;
  std::string CommandLineOptions::*folder;
};

constexpr FolderOption kFolderOptions[] = {
    {"--data-dir", &CommandLineOptions::dataFolder},
    {"--config-dir", &CommandLineOptions::configFolder},
    {"--output-dir", &CommandLineOptions::outputFolder},
};

// Starts from fresh options, so nothing read before the bad argument is carried along with the
// refusal.
CommandLineOptions Refused(std::string why) {
  CommandLineOptions options;
  options.action = CommandLineOptions::Action::Refuse;
  options.refusal = std::move(why);
  return options;
}

// The value of an option at argv[*at], given after '=' or as the next argument; false when
// the argument is not that option.
bool TakeValue(const char* option, bool ignoreCase, int argc, const char* const* argv, int* at,
               std::string* value, std::string* missing) {
  const char* argument = argv[*at];
  const size_t length = std::strlen(option);
  const bool same = ignoreCase ? strncasecmp(argument, option, length) == 0
                               : std::strncmp(argument, option, length) == 0;
  // The option must be followed by the end or by '=', so "--data-dirs" is not taken for
  // "--data-dir".
  if (!same || (argument[length] != 0 && argument[length] != '=')) return false;
  if (argument[length] == '=') {
    *value = argument + length + 1;
  } else if (*at + 1 < argc) {
    *value = argv[++*at];
  } else {
    value->clear();
  }
  // Covers an option at the very end, "--data-dir=" and an empty next argument. The answer is
  // still true, as the option was recognised, so callers must look at missing as well.
  if (value->empty()) *missing = std::string(option) + " needs a value";
  return true;
}

// Only puts the current folder in front; "." and ".." parts and links stay until GameFolder
// resolves them. If the current folder cannot be read, the path comes back as given.
std::string Absolute(const std::string& path) {
  if (path[0] == '/') return path;
  char current[PATH_MAX];
  if (getcwd(current, sizeof current) == nullptr) return path;
  return std::string(current) + "/" + path;
}

bool MakeFolders(const std::string& folder) {
  // The search starts at 1 to pass over the leading slash. "/a/b" makes "/a" and then, when no
  // slash is left, "/a/b" itself.
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    // A part that exists already is fine, even if it is a file, which GameFolder then refuses. On
    // failure errno is left for the caller's message.
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

// The game path of an existing host folder, as "DataPath" and "OutputDir" hold one: the
// characters those settings give a meaning of their own cannot stand in it.
bool GameFolder(const char* option, const std::string& host, std::string* game,
                std::string* problem) {
  // The result is null when the path does not exist, and otherwise memory that must be freed here.
  char* resolved = realpath(host.c_str(), nullptr);
  struct stat info {};
  const bool folder = resolved != nullptr && stat(resolved, &info) == 0 && S_ISDIR(info.st_mode);
  const std::string path = resolved != nullptr ? resolved : host;
  free(resolved);
  if (!folder) {
    *problem = std::string(option) + " " + host + ": no such folder";
    return false;
  }
  // Looks at the resolved path, so a link with a plain name does not help when its target has such
  // a character. The semicolon matters because it joins the folders in DataPath.
  if (path.find_first_of("\\;*?<>\"\r\n") != std::string::npos) {
    *problem = std::string(option) + " " + host +
               ": the game cannot name a folder with \\ ; * ? < > \" or a line break in its path";
    return false;
  }
  *game = platform::FromHostPath(path);
  if (game->empty()) {
    *problem = std::string(option) + " " + host + ": no drive of the settings holds it";
    return false;
  }
  return true;
}

// A folder that cannot be opened counts as empty, and so does one with nothing but "." and "..".
bool HoldsEntries(const std::string& folder) {
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return false;
  bool holds = false;
  while (const dirent* entry = readdir(listing)) {
    holds = holds || (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0);
  }
  closedir(listing);
  return holds;
}

std::string ResourceText(u32 id) {
  char text[kResourceStringMaxLength + 1];
  LoadResourceString(id, text, sizeof text);
  return text;
}

// True when the user's or the machine's settings hold a value of the name under the key.
bool SettingsName(const std::string& key, const std::string& name) {
  std::string value;
  // The machine's settings are asked only when the query of the user's fails, and an empty string
  // found counts as no value.
  return (platform::RegistryQueryString(platform::RegistryRoot::CurrentUser, key.c_str(), name.c_str(), &value) ||
          platform::RegistryQueryString(platform::RegistryRoot::LocalMachine, key.c_str(), name.c_str(), &value)) &&
         !value.empty();
}

// The trace logs, crash reports and screenshots into the output folder, as the settings have it.
void UseOutputFolderForDiagnostics() {
  SetTraceLogFolder(nullptr);
  SetCrashReportFolder(nullptr);
  SetScreenshotFolder(nullptr);
}

// The trace logs, crash reports and screenshots into the user's state folder.
bool UseStateFolder(std::string* problem) {
  const std::string state = platform::UserFolder(platform::UserFolderKind::State);
  // Making the Screenshots folder also makes the state folder above it, which must exist before
  // GameFolder can resolve it.
  if (!MakeFolders(state + "/Screenshots")) {
    *problem = "the state folder " + state + ": cannot be made: " + std::strerror(errno);
    return false;
  }
  std::string game;
  if (!GameFolder("the state folder", state, &game, problem)) return false;
  // The three folders are set only after both steps have worked, so a failure leaves all of them
  // as they were.
  SetTraceLogFolder(game.c_str());
  SetCrashReportFolder(game.c_str());
  SetScreenshotFolder((game + "\\Screenshots").c_str());
  return true;
}

}  // namespace

// Only reads; nothing takes effect until the caller acts on the result. The first argument that
// decides wins: "--help" before an unknown option shows the help, after it the run is refused. An
// option given twice keeps its last value.
CommandLineOptions ReadCommandLine(int argc, const char* const* argv) {
  CommandLineOptions options;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
      options.action = CommandLineOptions::Action::Help;
      return options;
    }
    if (std::strcmp(argument, "--version") == 0) {
      options.action = CommandLineOptions::Action::Version;
      return options;
    }
    std::string missing;
    // TakeValue moves i on when the value is the next argument, so the loop does not read that
    // value as an option.
    if (TakeValue("-player", true, argc, argv, &i, &options.player, &missing)) {
      if (!missing.empty()) return Refused(missing);
      continue;
    }
    bool taken = false;
    for (const FolderOption& folder : kFolderOptions) {
      taken = TakeValue(folder.name, false, argc, argv, &i, &(options.*folder.folder), &missing);
      // Without this break the next row would overwrite taken with false.
      if (taken) break;
    }
    // Tested before taken, because an option without its value counts as taken too.
    if (!missing.empty()) return Refused(missing);
    if (taken) continue;
    return Refused(argument[0] == '-' ? std::string("unknown option ") + argument
                                      : std::string("unexpected argument ") + argument);
  }
  return options;
}

std::string CommandLineUsage() {
  return std::string("Usage: ") + kProgramName +
         " [OPTION]...\n"
         "Starts the game.\n"
         "\n"
         "  -player NAME       play as the player profile NAME, made when it does not exist\n"
         "  --data-dir PATH    the game's data folder (in place of the settings' DataPath)\n"
         "  --config-dir PATH  the settings folder (machine.reg, user.reg); by default\n"
         "                     $XDG_CONFIG_HOME/orvanta\n"
         "  --output-dir PATH  the folder for saves, profiles, logs and screenshots (in place\n"
         "                     of the settings' OutputDir), made when missing\n"
         "  -h, --help         show this text and exit\n"
         "  --version          show the version and exit\n";
}

std::string VersionLine() { return std::string(kProgramName) + " " + ProgramVersion() + "\n"; }

// The order matters: the settings folder decides which settings are loaded, their drives decide
// the game paths, and the data path is complete only once the output folder is known. On false,
// problem holds the message, and steps already done are not undone.
bool ApplyFolderOptions(const CommandLineOptions& options, std::string* problem) {
  if (!options.configFolder.empty()) {
    // Replaces a value the environment already has, and must be set before the settings are loaded
    // below.
    setenv("ORVANTA_CONFIG_DIR", Absolute(options.configFolder).c_str(), 1);
    platform::RegistryReload();
  }
  // The drives the settings map decide the game paths below.
  platform::EnsureSettingsLoaded();
  const std::string key = ResourceText(kResourceProductKey) + "\\" + ResourceText(kResourceFileSystemKey);
  const std::string dataPathName = ResourceText(kResourceDataPath);
  std::string dataPath;
  if (!options.dataFolder.empty()) {
    std::string data;
    // The data folder has to exist already; unlike the output folder, it is not made here.
    if (!GameFolder("--data-dir", options.dataFolder, &data, problem)) return false;
    dataPath = data + "/>";
  } else {
    platform::RegistryQueryString(platform::RegistryRoot::LocalMachine, key.c_str(),
                                  dataPathName.c_str(), &dataPath);
  }
  const std::string outputName = ResourceText(kResourceOutputDir);
  // Without an output folder of its own choosing, a run keeps saves and profiles with the
  // user's data and its logs, crash reports and screenshots with the user's state, never in
  // the folder it was started from.
  const bool ownFolders = options.outputFolder.empty() && !SettingsName(key, outputName);
  if (!ownFolders) UseOutputFolderForDiagnostics();
  else if (!UseStateFolder(problem)) return false;
  // Empty when only the settings name an output folder; the block below is then skipped and their
  // value stands.
  const std::string chosenOutput =
      ownFolders ? platform::UserFolder(platform::UserFolderKind::Data) : options.outputFolder;
  const char* outputOption = ownFolders ? "the data folder" : "--output-dir";
  if (!chosenOutput.empty()) {
    const std::string host = Absolute(chosenOutput);
    // The folder is made first, because GameFolder refuses one that does not exist.
    if (!MakeFolders(host)) {
      *problem = std::string(outputOption) + " " + chosenOutput + ": cannot be made: " + std::strerror(errno);
      return false;
    }
    std::string output;
    if (!GameFolder(outputOption, host, &output, problem)) return false;
    if (!platform::RegistrySetRunString(key.c_str(), outputName.c_str(), output)) {
      *problem = std::string(outputOption) + " " + chosenOutput + ": cannot be set";
      return false;
    }
    // An empty folder in the search would be reported as naming no files; what this run
    // writes there is found from the next run on.
    const std::string searched = output + "/>";
    // With a data path of "D:\Game/>" and an output of "D:\Out" that holds files, the search
    // becomes "D:\Game/>;D:\Out/>". An empty data path stays empty, and an output folder that is
    // itself the whole data path is not added twice.
    if (!dataPath.empty() && dataPath != searched && HoldsEntries(host)) dataPath += ";" + searched;
  }
  // Also needed when only an output folder was chosen, since that may have lengthened the data
  // path taken from the settings.
  if ((!options.dataFolder.empty() || !chosenOutput.empty()) && !dataPath.empty() &&
      !platform::RegistrySetRunString(key.c_str(), dataPathName.c_str(), dataPath)) {
    *problem = "--data-dir " + options.dataFolder + ": cannot be set";
    return false;
  }
  return true;
}

// Needs the profiles and the interface service to exist. An empty name changes nothing, so the
// usual choice of a profile stays open.
void ChoosePlayerProfile(const std::string& name) {
  if (name.empty()) return;
  const CWideString wide = CNarrowString(name.c_str()).ToWide();
  bool selected = playerProfiles->SelectPlayerProfile(wide);
  // A profile is created only after selecting it has failed, and must then be selected in a second
  // step.
  if (!selected && playerProfiles->CreatePlayerProfile(wide)) {
    selected = playerProfiles->SelectPlayerProfile(wide);
  }
  // If neither selecting nor creating worked, the profile is not marked as chosen.
  if (selected) interfaceService->MarkProfileChosen();
}
