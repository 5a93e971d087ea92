// The natives of a player's bombing attacks and callable strikes, of spying on another player
// and of the local user's world-map signs, installed by native number.
#pragma once

// False when a row is not where the numbering puts it.
bool InstallPlayerStrikeNatives();
void UninstallPlayerStrikeNatives();
