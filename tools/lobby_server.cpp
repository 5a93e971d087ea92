// The lobby server on the command line: listens on 127.0.0.1:17171 (unless told otherwise)
// and prints each client's exchange until interrupted.
//   lobby_server [--bind ADDRESS] [--port N] [--account NAME[:PASSWORD]]...
//                [--accounts FILE] [--refuse CODE KEY] [--banners FOLDER] [--welcome TEXT]
//                [--channel NAME] [--ladders FILE] [--whois FILE] [--max-clients N]
//                [--max-per-address N] [--login-timeout MS]
// Its console (standard input) takes "admin TEXT" and "info TEXT", sent to every client.
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lobby_server/lobby_server.h"

namespace {

std::atomic<bool> stopping{false};

void Stop(int) { stopping = true; }

int Usage() {
  std::fprintf(stderr,
               "usage: lobby_server [--bind ADDRESS] [--port N] [--account NAME[:PASSWORD]]...\n"
               "                    [--accounts FILE] [--refuse CODE KEY] [--banners FOLDER]\n"
               "                    [--welcome TEXT] [--channel NAME] [--ladders FILE]\n"
               "                    [--whois FILE] [--max-clients N] [--max-per-address N]\n"
               "                    [--login-timeout MS]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  lobby_server::Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const bool hasValue = i + 1 < argc;
    if (option == "--bind" && hasValue) {
      options.bind = argv[++i];
    } else if (option == "--port" && hasValue) {
      options.port = u16(std::strtoul(argv[++i], nullptr, 10));
    } else if (option == "--account" && hasValue) {
      options.accounts.push_back(argv[++i]);
      // The password leaves the process's argument list, where others could read it.
      std::memset(argv[i], 0, std::strlen(argv[i]));
    } else if (option == "--accounts" && hasValue) {
      options.accountsFile = argv[++i];
    } else if (option == "--refuse" && i + 2 < argc) {
      options.refuseCode = u32(std::strtoul(argv[++i], nullptr, 10));
      options.refuseKey = argv[++i];
    } else if (option == "--banners" && hasValue) {
      options.bannersFolder = argv[++i];
    } else if (option == "--welcome" && hasValue) {
      options.welcome = argv[++i];
    } else if (option == "--channel" && hasValue) {
      options.channel = argv[++i];
    } else if (option == "--ladders" && hasValue) {
      options.laddersFile = argv[++i];
    } else if (option == "--whois" && hasValue) {
      options.whoisFile = argv[++i];
    } else if (option == "--max-clients" && hasValue) {
      options.maxConnections = u32(std::strtoul(argv[++i], nullptr, 10));
    } else if (option == "--max-per-address" && hasValue) {
      options.maxConnectionsPerAddress = u32(std::strtoul(argv[++i], nullptr, 10));
    } else if (option == "--login-timeout" && hasValue) {
      options.loginTimeoutMs = u32(std::strtoul(argv[++i], nullptr, 10));
    } else {
      return Usage();
    }
  }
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
