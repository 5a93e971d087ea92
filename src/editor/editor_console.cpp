// The editor's console entries.
#include "editor/editor_console.h"

#include "core/console.h"
#include "core/console_variables.h"
#include "editor/editor_globals.h"
#include "editor/editor_interface.h"
#include "editor/height_map_import.h"
#include "editor/tool_panel.h"
#include "gamedata/level_console.h"
#include "gamedata/worlds.h"
#include "hud/game_interface_selection.h"
#include "objects/generic.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"

namespace {

i32 ImportHeightMapCommand(const char* argument) { return ImportHeightMap(argument); }

// The cast to void marks the parameter as deliberately unused, which keeps compilers from warning
// about it.
void EditorNoteCommand(const char* text) { (void)text; }

i32 GiveObjectCommand(i32 n) { return GiveSelectedObjectToPlayer(n); }

i32 RebuildWorldCommand() { return RebuildCurrentWorld(); }

}  // namespace

i32 GiveSelectedObjectToPlayer(i32 n) {
  // The range is tested before the slot is read, so n = -1 stops at the first comparison and never
  // indexes globalPlayers.
  if (n < 0 || n >= kPlayerSlotCount || !globalPlayers[n]) return 0;
  CEditorInterface* editor = LocalEditor();
  if (!editor) return 0;
  CGeneric* object = editor->selectedObject.Get();
  // IsObjectOf runs only on an object that was found, and it narrows the selection to owned
  // objects, the ones whose player can be set here.
  if (!object || !IsObjectOf(object, kClassOwnedObject)) return 0;
  CPlayer* part = globalPlayers[n]->GetWorldPlayer(0);
  if (!part) return 0;
  // Each check that can fail stands above this line, so a refused call leaves both the owner and
  // the selection as they were. The new owner is set before the selection is emptied.
  object->SetPlayer(part);
  editor->SelectSingle(nullptr);
  editor->selectedObject.Release();
  return 1;
}

// A 0 can mean that there is no world or that the rebuild itself answered 0; the caller can't tell
// the two apart.
i32 RebuildCurrentWorld() { return currentWorld ? RebuildAllCellMaps(currentWorld, 0) : 0; }

namespace {

// The editor's entries in their registration order.
constexpr CConsoleVariableRow kEditorEntries[] = {
    {"ImportHeightMap", ImportHeightMapCommand, "reads the named height map into the current level"},
    {"EditorShowHiddenLevels", editorGlobals.showHiddenLevels,
     "1 shows and allows level names beginning with \"!\"", 0, 1},
    {"GiveSelectedObjectToPlayer", GiveObjectCommand,
     "gives the selected object to the player of that slot, 0 to 15", 0, 15},
    {"RebuildCurrentWorld", RebuildWorldCommand, "rebuilds the current world's cell maps"},
    {"EditorNote", EditorNoteCommand, "takes any text and does nothing"},
    {"saveLevelsToDataFolder", saveLevelsToDataFolder, "1 saves levels into the data folder"},
    {"EditorMeshPreviews", editorMeshPreviews, "1 shows the history bar's objects as mesh previews"},
};

}  // namespace

// The table is an array sized by its initializer and no count is passed beside it, so a new row
// needs no number changed here.
i32 RegisterEditorConsoleEntries() { return RegisterConsoleVariables(kEditorEntries); }
