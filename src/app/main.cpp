// Entry point of the game.
#include <cstdio>
#include <cstdlib>

#include "app/command_line.h"
#include "app/game_main.h"
#include "app/shutdown_requests.h"
#include "app/startup.h"
#include "platform/shutdown_signals.h"
#include "platform/window.h"

int main(int argc, char** argv) {
  if (RunStaticStartup() == StartupOutcome::Exit) return 1;
  platform::InstallShutdownSignals();
  const std::string commandLine = JoinCommandLine(argc, argv);
  GameMain(commandLine.c_str(), platform::kShowDefault);
  RunStaticShutdown();
  const int status = ProcessExitStatus();
  // After a lost display the process ends here: the drawing library's own exit work would wait
  // for threads of it that the loss stopped.
  if (status != 0) {
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}
