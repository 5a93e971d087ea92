// The start-up check that the game's data is installed: the machine scope's "FileSystem" key
// must hold a non-empty "DataPath" text.
#pragma once

bool IsFileSystemInstalled();

// Shows "Game isn't properly installed...", reports the settings file and value it looked for
// and ends the process with exit code 1 when the check fails; returns otherwise.
void StartFileSystem();
