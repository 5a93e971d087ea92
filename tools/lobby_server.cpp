// The lobby server on the command line (its options: lobby_server --help): listens on
// 127.0.0.1:17171 unless told otherwise and prints each client's exchange until interrupted.
// Its console (standard input) takes "admin TEXT" and "info TEXT", sent to every client.
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/program_version.h"
#include "lobby_server/lobby_server.h"
#include "lobby_server/server_options.h"

namespace {

std::atomic<bool> stopping{false};

void Stop(int) { stopping = true; }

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
  server.SetOutput([](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  });
  if (!server.Listen()) {
    std::fprintf(stderr, "lobby_server: %s\n", server.Error().c_str());
    return 1;
  }
  std::printf("listening on port %u\n", unsigned(server.Port()));
  std::fflush(stdout);
  std::signal(SIGINT, Stop);
  std::signal(SIGTERM, Stop);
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
      if (!server.ConsoleLine(line)) std::printf("console: admin TEXT | info TEXT\n");
    }
    if (console.size() > 4096) console.clear();
    std::fflush(stdout);
  }
  return 0;
}
