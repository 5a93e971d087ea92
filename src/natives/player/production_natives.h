// The player natives of what a player may build and order: its production lists of unit and
// building records, its research, its disabled commands and the building requirement.
#pragma once

bool InstallProductionNatives();
void UninstallProductionNatives();
