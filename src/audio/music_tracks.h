// Where the music's track names come from: a race's music pack (the record its race record
// names) and the track files a pack's pattern matches in the music folder.
#pragma once

#include "core/string_arrays.h"
#include "platform/types.h"

class CRecordEntry;

// Null for a race without record or pack.
const CRecordEntry* MusicPackOf(i32 race);
// Adds every track file the pattern matches, in the order the search gives them.
void AddMusicMatches(CNarrowStringArray& list, const char* pattern);
