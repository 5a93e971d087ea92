// The start-up check that the game's data is installed: the machine scope's "FileSystem" key
// must hold a "DataPath" text with
// at least one element naming a folder that holds files.
#pragma once

#include <string>

bool IsFileSystemInstalled();
// The element of a DataPath text (elements "folder/pattern" split by ';') to name when none
// of them is a folder holding files, or a text that holds a NUL; empty when one is usable.
// Each unusable element is reported as a problem.
std::string FindUnreadableDataPathElement(const std::string& dataPath);

// Shows "Game isn't properly installed...", reports the settings file and value it looked for
// and ends the process with exit code 1 when the check fails; returns otherwise.
void StartFileSystem();

// Ends the process with exit code 1, after a message box and a report that name the settings
// folder and why, when the folder cannot be written; returns otherwise. Before the instance
// lock, which lives there, and before the shutdown signals are caught, so that a signal ends a
// run whose box stands waiting.
void CheckSettingsFolder();
