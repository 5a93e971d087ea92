// The player natives that restore hit points and ammunition of a player's objects, in an
// area or everywhere, and its unlimited-ammunition switch.
#pragma once

bool InstallPlayerRepairNatives();
void UninstallPlayerRepairNatives();
