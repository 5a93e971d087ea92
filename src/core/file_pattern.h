// Matching of virtual file names against the patterns of searches and of the "DataPath"
// setting: '\' and '/' are one separator, letters ignore case, '?' is one character and '*'
// any run within one folder level, '>' any run across levels.
#pragma once

#include "platform/types.h"

bool IsPathSeparator(char c);
bool IsPatternWildcard(char c);  // '*', '?' or '>'

// Both texts are zero-terminated; a null text counts as empty.
bool MatchFilePattern(const char* pattern, const char* name);
