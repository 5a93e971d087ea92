// The player natives that read where a player starts in its world and whether a point of
// the map is still hidden from it.
#pragma once

bool InstallPlayerMapNatives();
void UninstallPlayerMapNatives();
