// The identification block a lobby client sends right after connecting: the program's build
// id, then the translated language version as a counted 8-bit text, deflated.
#pragma once

#include <vector>

#include "lobby/lobby_client.h"
#include "platform/types.h"

// The GUID under which the file system knows the program file; the null GUID when it knows
// the file without one, or not at all.
LobbyGuid LobbyBuildId();
std::vector<u8> MakeLobbyIdentification(const LobbyGuid& buildId);
