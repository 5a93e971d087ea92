// The player natives that count a player's units, buildings and trains, in its lists or
// around a cell, and pick a unit by its place in the unit list.
#pragma once

bool InstallObjectCountNatives();
void UninstallObjectCountNatives();
