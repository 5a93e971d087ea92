// The script natives of humans (543-546): marking, naming and the unit a human is in.
#pragma once

// Puts the bodies into the built native table; false when a row is not where it expects.
bool InstallHumanNatives();
void UninstallHumanNatives();
