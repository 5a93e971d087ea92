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
#include "app/virtual_display.h"
#include "support/demo_data_install.h"
#include "support/gl_device_fixture.h"
#include "support/source_tree.h"

namespace {

using testing_support::ChildRun;
using testing_support::ChildSignal;
using testing_support::Installation;
using testing_support::VirtualDisplay;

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
