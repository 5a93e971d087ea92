// The console, toolbar and tooltip text natives of the player and mission classes, their
// single siblings, and the console text display natives.
#pragma once

// False when a row is not where the variant rule puts it; nothing is installed then.
bool InstallTextNatives();
void UninstallTextNatives();
