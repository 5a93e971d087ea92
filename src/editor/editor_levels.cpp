// New, opened and re-described levels, and the removal of player slots with what they own.
#include "editor/editor_interface.h"

#include <cstdio>

#include "core/file_system.h"
#include "core/trace_log.h"
#include "editor/editor_command_record.h"
#include "editor/editor_globals.h"
#include "editor/editor_shell.h"
#include "effects/mine.h"
#include "gamedata/block_grid.h"
#include "gamedata/level.h"
#include "gamedata/terrain_set.h"
#include "gamedata/worlds.h"
#include "hud/game_interface_selection.h"
#include "objects/generic.h"
#include "objects/object_owner.h"
#include "players/global_player.h"
#include "players/player_slots.h"
#include "terrain/terrain_core.h"

bool LoadEditorTerrainSet(i32 index) {
  char name[64];
  std::snprintf(name, sizeof name, "Terrains\\TEREN%d.dat", index + 1);
  CFileEntry entry;
  if (!FileSystem().Lookup(name, &entry) || !entry.hasGuid) return false;
  LoadTerrainSet(entry.guid);
  return true;
}

namespace {

// The file id of name when the file system knows it with one.
bool LookupFileId(const CNarrowString& name, u8 id[16]) {
  CFileEntry entry;
  if (!FileSystem().Lookup(name.Text(), &entry) || !entry.hasGuid) return false;
  entry.guid.ToBytes(id);
  return true;
}

// The terrain set's digit before the extension, less one; 0 when the name has none.
i32 TerrainSetIndexOfName(const char* name) {
  if (!name) return 0;
  const char* digit = nullptr;
  for (const char* c = name; *c; ++c) {
    if (*c == '.') break;
    if (*c >= '0' && *c <= '9') digit = c;
  }
  return digit ? *digit - '1' : 0;
}

}  // namespace

void CEditorInterface::NewLevel(const CEditorCommand& record) {
  editorCursor.Reset();
  CLevel* level = editorShell->CreateEditorLevel(record.values[3], record.values[4]);
  if (!level) return;
  if (LoadEditorTerrainSet(record.values[0])) editorGlobals.currentTerrainSet = record.values[0];
  level->SetSeaLevel(u16(record.values[2]));
  editorGlobals.levelTitle = record.title;
  editorGlobals.levelFileName = record.text;
  if (!record.title.IsEmpty()) level->info.name = record.title.ToNarrow();
  level->SetLiquidKind(u8(record.values[1]));
  level->RebuildCellMaps(0);
  level->UpdateShadeTexture(1, 1);
  editorCursor.SetWorld(level);
  ListMarkPoints();
  ListLevelProductionPoints();
  toolPanel.FillEntryList(-1);
  currentMarkPoint = currentProductionPoint = currentPlayer = 0;
  CEditorCursor::SetOverlayFrames(toolMode, toolMode == kToolAltitudes ? heightShape
                                            : toolMode == kToolTextures ? textureKind
                                            : toolMode == kToolResources ? resourceKind
                                            : toolMode == kToolTunnels ? tunnelKind : 0);
  CTerrainX::Init();
}

bool CEditorInterface::OpenLevel(const char* fileName) {
  if (!fileName) return false;
  editorCursor.Reset();
  u8 id[16] = {};
  const CNarrowString base(fileName);
  bool opened = false;
  if (LookupFileId(JoinTextNarrow(base.Text(), CNarrowString(".mis")), id)) opened = editorShell->StartGameOnLevel(id) != 0;
  if (!opened && LookupFileId(JoinTextNarrow(base.Text(), CNarrowString(".lnd")), id)) opened = editorShell->OpenLevelInEditor(id) != 0;
  if (!opened) {
    WriteTraceLog("Editor: no level %s\n", fileName);
    editorShell->RequestEnd(0);
    return false;
  }
  CLevel* level = currentWorld;
  if (!level) return false;
  ListMarkPoints();
  ListLevelProductionPoints();
  toolPanel.FillEntryList(-1);
  editorGlobals.levelFileName = base;
  // A mission names its level in its own record; a level file opened alone leaves that record
  // empty, and its name is the one the level file carries.
  editorGlobals.levelTitle = (level->info.name.IsEmpty() ? level->name : level->info.name).ToWide();
  editorGlobals.currentTerrainSet = TerrainSetIndexOfName(terrainSet.name.Text());
  editorCursor.SetWorld(level);
  // A level file on the terrain set already in use loads no set, so nothing built its shade of
  // the surfaces, which the mini-map shows: built here, with the mini-map redrawn.
  level->UpdateShadeTexture(0, 1);
  WriteTraceLog("Editor opened %s\n", fileName);
  return true;
}

