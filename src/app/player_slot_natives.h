// The campaign script's natives over the sixteen player slots: creating them, their colour,
// script data and research, a player's interface in a world, and the statistics of a player
// in a world or of the last mission's results. A number outside 0..15 or without a slot is
// ignored and answers 0; none prints a line.
#pragma once

#include <span>

#include "script/native_slots.h"

std::span<const CNamedNative> PlayerSlotNatives();
bool InstallPlayerSlotNatives();
void UninstallPlayerSlotNatives();
