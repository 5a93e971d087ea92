// SPDX-License-Identifier: GPL-3.0-or-later
// The X server killed under the running duel, in the game's own window: the game ends by itself
// each time, with status 3 and its message, its trace saying why, and no save or profile left
// half-written. The kill comes as soon as the trace shows the briefing closed, so each run meets
// the server's end at another point of its frame; the drawing goes through GLX and through EGL,
// whose software driver writes the frame to the server on its own and, the server gone, never
// comes back from the swap.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/installation_fixture.h"
#include "support/demo_data_install.h"
#include "support/gl_device_fixture.h"
#include "support/source_tree.h"

namespace {

using testing_support::ChildRun;
using testing_support::ChildSignal;
using testing_support::Installation;

// An Xvfb server on a display number of its own choosing; ended by its process id.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int answer[2];
    if (pipe(answer) != 0) return;
    const std::string fd = std::to_string(answer[1]);
    std::vector<std::string> args{"Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, answer[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(answer[1]);
    char number[16] = {};
    ssize_t got = 0;
    // Xvfb writes the number once it listens; an early end closes the pipe.
    while (pid != 0 && got < ssize_t(sizeof number) - 1) {
      const ssize_t part = read(answer[0], number + got, sizeof number - 1 - size_t(got));
      if (part <= 0 || number[got + part - 1] == '\n') {
        got += part > 0 ? part : 0;
        break;
      }
      got += part;
    }
    close(answer[0]);
    if (got > 1) name = ":" + std::string(number, size_t(got - 1));
  }
  ~VirtualDisplay() {
    if (pid == 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }

  pid_t pid = 0;
  std::string name;  // empty when it did not start
};

struct DisplayLossCase {
  const char* drawing;
  std::vector<std::string> environment;
};

TEST(DisplayLoss, TheGameEndsEachTimeItsXServerIsKilledUnderIt) {
  const std::vector<DisplayLossCase> cases = {{"GLX", {}}, {"EGL", {"SDL_VIDEO_X11_FORCE_EGL=1"}}};
  constexpr int kRunsEach = 4;
  for (const DisplayLossCase& drawing : cases) {
    for (int run = 0; run < kRunsEach; ++run) {
      SCOPED_TRACE(std::string(drawing.drawing) + " run " + std::to_string(run));
      VirtualDisplay display;
      if (display.name.empty()) {
        if (testing_support::InCi()) FAIL() << "Xvfb does not start in CI";
        GTEST_SKIP() << "no Xvfb";
      }
      Installation installation;
      std::string error;
      ASSERT_TRUE(testing_support::InstallDemoData(installation.folder.Host("data"), error)) << error;
      installation.SkipIntro();
      installation.WriteDataFile("autoexec.con", "StartGame DemoDuel\nWaitTrace Briefing shown\nPressKey 13\n");
      std::vector<std::string> environment = {"DISPLAY=" + display.name, "ORVANTA_VIDEO=sdl", "ORVANTA_GFX=gl",
                                              "LIBGL_ALWAYS_SOFTWARE=1", "SDL_AUDIODRIVER=dummy"};
      environment.insert(environment.end(), drawing.environment.begin(), drawing.environment.end());
      ChildSignal kill{installation.TracePath(), "Key 0xD pressed", SIGKILL, display.pid, 30};
      const ChildRun ran = testing_support::RunChild(testing_support::BuildTreePath(ORVANTA_GAME_BINARY), {},
                                                     environment, installation.folder.Host("output.txt"), kill);
      const std::string trace = testing_support::TempFolder::ReadText(installation.TracePath());
      ASSERT_NE(trace.find("Key 0xD pressed"), std::string::npos) << "the duel never ran:\n" << ran.output << trace;
      EXPECT_TRUE(ran.exited) << "still running 30 s after its X server was killed, or ended by a signal:\n"
                              << ran.output << trace;
      EXPECT_EQ(ran.exitCode, 3) << ran.output << trace;
      EXPECT_NE(ran.output.find("The game's display was lost"), std::string::npos) << ran.output;
      EXPECT_NE(trace.find("Display lost ("), std::string::npos) << trace;
      // A save is written to its name with ".tmp" added and renamed once whole.
      for (const auto& entry : std::filesystem::recursive_directory_iterator(installation.folder.Host("out")))
        EXPECT_EQ(entry.path().string().find(".sav.tmp"), std::string::npos) << "a save left half-written: " << entry.path();
    }
  }
}

}  // namespace
