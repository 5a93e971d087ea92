// The platoon script natives (464-496) and the player natives that create platoons
// (1239-1241). The platoon's questions about its world and its player's relations are bound
// with the unit-method natives.
#pragma once

// Puts the bodies into the built native table; false when a row is not where it expects.
bool InstallPlatoonNatives();
void UninstallPlatoonNatives();
