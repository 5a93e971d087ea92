// The level's object lines: the text line a mission stores for each map object, and the
// placement of an object from such a line when a mission loads or the editor's palette
// places one. Cells in mission lines are relative to the level's first column and row.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

class CGeneric;
class CLevel;

// Mission load flags that leave objects out.
inline constexpr u32 kSkipPlayerObjects = 0x10;        // players' objects and mines
inline constexpr u32 kSkipMarkedPlayerObjects = 0x20;  // players' objects whose record flag bit 1 is set
inline constexpr u32 kSkipFixedBuildings = 0x40;       // buildings of kind 3, otherwise always placed

// The line of a map object; 0 when the object is not written (effects, player structures,
// objects that are no map objects).
i32 WriteObjectLines(CGeneric& object, i32 firstColumn, i32 firstRow, CNarrowString& line);

// Places the object a mission line describes in level (which gives the origin and, through
// its place in the world table, the players' world); the object lives on in the level. Null,
// with nothing left behind, for a line that matches no form, names no record, is skipped by
// the flags or cannot be placed.
CGeneric* ParseObjectLine(CLevel& level, const char* line, u32 loadFlags);

// The editor palette's lines, at absolute cells, made visible to every player:
// "x, y[, direction] name" for the local interface's player; 1 or 0.
i32 PlaceEditorObjectLine(const char* line);
// "x, y, direction, player, hit points %, experience, store %, crew % name", creating the
// player's slot when it is empty; the object or null.
CGeneric* PlaceEditorObjectWithState(const char* line);

// Serves the level's object-line slot.
void RegisterLevelObjectLineServices();
