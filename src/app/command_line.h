// The command line: "-player NAME" (letter case ignored) selects that player profile, creating
// it when it does not exist.
#pragma once

#include <string>

void ParseCommandLine(const char* commandLine);
// The program's arguments joined with blanks, as one command line.
std::string JoinCommandLine(int argc, char** argv);
