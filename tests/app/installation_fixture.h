// An installation for the game's start-up: settings folder, a machine scope naming a data
// folder and an output folder, files in the data folder, and running the game binary as a
// child process with its exit status and output.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host_info.h"
#include "platform/registry.h"
#include "support/temp_folder.h"

extern char** environ;

namespace testing_support {

// Backslashes doubled, as the settings file stores text values.
inline std::string RegEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

class Installation {
 public:
  explicit Installation(bool withDataPath = true) {
    mkdir(folder.Host("data").c_str(), 0700);
    mkdir(folder.Host("out").c_str(), 0700);
    // A data folder holding nothing is refused as no installation.
    TempFolder::WriteText(folder.Host("data/Installed.txt"), "test installation\n");
    machine = "REGEDIT4\n\n[Software\\Carrowmede\\Kestrelbane\\BaseGame\\FileSystem]\n";
    if (withDataPath) {
      machine += "\"DataPath\"=\"" + RegEscape(folder.Game("data") + "/>") + "\"\n";
    }
    machine += "\"OutputDir\"=\"" + RegEscape(folder.Game("out")) + "\"\n";
    // The offsets as set by hand: no game started here spends its first frame measuring them.
    machine += "\n[Software\\Carrowmede\\Kestrelbane\\BaseGame\\Graphics\\Textures]\n\"ManualAdjust\"=dword:00000001\n";
    TempFolder::WriteText(folder.ConfigHost("machine.reg"), machine);
    platform::RegistryReload();
    setenv("ORVANTA_VIDEO", "headless", 1);
  }

  // For games on the demo data, which would first play its intro video for seconds.
  void SkipIntro() {
    const std::string section = "\n[Software\\Carrowmede\\Kestrelbane\\BaseGame\\Intro]\n\"ShowOnStart\"=dword:00000000\n";
    if (machine.find(section) != std::string::npos) return;
    machine += section;
    TempFolder::WriteText(folder.ConfigHost("machine.reg"), machine);
    platform::RegistryReload();
  }

  void WriteDataFile(const std::string& name, const std::string& text) const {
    TempFolder::WriteText(folder.Host("data/" + name), text);
  }
  std::string UserSettings() const { return TempFolder::ReadText(folder.ConfigHost("user.reg")); }
  std::string TracePath() const {
    return folder.Host("out/" + platform::ComputerName() + "-Trace.txt");
  }

  TempFolder folder;

 private:
  std::string machine;
};

struct ChildRun {
  bool exited = false;  // ended by exit rather than by a signal or the time limit
  int exitCode = -1;
  int signal = 0;       // the signal that ended it, when one did
  std::string output;  // standard output and standard error
};

// A signal sent to the child once a file holds a text (the trace log saying it got so far); or to
// another process, the child's X server say. With endWithin the child is given that many seconds
// after the signal (a guard against a hang, not a measurement) before it is killed.
struct ChildSignal {
  std::string file;
  std::string text;
  int signal = 0;
  pid_t target = 0;  // 0: the child
  int endWithin = 0;
};

// Runs the program with the current environment plus the given settings ("NAME=value"); a
// run that outlives the time limit is killed (a hang, not a measurement). The limit is a guard
// only: a sanitized game on two loaded cores plays a scripted duel for minutes.
inline ChildRun RunChild(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& extraEnvironment,
                         const std::string& outputFile, const ChildSignal& send = {}) {
  std::vector<std::string> environment;
  // A setting given replaces the inherited one of its name: the child reads the first it finds.
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    const std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& extra : extraEnvironment) replaced = replaced || extra.rfind(name, 0) == 0;
    if (!replaced) environment.push_back(entry);
  }
  for (const std::string& extra : extraEnvironment) environment.push_back(extra);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args{program};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  ChildRun run;
  const int spawned =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  bool sent = send.signal == 0;
  int limit = 6000;  // 600 s
  for (int waited = 0;; ++waited) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (!sent && TempFolder::ReadText(send.file).find(send.text) != std::string::npos) {
      kill(send.target != 0 ? send.target : pid, send.signal);
      sent = true;
      if (send.endWithin > 0) limit = waited + send.endWithin * 10;
    }
    if (waited > limit) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    usleep(100000);
  }
  run.exited = WIFEXITED(status);
  run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  run.output = TempFolder::ReadText(outputFile);
  return run;
}

}  // namespace testing_support
