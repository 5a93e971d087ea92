// The editor's console entries.
#include "editor/editor_console.h"

#include "core/console.h"
#include "core/console_entry.h"
#include "editor/editor_globals.h"
#include "editor/editor_interface.h"
#include "editor/height_map_import.h"
#include "editor/tool_panel.h"
#include "gamedata/level_console.h"
#include "gamedata/worlds.h"
#include "hud/selection.h"
#include "objects/generic.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"

namespace {

constexpr CScrambledConsoleName kImportHeightMapName("ImportHeightMap");
constexpr CScrambledConsoleName kShowHiddenLevelsName("EditorShowHiddenLevels");
constexpr CScrambledConsoleName kGiveObjectName("GiveSelectedObjectToPlayer");
constexpr CScrambledConsoleName kRebuildWorldName("RebuildCurrentWorld");
constexpr CScrambledConsoleName kEditorNoteName("EditorNote");
constexpr CScrambledConsoleName kSaveFolderName("saveLevelsToDataFolder");
constexpr CScrambledConsoleName kMeshPreviewsName("EditorMeshPreviews");

i32 ImportHeightMapCommand(const char* argument) { return ImportHeightMap(argument); }

void EditorNoteCommand(const char* text) { (void)text; }

i32 GiveObjectCommand(i32 n) { return GiveSelectedObjectToPlayer(n); }

i32 RebuildWorldCommand() { return RebuildCurrentWorld(); }

}  // namespace

i32 GiveSelectedObjectToPlayer(i32 n) {
  if (n < 0 || n >= kPlayerSlotCount || !globalPlayers[n]) return 0;
  CEditorInterface* editor = LocalEditor();
  if (!editor) return 0;
  CGeneric* object = editor->selectedObject.Get();
  if (!object || !IsObjectOf(object, kClassOwnedObject)) return 0;
  CPlayer* part = globalPlayers[n]->GetWorldPlayer(0);
  if (!part) return 0;
  object->SetPlayer(part);
  editor->SelectSingle(nullptr);
  editor->selectedObject.Release();
  return 1;
}

i32 RebuildCurrentWorld() { return currentWorld ? RebuildAllCellMaps(currentWorld, 0) : 0; }

i32 RegisterEditorConsoleEntries() {
  constexpr i32 kCount = 7;
  CConsoleEntry entries[kCount];
  entries[0].InitStringFunction(kImportHeightMapName.text, ImportHeightMapCommand)
      .SetDescription("reads the named height map into the current level");
  entries[1].InitIntVariable(kShowHiddenLevelsName.text, editorGlobals.showHiddenLevels).SetRange(0, 1)
      .SetDescription("1 shows and allows level names beginning with \"!\"");
  entries[2].InitIntFunction(kGiveObjectName.text, GiveObjectCommand).SetRange(0, 15)
      .SetDescription("gives the selected object to the player of that slot, 0 to 15");
  entries[3].InitFunction(kRebuildWorldName.text, RebuildWorldCommand)
      .SetDescription("rebuilds the current world's cell maps");
  entries[4].InitStringCommand(kEditorNoteName.text, EditorNoteCommand)
      .SetDescription("takes any text and does nothing");
  entries[5].InitIntVariable(kSaveFolderName.text, saveLevelsToDataFolder)
      .SetDescription("1 saves levels into the data folder");
  entries[6].InitIntVariable(kMeshPreviewsName.text, editorMeshPreviews)
      .SetDescription("1 shows the history bar's objects as mesh previews");
  return RegisterConsoleEntries(entries, kCount);
}
