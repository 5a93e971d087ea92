// The natives this library serves to compiled scripts, and what a player variable may hold.
#pragma once

// Called once from the start-up order: adds the installer of every body here to the script
// runtime and serves the player values.
void RegisterNativeBodies();

// What the installer runs; false when a row is not where the numbering puts it.
bool InstallNativeBodies();
void UninstallNativeBodies();
