// Where the per-computer diagnostic files go: a folder, the computer name and a suffix.
#pragma once

#include "core/strings.h"

// folder null: the output folder of the file system (empty: the current folder). A folder that
// does not end with a separator gains a backslash.
CNarrowString DiagnosticFilePath(const char* folder, const char* suffix);
