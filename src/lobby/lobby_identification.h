// The identification block a lobby client sends right after connecting: the build's id (16
// zero bytes while the file system names no GUID for the program), then the translated
// language version as a counted 8-bit text, deflated.
#pragma once

#include <vector>

#include "platform/types.h"

std::vector<u8> MakeLobbyIdentification();
