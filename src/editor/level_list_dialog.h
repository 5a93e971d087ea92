// The level list, the editor's "open" dialog (template 127): the shipped levels, the levels
// the editor saved (a green star) and the downloaded ones (a blue star), with title and file
// name side by side, sorted by either; it opens the chosen level or moves its files into
// "Levels-deleted\". The rows live in three parallel arrays, emptied when the dialog closes.
#pragma once

#include "core/string_arrays.h"
#include "platform/types.h"

class CDialog;

i32 LevelListDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);

// The rows: the title row, the path without extension, the file-name row.
extern CWideStringArray g_LevelTitles;
extern CNarrowStringArray g_LevelPaths;
extern CNarrowStringArray g_LevelFileRows;
// The delete question's answer: -1 while none is pending.
extern i32 g_LevelListMessageResult;

// Fills the rows from the three sources; the number of rows.
i32 CollectLevelRows();
// The name under which a level's files are kept in "Levels-deleted\": its bare name, or
// "<bare>-<n>" for the first n that neither a kept .mis nor a kept .lnd holds.
CNarrowString KeptLevelName(const char* bareName);
// Moves path's .mis (and .lnd, when there is one) into "Levels-deleted\"; the originals go
// only when every copy was made. 1 when moved.
i32 MoveLevelToDeleted(const char* path);
