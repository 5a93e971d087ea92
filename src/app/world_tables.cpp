// The world and player tables: adding and removing worlds and slots, and world placement.
#include "app/world_tables.h"

#include "app/editor_shell_service.h"

#include "app/game_session.h"
#include "app/mission_results.h"
#include "audio/sound_system.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "hud/game_interface.h"
#include "hud/game_views.h"
#include "hud/minimap.h"
#include "mesh/camera.h"
#include "players/global_player.h"
#include "players/player.h"
#include "render/player_colours.h"
#include "render_world/player_banners.h"

namespace {

// The slot must be occupied, as its player is dereferenced here. The viewer, the worlds, the
// colours, the banner and the mask let go of the player while it still exists; the delete comes
// last.
void DestroySlot(i32 number) {
  CGlobalPlayer* player = globalPlayers[number];
  if (CMapView::GetViewer() == player) CMapView::ClearViewer();
  for (CLevel* world : worlds)
    if (world) world->OnPlayerRemoved(player);
  playerColours->UnregisterPlayerColours(player->playerBit);
  ClearPlayerBanner(*player);
  u16& presentPlayersMask = GameSession().presentPlayersMask;
  presentPlayersMask = u16(presentPlayersMask & ~player->playerBit);
  globalPlayers[number] = nullptr;
  delete player;
}

bool IsOnGrid(i32 value) { return value % 16 == 0; }

// The right and lower edges are exclusive, so they may equal kMapSize. A rectangle of zero width
// or height passes.
bool IsRectangleOnMaps(const CCellRect& rect) {
  return rect.x0 >= 0 && rect.y0 >= 0 && rect.x1 <= kMapSize && rect.y1 <= kMapSize &&
         rect.x0 <= rect.x1 && rect.y0 <= rect.y1 && IsOnGrid(rect.x0) && IsOnGrid(rect.y0) &&
         IsOnGrid(rect.x1) && IsOnGrid(rect.y1);
}

// Takes the bounding box of the loaded worlds: 0,0 to 64,80 and 64,0 to 192,128 give 0,0 to
// 192,128. The first world found seeds the box, so no value of an earlier union widens it.
void UniteWorlds() {
  i32* worldsUnion = GameSession().worldsUnion;
  bool any = false;
  for (CLevel* world : worlds) {
    if (!world) continue;
    const CCellRect& r = world->rect;
    if (!any) {
      worldsUnion[0] = r.x0;
      worldsUnion[1] = r.y0;
      worldsUnion[2] = r.x1;
      worldsUnion[3] = r.y1;
      any = true;
      continue;
    }
    if (r.x0 < worldsUnion[0]) worldsUnion[0] = r.x0;
    if (r.y0 < worldsUnion[1]) worldsUnion[1] = r.y0;
    if (r.x1 > worldsUnion[2]) worldsUnion[2] = r.x1;
    if (r.y1 > worldsUnion[3]) worldsUnion[3] = r.y1;
  }
}

}  // namespace

i32 AddWorld(CLevel* level, i32 index, i32 playerArgument) {
  // This and the end of the mission results happen even when the level is then refused.
  GameSession().mapRepaintRequest = 1;
  EndMissionResults(1);
  if (!level || index < 0 || index >= kWorldCount || worlds[index]) return 0;
  if (!IsRectangleOnMaps(level->rect)) return 0;
  // Only disjoint rectangles can share the maps.
  for (CLevel* world : worlds) {
    if (!world) continue;
    const CCellRect& a = world->rect;
    const CCellRect& b = level->rect;
    // Edges are exclusive, so worlds that merely touch are allowed: for x ranges 0 to 64 and 64 to
    // 192, 64 < 64 is false and there is no overlap.
    if (a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1) return 0;
  }
  // Stored first because UniteWorlds reads the table and has to find the new level in it.
  worlds[index] = level;
  currentWorld = level;
  UniteWorlds();
  // World 0 always passes 0, whatever playerArgument is; a side world passes 1 unless the argument
  // is negative.
  const i32 makePart = index != 0 && playerArgument >= 0 ? 1 : 0;
  for (CGlobalPlayer* player : globalPlayers)
    if (player) player->AddWorldPlayer(level, makePart);
  CGameInterface* local = GameSession().localGameInterface;
  if (local) local->OnWorldCreated(level);
  viewWorlds->AddWorldToViews(level);
  // A world already on view stays there; the new one is shown only when the view has none, and not
  // while the editor form is open.
  if (!CMapView::editorForm && !CMapView::GetWorld()) CMapView::SetWorld(level);
  level->SyncDisplayFlags();
  return 1;
}

// The origins are written only on success. Side worlds have fixed places: index 3 goes to x 0, y
// 80 * 2 = 160.
bool PlaceWorld(i32 index, i32 width, i32 height, u32 sideWorldMask, i32* originX, i32* originY) {
  if (index < 0 || index >= kWorldCount || width <= 0 || height <= 0) return false;
  if (index > 0) {
    if (width != kSideWorldWidth || height != kSideWorldHeight) return false;
    *originX = 0;
    *originY = kSideWorldHeight * (index - 1);
    return true;
  }
  // Bits 1 to 3 stand for the side worlds. When one of them exists it takes column 0, so world 0
  // starts at x 64 and has that much less width available.
  i32 x = (sideWorldMask & 0xE) ? kSideWorldWidth : 0;
  if (x + width > kMapSize || height > kMapSize || !IsOnGrid(width) || !IsOnGrid(height))
    return false;
  *originX = x;
  *originY = 0;
  return true;
}



