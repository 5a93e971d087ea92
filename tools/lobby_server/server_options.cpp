// SPDX-License-Identifier: GPL-3.0-or-later
#include "lobby_server/server_options.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <string_view>
#include <type_traits>

namespace lobby_server {
namespace {

// Decimal digits only, at most limit.
bool ReadNumber(const char* text, u64 limit, u64* value) {
  // The loop below would accept an empty string as 0, so it is turned away first.
  if (*text == 0) return false;
  u64 number = 0;
  for (const char* c = text; *c != 0; ++c) {
    if (*c < '0' || *c > '9') return false;
    number = number * 10 + u64(*c - '0');
    // Checking after each digit keeps number within limit before the next multiplication, so with
    // the 32-bit limits used here the 64-bit sum cannot wrap. With limit 65535, "65536" passes at
    // 6553 and fails on its last digit. *value is written only on success.
    if (number > limit) return false;
  }
  *value = number;
  return true;
}

// Looked up only when an option has too few arguments after it, to choose between "needs a value"
// and "unknown option". An option added to ReadCommandLine belongs here too, or it would be called
// unknown when it comes last.
constexpr std::string_view kOptions[] = {
    "--bind",    "--port",    "--account", "--accounts", "--refuse",          "--banners",      "--welcome",
    "--channel", "--ladders", "--whois",   "--max-clients", "--max-per-address", "--login-timeout"};

CommandLine Refused(std::string why) {
  CommandLine line;
  line.action = CommandLine::Action::Refuse;
  line.refusal = std::move(why);
  return line;
}

}  // namespace

// Reads left to right and stops at the first help, version or mistake. A repeated option replaces
// the earlier value, except --account, which adds one more entry.
CommandLine ReadCommandLine(int argc, char** argv) {
  CommandLine line;
  Options& options = line.options;
  constexpr u64 kU32 = std::numeric_limits<u32>::max();
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--help" || option == "-h") {
      line.action = CommandLine::Action::Help;
      return line;
    }
    if (option == "--version") {
      line.action = CommandLine::Action::Version;
      return line;
    }
    if (option.rfind("-", 0) != 0) return Refused("unexpected argument " + option);
    const int values = option == "--refuse" ? 2 : 1;
    // With argc 3, "--refuse 5" has i = 1 and 1 + 2 >= 3, so it is refused before argv[i + 2] is
    // read.
    if (i + values >= argc) {
      const bool known = std::find(std::begin(kOptions), std::end(kOptions), option) != std::end(kOptions);
      return Refused(known ? option + " needs " + (values == 2 ? "two values" : "a value")
                           : "unknown option " + option);
    }
    const char* value = argv[i + 1];
    // The cast narrows to whatever type the field has, so the limit passed must fit that type.
    const auto number = [&](u64 limit, auto* field) {
      u64 read = 0;
      if (!ReadNumber(value, limit, &read)) return false;
      *field = static_cast<std::remove_pointer_t<decltype(field)>>(read);
      return true;
    };
    bool ok = true;
    if (option == "--bind") {
      options.bind = value;
    } else if (option == "--port") {
      ok = number(65535, &options.port);
    } else if (option == "--account") {
      // value points at the same bytes that the next line zeroes, so the account has to be taken
      // first.
      options.accounts.push_back(value);
      std::memset(argv[i + 1], 0, std::strlen(argv[i + 1]));
    } else if (option == "--accounts") {
      options.accountsFile = value;
    } else if (option == "--refuse") {
      // A bad code does not stop the key from being stored, but the check of ok below still
      // refuses the whole line.
      ok = number(kU32, &options.refuseCode);
      options.refuseKey = argv[i + 2];
    } else if (option == "--banners") {
      options.bannersFolder = value;
    } else if (option == "--welcome") {
      options.welcome = value;
    } else if (option == "--channel") {
      options.channel = value;
    } else if (option == "--ladders") {
      options.laddersFile = value;
    } else if (option == "--whois") {
      options.whoisFile = value;
    } else if (option == "--max-clients") {
      ok = number(kU32, &options.maxConnections);
    } else if (option == "--max-per-address") {
      ok = number(kU32, &options.maxConnectionsPerAddress);
    } else if (option == "--login-timeout") {
      ok = number(kU32, &options.loginTimeoutMs);
    } else {
      return Refused("unknown option " + option);
    }
    if (!ok) {
      return Refused(option + " " + value + ": not a number from 0 to " +
                     std::to_string(option == "--port" ? 65535 : kU32));
    }
    // Skips the values only; the loop's ++i steps over the option itself. "--refuse" at 1 leaves i
    // at 3, and the next round starts at 4.
    i += values;
  }
  return line;
}

// The text is written by hand and not built from Options or kOptions, so a changed option or
// default has to be changed here as well.
std::string CommandLineUsage() {
  return "Usage: lobby_server [OPTION]...\n"
         "Serves the game's online lobby until interrupted; its standard input takes\n"
         "\"admin TEXT\" and \"info TEXT\", sent to every client.\n"
         "\n"
         "  --bind ADDRESS           the address to listen on (127.0.0.1)\n"
         "  --port N                 the port, 0 for any free one (17171)\n"
         "  --account NAME[:PASSWORD]  an account for this run (any password without one)\n"
         "  --accounts FILE          the accounts file, created when missing\n"
         "  --refuse CODE KEY        refuse every client with that code and key\n"
         "  --banners FOLDER         up to two banner *.tex files\n"
         "  --welcome TEXT           the welcome line\n"
         "  --channel NAME           the first channel (#Lobby)\n"
         "  --ladders FILE           the ladders\n"
         "  --whois FILE             the players' records\n"
         "  --max-clients N          clients served at once (512)\n"
         "  --max-per-address N      connections from one address (8)\n"
         "  --login-timeout MS       how long a connection may stay without logging in (15000)\n"
         "  -h, --help               show this text and exit\n"
         "  --version                show the version and exit\n";
}

}  // namespace lobby_server
