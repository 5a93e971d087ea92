// SPDX-License-Identifier: GPL-3.0-or-later
// The lobby server's command line. Every option takes its value from the next argument;
// numbers are decimal digits only, within their field's range (a port 0..65535), so a mistyped
// one is refused instead of read as 0 or wrapped.
#pragma once

#include <string>

#include "lobby_server/lobby_server.h"

namespace lobby_server {

struct CommandLine {
  enum class Action { Serve, Help, Version, Refuse };
  Action action = Action::Serve;
  std::string refusal;  // why the arguments cannot be used, for Action::Refuse
  Options options;
};

// A password given with "--account NAME:PASSWORD" is wiped from argv, where other users'
// process lists could read it.
CommandLine ReadCommandLine(int argc, char** argv);
// The text "--help" prints.
std::string CommandLineUsage();

}  // namespace lobby_server
