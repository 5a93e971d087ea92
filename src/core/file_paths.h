// Folder creation for a file path and the formatted joining of a folder and a file name.
#pragma once

#include "core/strings.h"

// Creates every folder that the path names before its last separator; existing folders and
// errors are ignored. The server and share of a "\\server\share\..." path are skipped.
void CreateDirectoriesForPath(const char* path);

// out = folder "\" format, with the arguments formatted into format (the folder is taken
// literally); with only one of them, that one formatted.
CNarrowString& FormatFilePath(CNarrowString& out, const char* folder, const char* format, ...);
CNarrowString& FormatFilePathV(CNarrowString& out, const char* folder, const char* format,
                               va_list args);
