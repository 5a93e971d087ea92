// The lobby server on the command line (its options: lobby_server --help): listens on
// 127.0.0.1:17171 unless told otherwise and prints each client's exchange until interrupted,
// each line after its time (UTC), so that a log kept by a service manager can be read later.
// Its console (standard input) takes "admin TEXT" and "info TEXT", sent to every client.
// A hang-up of the terminal it was started from does not end it.
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "core/program_version.h"
#include "lobby_server/lobby_server.h"
#include "lobby_server/server_options.h"

namespace {

std::atomic<bool> stopping{false};

void Stop(int) { stopping = true; }

void PrintStamped(const std::string& line) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::printf("%s %s\n", stamp, line.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  lobby_server::CommandLine line = lobby_server::ReadCommandLine(argc, argv);
  switch (line.action) {
    case lobby_server::CommandLine::Action::Help:
      std::fputs(lobby_server::CommandLineUsage().c_str(), stdout);
      return 0;
    case lobby_server::CommandLine::Action::Version:
      std::printf("lobby_server %s\n", ProgramVersion());
      return 0;
    case lobby_server::CommandLine::Action::Refuse:
      std::fprintf(stderr, "lobby_server: %s\nTry 'lobby_server --help'.\n", line.refusal.c_str());
      return 2;
    case lobby_server::CommandLine::Action::Serve:
      break;
  }
  lobby_server::Options options = std::move(line.options);
  lobby_server::Server server(std::move(options));
  server.SetOutput(PrintStamped);
  if (!server.Listen()) {
    std::fprintf(stderr, "lobby_server: %s\n", server.Error().c_str());
    return 1;
  }
  PrintStamped("listening on port " + std::to_string(server.Port()));
  std::signal(SIGINT, Stop);
  std::signal(SIGTERM, Stop);
  std::signal(SIGHUP, SIG_IGN);
  std::string console;
  bool consoleOpen = true;
  while (!stopping) {
    server.Step(20);
    pollfd input = {0, POLLIN, 0};
    if (!consoleOpen || poll(&input, 1, 0) <= 0) continue;
    char chunk[512];
    const ssize_t got = read(0, chunk, sizeof chunk);
    if (got <= 0) {
      consoleOpen = false;
      continue;
    }
    console.append(chunk, size_t(got));
    for (size_t end; (end = console.find('\n')) != std::string::npos;) {
      const std::string line = console.substr(0, end);
      console.erase(0, end + 1);
      if (!server.ConsoleLine(line)) PrintStamped("console: admin TEXT | info TEXT");
    }
    if (console.size() > 4096) console.clear();
  }
  return 0;
}
