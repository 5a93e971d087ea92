// The player natives of the local user's interface groups and selection, the recycling
// percentages, the build radius and the capture of a production point.
#pragma once

bool InstallPlayerInterfaceNatives();
void UninstallPlayerInterfaceNatives();