CGlobalPlayer* CreateGlobalPlayer(i32 number, i32 position, i32 race, u32 slotKind,
                                  u32 localFlag, u32 value, const CWideString& name) {
  if (number < 0 || number >= kPlayerSlotCount || globalPlayers[number]) return nullptr;
  CGlobalPlayer* player = new CGlobalPlayer;
  // Only slot kind 16 makes a computer player; every other value makes a human one.
  u32 kind = slotKind == 16 ? kPlayerComputer : kPlayerHuman;
  // The slot number becomes a single bit, so slot 3 gets 8. The player enters the table only after
  // Init succeeds, which lets a failure simply delete it.
  if (!player->Init(u16(1u << number), position, race, kind, localFlag, name)) {
    delete player;
    return nullptr;
  }
  globalPlayers[number] = player;
  AddPlayerToWorlds(player);
  player->value = value;
  return player;
}

void AddPlayerToWorlds(CGlobalPlayer* player) {
  if (!player) return;
  playerColours->RegisterPlayerColours(player->playerBit);
  LoadPlayerBanner(*player);
  for (CLevel* world : worlds)
    if (world) world->OnPlayerAdded(player);
  if (!CMapView::editorForm) CMapView::SetViewer(player);
  u16& presentPlayersMask = GameSession().presentPlayersMask;
  if (player->kind == kPlayerHuman) {
    presentPlayersMask = u16(presentPlayersMask | player->playerBit);
  } else {
    presentPlayersMask = u16(presentPlayersMask & ~player->playerBit);
  }
}

// currentWorld points at each world while that world is torn down, so the earlier value is kept in
// previous and put back afterwards if its world survived.
i32 RemoveWorld(CLevel* level, i32 destroyFlag, u16 keptSlots) {
  CLevel* previous = currentWorld;
  bool currentRemoved = false;
  i32 removed = 0;
  for (i32 i = 0; i < kWorldCount; ++i) {
    CLevel* world = worlds[i];
    if (!world || (level && world != level)) continue;
    currentWorld = world;
    world->ForwardToMissionHost(destroyFlag);
    world->Uninitialize();
    RemoveWorldLinks(world, destroyFlag, keptSlots);
    // Emptied only now because RemoveWorldLinks looks up the level's index and may destroy slots,
    // whose player is still reported to the worlds in the table, this one included. The delete
    // must therefore come later too.
    worlds[i] = nullptr;
    if (world == previous) currentRemoved = true;
    delete world;
    removed = 1;
  }
  if (!level) {
    currentWorld = nullptr;
  } else if (!currentRemoved) {
    currentWorld = previous;
  } else {
    currentWorld = nullptr;
    for (CLevel* world : worlds)
      if (world) currentWorld = world;
  }
  return removed;
}

void RemoveWorldLinks(CLevel* level, i32 flag, u16 keptSlots) {
  for (CLevel* world : worlds)
    if (world && world != level) world->ReleaseLinksToWorld(level);
  if (CMapView::GetWorld() == level) CMapView::ClearWorld();
  viewWorlds->RemoveWorldFromViews(level);
  cameraSystem->OnWorldRemoved(level);
  soundSystem->StopAllSounds();
  CGameInterface* local = GameSession().localGameInterface;
  if (local) local->OnWorldRemoved(level, flag);
  // Objects of the world hold each other (weapon targets and their fire memos, attackers):
  // every player's let go of those while all owners still stand, or two that hold each other
  // outlive the world.
  const i32 index = FindWorldIndex(level);
  for (CGlobalPlayer* slot : globalPlayers)
    if (CPlayer* player = slot && index >= 0 ? slot->GetWorldPlayer(index) : nullptr)
      player->ReleaseLinksToWorld(level);
  // Counts taken before the removal separate a slot that loses its last part here from one that
  // had none: 1 then 0 destroys the slot, 0 then 0 leaves it.
  i32 partsBefore[kPlayerSlotCount] = {};
  for (i32 n = 0; n < kPlayerSlotCount; ++n) {
    if (!globalPlayers[n]) continue;
    partsBefore[n] = globalPlayers[n]->worldPartCount;
    globalPlayers[n]->RemoveWorldPlayer(level, flag);
  }
  // A second pass, so every player has given up its part in this world before the first slot is
  // destroyed.
  for (i32 n = 0; n < kPlayerSlotCount; ++n) {
    // Bit n of keptSlots protects slot n: a mask of 5 keeps slots 0 and 2.
    if (n == kNeutralPlayer || !globalPlayers[n] || (keptSlots >> n & 1) != 0) continue;
    if (partsBefore[n] > 0 && globalPlayers[n]->worldPartCount == 0) DestroySlot(n);
  }
}

i32 DestroyGlobalPlayer(CGlobalPlayer* player) {
  if (!player) {
    for (i32 n = 0; n < kPlayerSlotCount; ++n)
      if (globalPlayers[n]) DestroySlot(n);
    return 1;
  }
  i32 number = player->GetNumber();
  // A player that is not the one stored under its number is refused, so another player's slot is
  // not destroyed in its place.
  if (number < 0 || globalPlayers[number] != player) return 0;
  DestroySlot(number);
  return 1;
}

i32 DestroyLocalInterface() {
  CGameInterface*& local = GameSession().localGameInterface;
  if (!local) return 0;
  CGameInterface* gameInterface = local;
  // Cleared before the object goes, so code reached during its destruction finds no local
  // interface.
  local = nullptr;
  // When RetireHeldEditor returns true the object is not deleted here.
  if (!RetireHeldEditor(gameInterface)) delete gameInterface;
  return 1;
}
