// The console's Help: one line for every registered entry, in registration order, each with the
// description its registration gave it.
#pragma once

#include <string>

#include "core/console_entry.h"

// "Name = value: description" for a variable, "Name <kind> -> kind: description" for a
// command or function (the argument and result parts only where it takes or answers one); the
// description part only where the entry has one.
std::string ConsoleHelpLine(const CConsoleEntry& entry);

// "int", "dword", "float" or "text"; null for no kind.
const char* ConsoleKindName(u32 kind);

// The Help command; 1, or 0 when an entry of that name is registered already.
i32 RegisterConsoleHelp();
