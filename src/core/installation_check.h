// The start-up check that the game's data is installed: the machine scope's "FileSystem" key
// must hold a non-empty "DataPath" text.
#pragma once

bool IsFileSystemInstalled();

// Shows "Game isn't properly installed..." and ends the process with exit code 0 when the
// check fails; returns otherwise.
void StartFileSystem();