void CEditorInterface::ApplyLevelProperties(const CEditorCommand& record) {
  CLevel* level = currentWorld;
  if (!level) return;
  if (record.values[0] != editorGlobals.currentTerrainSet && LoadEditorTerrainSet(record.values[0]))
    editorGlobals.currentTerrainSet = record.values[0];
  level->SetSeaLevel(u16(record.values[2]));
  level->SetLiquidKind(u8(record.values[1]));
  editorGlobals.levelTitle = record.title.IsEmpty() ? record.text.ToWide() : record.title;
  editorGlobals.levelFileName = record.text;
  level->info.name = editorGlobals.levelTitle.ToNarrow();
  level->UpdateShadeTexture(1, 1);
  modified = 1;
}

void CEditorInterface::RemovePlayers(const u32 block[17]) {
  i32 count = 0;
  for (i32 i = 0; i < 16; ++i) {
    if (!globalPlayers[i]) continue;
    ++count;
    if (CLevel* level = currentWorld) level->info.players[i].flags = (level->info.players[i].flags & ~0xF0u) | ((block[i] & 0xF) << 4);
  }
  const u32 mask = block[16];
  for (i32 p = 0; p < 16 && count > 1; ++p) {
    if (!(mask >> p & 1) || !globalPlayers[p]) continue;
    if (p == shownPlayer) {
      i32 other = -1;
      for (i32 q = 0; q < 16 && other < 0; ++q)
        if (q != p && globalPlayers[q] && !(mask >> q & 1)) other = q;
      if (other < 0) continue;
      AttachPlayerWorld(globalPlayers[other]->GetWorldPlayer(0), other);
      shownPlayer = other;
    }
    if (p == currentPlayer) currentPlayer = shownPlayer;
    RemovePlayerObjects(p);
    modified = 1;
    --count;
  }
}

void CEditorInterface::RemovePlayerObjects(i32 p) {
  CLevel* level = currentWorld;
  if (level) {
    // Removing an object changes the block's list: each removal walks the block again.
    for (i32 by = level->rect.y0 / kBlockSize; by * kBlockSize < level->rect.y1; ++by)
      for (i32 bx = level->rect.x0 / kBlockSize; bx * kBlockSize < level->rect.x1; ++bx) {
        if (!IsBlockOnMap(bx, by)) continue;
        for (bool removed = true; removed;) {
          removed = false;
          WalkBlockList(BlockIndex(bx, by), [&](CObjectBase* entry) {
            CGeneric* object = AsGeneric(entry);
            if (!object) return false;
            bool ours = false;
            if (IsObjectOf(object, kClassOwnedObject)) {
              CObjectOwner* owner = object->GetPlayer();
              ours = owner && owner->GetIffNumber() == p;
            } else if (CMine* mine = AsMine(object)) {
              ours = mine->GetLayerNumber() == p;
            }
            if (!ours) return false;
            CObjectRef<CGeneric> held(object);
            if (selectedObject.Get() == object) {
              SelectSingleQuiet(nullptr, 1);
              selectedObject.Release();
            }
            object->Remove(0, nullptr);
            removed = true;
            return true;
          });
        }
      }
    // The slot's points go with it: no marker is left to carry them.
    SetPlayerStartPoint(level->info, p, -1, -1);
    SetPlayerProductionPoint(level->info, p, -1, -1);
  }
  startPointMarkers[p].Release();
  productionPointMarkers[p].Release();
  if (globalPlayers[p]) editorShell->DestroyGlobalPlayer(globalPlayers[p]);
}
