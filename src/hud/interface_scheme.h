// The interface scheme: "Interface\NAME.int", whose four lines name the font set, the cursor
// texture, the compass texture and the light set of the interface (files of the folder
// "Interface" without their extensions). The interface manager's build reads the scheme again
// only when its name changes.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

// Until the player profiles name one, every game mode builds with this scheme.
inline constexpr const char* kDefaultInterfaceScheme = "Default";

struct CInterfaceScheme {
  CNarrowString fontSet, cursor, compass, lights;
};

// The four names of the scheme's file; a missing or short file leaves the names empty. A line
// ends at a line feed, "//" starts a comment, empty lines are skipped, 259 characters count. A
// name that would leave the folder ("..", a drive, an absolute path) is read as an empty one.
CInterfaceScheme ReadInterfaceScheme(const char* name);
// When the name differs from the last one asked (the name is kept even when the file is
// missing, so it is not tried again): reads the scheme and starts its font set through the
// UI manager, takes its cursor texture and its compass, and reads its light set. A cursor or
// light set that cannot be read leaves the one in use. 1 when the font set of that name is the
// started one.
i32 UseInterfaceScheme(const char* name);
// "Interface\NAME.ild" of the scheme's light set, kept for the slide screens.
CNarrowString CurrentLightSetPath();
// The scheme UseInterfaceScheme read last (empty names before the first or for a missing file).
CInterfaceScheme CurrentInterfaceScheme();
// Forgets the scheme, so that the next UseInterfaceScheme reads it again.
void ForgetInterfaceScheme();
