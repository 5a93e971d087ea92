// The natives scripts call on a player for its money, limits, diplomacy, kept values, objects,
// production lists, research, commands, recycling, build radius, groups and selection: the
// installer of every module of this folder.
#pragma once

bool InstallPlayerNatives();
void UninstallPlayerNatives();
