// The natives that end a player's part with defeat or victory, and those of its identity,
// permissions, main-base mark, statistics and camera, installed by native number.
#pragma once

// False when a row is not where the numbering puts it.
bool InstallPlayerResultNatives();
void UninstallPlayerResultNatives();
