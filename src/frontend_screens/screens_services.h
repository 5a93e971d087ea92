// The front end's screens library at start-up: the profile store it serves and its console
// entries.
#pragma once

#include "platform/types.h"

// Installs the profile store in `playerProfiles` unless something serves it.
void RegisterFrontEndScreenServices();
// The settings command, the detail distances and the key-binding trace; the count registered.
i32 RegisterFrontEndConsoleEntries();
