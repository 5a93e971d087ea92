// The player natives that hand one object, or every unit or building of the player in its
// world or in an area, to another player.
#pragma once

bool InstallObjectTransferNatives();
void UninstallObjectTransferNatives();
