// The editor's seven console entries, in their registration order: the height-map import, the
// switch that shows and allows level names beginning with "!", giving the selected object to
// a player, rebuilding the current world's cell maps, an entry that takes any text and does
// nothing, the save-folder switch "saveLevelsToDataFolder" and the history bar's mesh-preview
// switch.
#pragma once

#include "platform/types.h"

// The count registered.
i32 RegisterEditorConsoleEntries();

// 1 when the editor's selected owned object went to player slot n (0..15) in world 0 and the
// selection was emptied; 0, and nothing changed, outside the editor, without a selected owned
// object, or for a slot out of range or missing.
i32 GiveSelectedObjectToPlayer(i32 n);
// The current world's cell maps rebuilt; what the rebuild answers (0 without a world).
i32 RebuildCurrentWorld();
