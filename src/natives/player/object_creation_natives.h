// The player natives that put a new unit on the nearest free place and a new building at an
// exact place and quarter turn, for the player.
#pragma once

bool InstallObjectCreationNatives();
void UninstallObjectCreationNatives();
