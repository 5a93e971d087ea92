// The editor's player slots: created when something is first placed for them, removed when
// they own nothing, all allied so that the editor sees every object.
#include "editor/editor_interface.h"

#include "editor/editor_object_walk.h"
#include "editor/editor_shell.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "gamedata/parameter_database.h"
#include "gamedata/race_table.h"
#include "hud/game_views.h"
#include "objects/object_owner.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"
#include "terrain/terrain_core.h"

i32 FirstDefinedRace() {
  const i32 count = GetRaceTableSize();
  if (count < 0) return -1;
  for (i32 race = 0; race < count; ++race)
    if (GetRaceRecord(race)) return race;
  return count;
}

void CEditorInterface::AllyAllPlayers() {
  u16 existing = 0;
  for (i32 p = 0; p < 16; ++p)
    if (globalPlayers[p]) existing |= u16(1u << p);
  for (i32 p = 0; p < 16; ++p)
    if (globalPlayers[p]) globalPlayers[p]->AllyWith(u16(existing & ~(1u << p)));
}

i32 CEditorInterface::CheckPlayers(i32 check) {
  i32 owned[16] = {};
  ForEachLevelObject([&](CGeneric& object) {
    if (!IsObjectOf(&object, kClassOwnedObject)) return false;
    CObjectOwner* owner = object.GetPlayer();
    const i32 p = owner ? owner->GetIffNumber() : -1;
    if (p >= 0 && p < 16) ++owned[p];
    return false;
  });
  CLevel* level = currentWorld;
  // A start point whose marker could not be made (the palette names no marker record) stands
  // for the marker: the slot is not taken from under its point.
  for (i32 p = 0; p < 16 && level; ++p)
    if ((level->info.players[p].flags & 1) && !startPointMarkers[p]) ++owned[p];
  for (i32 p = 0; p < 16; ++p) {
    if (!globalPlayers[p] || owned[p] != 0) continue;
    if (player && player == globalPlayers[p]->GetWorldPlayer(0)) AttachPlayerWorld(nullptr, -1);
    if (level) {
      if (level->info.players[p].flags & 1) SetPlayerStartPoint(level->info, p, -1, -1);
      if (level->info.players[p].flags & 2) SetPlayerProductionPoint(level->info, p, -1, -1);
    }
    for (CObjectRef<CGeneric>* marker : {&startPointMarkers[p], &productionPointMarkers[p]})
      if (*marker) {
        (*marker)->Remove(0, nullptr);
        marker->Release();
      }
    editorShell->DestroyGlobalPlayer(globalPlayers[p]);
    modified = 1;
  }
  if (!player) {
    shownPlayer = -1;
    for (i32 p = 0; p < 16 && shownPlayer < 0; ++p)
      if (globalPlayers[p]) shownPlayer = p;
    if (shownPlayer < 0) {
      shownPlayer = 0;
      EnsurePlayer(0, 1);
    }
    if (globalPlayers[shownPlayer]) {
      AttachPlayerWorld(globalPlayers[shownPlayer]->GetWorldPlayer(0), shownPlayer);
      if (level) editorCursor.SetWorld(level);
    }
    AllyAllPlayers();
  }
  return check ? CheckStartPoints() : 1;
}

i32 CEditorInterface::EnsurePlayer(i32 p, i32 placeStart) {
  if (p < 0 || p > 15) return 0;
  if (globalPlayers[p]) return 1;
  const i32 race = ChooseNewPlayerRace();
  // A race table without races gives no race to make a slot of.
  if (race < 0 || race >= GetRaceTableSize() || !GetRaceRecord(race)) return 0;
  editorShell->CreateGlobalPlayer(p, race);
  if (!globalPlayers[p]) return 0;
  AllyAllPlayers();
  ForEachLevelObject([](CGeneric& object) {
    if (!object.container) object.UpdateVisibility(0);
    return false;
  });
  // The editor shows the whole world to every slot, as a game's start does.
  if (currentWorld) globalPlayers[p]->MarkWorldBlocks(currentWorld, 1);
  if (placeStart) {
    const CCursorCell& cell = CTerrainX::CursorCell();
    PlaceStartPoint(p, cell.x, cell.y, 0);
  }
  modified = 1;
  return 1;
}

i32 CEditorInterface::ChooseNewPlayerRace() {
  // The objects tab's tool: the race of the chosen palette race, else of the chosen record.
  if (toolMode == kToolObjects && paletteRace >= 0 && paletteRace < palette.GetSize()) {
    if (palette.GetRaceId(paletteRace) > 0) return palette.GetRaceId(paletteRace);
    if (paletteGroup >= 0 && paletteGroup < palette[paletteRace].groups.GetSize() && paletteEntry >= 0) {
      const i32 recordId = palette.GetEntryRecordId(paletteRace, paletteGroup, paletteEntry, -1);
      if (recordId != -1) {
        const CRecordGroupTable& groups = GetRecordGroups();
        const i32 group = recordId >> 16;
        if (group >= 0 && group < groups.GetSize() && i32(groups[group].race) > 0) return i32(groups[group].race);
      }
    }
  }
  return FirstDefinedRace();
}
