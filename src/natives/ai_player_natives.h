// The natives scripts call on a player's computer player (switches, points, enemy, script,
// timing values and lists), installed by native number.
#pragma once

// False when a row is not where the numbering puts it.
bool InstallAIPlayerNatives();
void UninstallAIPlayerNatives();
