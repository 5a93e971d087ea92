// Entry point of the game.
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
  return ProcessExitStatus();
}
