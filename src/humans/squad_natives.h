// The script natives of human squads (300-325): boarding, dividing, merging, lying down and
// the paradrop group.
#pragma once

// Puts the bodies into the built native table; false when a row is not where it expects.
bool InstallSquadNatives();
void UninstallSquadNatives();
