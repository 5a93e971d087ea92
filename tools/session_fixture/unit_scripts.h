// Unit scripts for sessions on the fixture: a compiled script written under the ids the game
// picks for units made from records, so such units get it as a played game's units get theirs.
#pragma once

#include <vector>

#include "platform/types.h"

namespace session_fixture {

// Scripts\Units\Unit<kind><Human|Computer>.ubx for an unarmed unit of the plain unit class,
// for human and computer owners alike; false when a file could not be written.
bool WriteUnarmedUnitScript(const std::vector<u8>& ubx);

}  // namespace session_fixture
