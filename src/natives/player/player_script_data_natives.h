// The player natives of the values and units a player's scripts keep between calls, in the
// player's slot, so that its players in every world share them.
#pragma once

bool InstallPlayerScriptDataNatives();
void UninstallPlayerScriptDataNatives();
