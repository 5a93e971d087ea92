// Entry point of the game.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/command_line.h"
#include "app/game_main.h"
#include "app/shutdown_requests.h"
#include "app/startup.h"
#include "core/program_version.h"
#include "platform/shutdown_signals.h"
#include "platform/window.h"

int main(int argc, char** argv) {
  const CommandLineOptions options = ReadCommandLine(argc, argv);
  switch (options.action) {
    case CommandLineOptions::Action::Help:
      std::fputs(CommandLineUsage().c_str(), stdout);
      return 0;
    case CommandLineOptions::Action::Version:
      std::fputs(VersionLine().c_str(), stdout);
      return 0;
    case CommandLineOptions::Action::Refuse:
      std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", kProgramName, options.refusal.c_str(),
                   kProgramName);
      return 2;
    case CommandLineOptions::Action::Play:
      break;
  }
  std::string problem;
  if (!ApplyFolderOptions(options, &problem)) {
    std::fprintf(stderr, "%s: %s\n", kProgramName, problem.c_str());
    return 2;
  }
  if (RunStaticStartup() == StartupOutcome::Exit) return 1;
  platform::InstallShutdownSignals();
  InstallDisplayLossEnd();
  GameMain(options.player.c_str(), platform::kShowDefault);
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
