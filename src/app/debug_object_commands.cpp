// The debug commands on objects and players: creating objects, destroying, damaging, healing
// and re-arming them, money, and playing as another player.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "app/debug_command_handlers.h"
#include "app/debug_commands.h"
#include "app/game_session.h"
#include "app/world_tables.h"
#include "effects/mine.h"
#include "gamedata/cell_map_services.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "gamedata/parameter_database.h"
#include "gamedata/worlds.h"
#include "hud/game_interface.h"
#include "hud/game_views.h"
#include "mesh/camera.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/owned_object.h"
#include "objects/top_objects.h"
#include "players/area_operations.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"
#include "projectiles/train.h"
#include "terrain/terrain_core.h"

namespace {

// Room for any record name; longer words are cut by the scan's width, never overrun.
constexpr i32 kNameBuffer = 260;
// The width of 259 and the terminating zero fill kNameBuffer exactly, so the two numbers change
// together. It is a macro because it is pasted onto the format literals below. The conversion
// stops at white space, so a record name is one word.
#define DEBUG_NAME_FORMAT "%259s"

// Given as both the hull and the crew damage where a command destroys one object at a time.
constexpr i32 kKillValue = 32767;
constexpr const char* kDebugMineRecord = "EDMINE";
constexpr i32 kMineReach = 12;  // cells before and after the camera's

// Whether the terrain view draws any of the block's 16 cells.
bool IsAnyCellOfBlockVisible(i32 bx, i32 by) {
  // A block is 4 by 4 cells: block 3 covers cells 12 to 15 on its axis. The first visible cell
  // settles the answer.
  for (i32 y = 4 * by; y < 4 * by + 4; ++y)
    for (i32 x = 4 * bx; x < 4 * bx + 4; ++x)
      if (CTerrainX::IsCellVisible(x, y)) return true;
  return false;
}
constexpr u16 kAllPlayers = 0xFFFF;

// Both bounds are inclusive, so callers pass one less than a rectangle's x1 or y1 when they need a
// cell inside it.
i32 Clip(i32 value, i32 low, i32 high) { return value < low ? low : value > high ? high : value; }

// Accepts null and answers null for it, so callers pass a fresh lookup straight in and test only
// the result. The class id is checked before the cast.
CMapObject* AsMapObject(CGeneric* object) {
  return object && IsOfClass(object->GetClassId(), kClassMapObject)
             ? static_cast<CMapObject*>(object)
             : nullptr;
}

// Reads the class id without a null test: callers rule out null first.
bool IsPlatoon(CGeneric* object) { return IsOfClass(object->GetClassId(), kClassPlatoon); }

// True when the object was made and its cell took it.
bool CreateAndPlace(i32 record, CObjectOwner* owner, i32 x, i32 y, u8 direction, bool forAll) {
  // The reference that comes with the new object is given up at the end whether or not the cell
  // took it, so the outcome is kept in a local before the release.
  CGeneric* object = CreateObjectFromRecord(record, owner, 1);
  if (!object) return false;
  CMapObject* mapObject = AsMapObject(object);
  if (mapObject && forAll) mapObject->SetVisibleMask(kAllPlayers);
  const bool placed = object->PlaceAtCell(x, y, DebugCellLayer(), direction, 1) != 0;
  if (mapObject && forAll && IsOfClass(object->GetClassId(), kClassBuilding))
    mapObject->MarkFootprintCells(1);
  object->Release();
  return placed;
}

// Drops the selection's entries whose object is gone, then visits the others in order.
template <class Visit>
i32 ForEachSelected(Visit visit) {
  // The gate for every command on the selection: 0 when the debug commands may not run, otherwise
  // 1, even when nothing is selected.
  CGameInterface* gameInterface = DebugInterface();
  if (!gameInterface) return 0;
  // A reference to the interface's own pointer, because the release below takes it and may change
  // it; the loop therefore tests it again on each round.
  CObjectRefArray*& selection = gameInterface->GetCurrentSelection();
  for (i32 i = 0; selection && i < selection->GetSize();) {
    CGeneric* object = static_cast<CGeneric*>((*selection)[i].Get());
    if (!object || !object->IsInitialized()) {
      // The index stays put, as the next entry moves into the freed place: with entry 1 of three
      // gone, the former entry 2 is checked as entry 1.
      ReleaseSelectionAt(selection, i);
      continue;
    }
    ++i;
  }
  // A visit may change the selection: it walks a copy.
  CObjectRefArray held;
  if (selection)
    for (const CObjectRef<>& entry : *selection) held.Add(entry);
  for (const CObjectRef<>& entry : held) visit(static_cast<CGeneric*>(entry.Get()));
  return 1;
}

void Damage(CMapObject& object, i32 damage, i32 crewDamage) {
  object.TakeDamage(object.position, CByte3{}, 0, damage, crewDamage, 0, 1, -1);
}

// Passes over selected objects that are not in the block grid, and platoons. KillSelected has the
// same grid test but does take platoons.
i32 DamagePlacedSelection(i32 damage, i32 crewDamage) {
  return ForEachSelected([&](CGeneric* object) {
    CMapObject* mapObject = AsMapObject(object);
    if (mapObject && mapObject->IsInBlockGrid() && !IsPlatoon(object))
      Damage(*mapObject, damage, crewDamage);
  });
}

// The frame keeps the object under the mouse cursor; the command holds its own reference so a
// destruction inside TakeDamage cannot free it under the call.
i32 DamagePickedObject(i32 damage, i32 crewDamage) {
  CRefPtr<CGeneric> picked(PickedObject.Get());
  CMapObject* mapObject = AsMapObject(picked.Get());
  if (!mapObject) return 0;
  Damage(*mapObject, damage, crewDamage);
  return 1;
}

// The camera cell of the current view clipped into the current world, with the world that
// holds it.
CLevel* CameraCell(i32& x, i32& y) {
  // x and y are written only once the gate, the world and the camera are all there; callers use
  // them only when the result is not null.
  if (!DebugInterface() || !currentWorld) return nullptr;
  const CCamera* camera = GetWorldCamera(GetGameView(-1), -1);
  if (!camera) return nullptr;
  const CCellRect& rect = currentWorld->rect;
  // The rectangle's upper ends are exclusive: in a world from 0 to 128 a camera at 130.5 gives
  // cell 127, and one at -3 gives cell 0.
  x = Clip(i32(camera->x), rect.x0, rect.x1 - 1);
  y = Clip(i32(camera->y), rect.y0, rect.y1 - 1);
  return FindLevelAt(x, y);
}

u32 OthersMask() {
  CPlayer* local = DebugLocalPlayer();
  // Every bit of the 16 except the local player's and 0x8000: for a player bit of 0x0004 the mask
  // is 0x7FFB, and without a local player 0x7FFF. Allies stay in it, unlike in the enemy mask
  // KillVisibleEnemies uses.
  return u32(~((local ? local->GetPlayerBit() : 0u) | 0x8000u)) & 0xFFFFu;
}

// The slot's part in the world, or null.
CPlayer* SlotPlayerIn(i32 slot, CLevel* world) {
  if (slot < 0 || slot >= kPlayerSlotCount || !globalPlayers[slot]) return nullptr;
  const i32 index = FindWorldIndex(world);
  return index < 0 ? nullptr : globalPlayers[slot]->GetWorldPlayer(index);
}

// A negative amount takes what the stores hold of it, and the counters go down by that.
i32 AddMoneyWithStatistics(CPlayer& player, i32 amount) {
  // INT32_MIN has no positive counterpart in 32 bits, so the most that can be asked for stands in
  // for it.
  const i32 stored = amount >= 0 ? player.AddMoney(amount, 0)
                                 : -player.SpendMoney(amount == INT32_MIN ? INT32_MAX : -amount, 0);
  // The counters are unsigned and a negative amount wraps: adding u32(-50) to 200 leaves 150.
  player.statistics.counters[kStatisticMoneyEarned] += u32(stored);
  player.statistics.counters[kStatisticMoneyReceived] += u32(stored);
  return 1;
}

}  // namespace

i32 CreateObjectsInRect(const char* text) {
  if (!DebugInterface() || !currentWorld || !text) return 0;
  i32 x1 = 0, x2 = 0, y1 = 0, y2 = 0, direction = 0;
  char name[kNameBuffer] = {};
  // The range forms go first. "3-5, 7-8 Tank" stops the first scan at the missing comma after four
  // values, and the second then reads all five. "3, 7 Tank" fails both at the missing dash and
  // falls through to the single-cell forms.
  if (std::sscanf(text, "%d-%d, %d-%d, %d " DEBUG_NAME_FORMAT, &x1, &x2, &y1, &y2, &direction,
                  name) != 6 &&
      std::sscanf(text, "%d-%d, %d-%d " DEBUG_NAME_FORMAT, &x1, &x2, &y1, &y2, name) != 5) {
    direction = 0;
    if (std::sscanf(text, "%d, %d, %d " DEBUG_NAME_FORMAT, &x1, &y1, &direction, name) != 4 &&
        std::sscanf(text, "%d, %d " DEBUG_NAME_FORMAT, &x1, &y1, name) != 3)
      return 0;
    x2 = x1;
    y2 = y1;
  }
  const i32 record = name[0] ? GetRecordIdByName(name) : kNoRecord;
  if (record == kNoRecord) return 0;
  const CCellRect& rect = currentWorld->rect;
  // A lower end may land one past the world and an upper end one before it, so a range wholly
  // outside becomes empty instead of sticking to the border: in a world from 0 to 128, 200-210
  // turns into 128 to 127 and no cell is visited.
  x1 = Clip(x1, rect.x0, rect.x1);
  x2 = Clip(x2, rect.x0 - 1, rect.x1 - 1);
  y1 = Clip(y1, rect.y0, rect.y1);
  y2 = Clip(y2, rect.y0 - 1, rect.y1 - 1);
  CPlayer* owner = DebugLocalPlayer();
  for (i32 y = y1; y <= y2; ++y)
    for (i32 x = x1; x <= x2; ++x) CreateAndPlace(record, owner, x, y, u8(direction), true);
  // 1 means the text and the record were understood, even if the range was empty or no cell took
  // an object.
  return 1;
}

i32 CreateObjectForPlayer(const char* text) {
  if (!DebugInterface() || !currentWorld || !text) return 0;
  i32 x = 0, y = 0, slot = 0, direction = 0;
  char name[kNameBuffer] = {};
  if (std::sscanf(text, "%d, %d, %d, %d " DEBUG_NAME_FORMAT, &x, &y, &slot, &direction, name) !=
      5) {
    // A failed scan has already stored the values it matched, so the direction starts over at 0.
    direction = 0;
    if (std::sscanf(text, "%d, %d, %d " DEBUG_NAME_FORMAT, &x, &y, &slot, name) != 4) return 0;
  }
  const i32 record = name[0] ? GetRecordIdByName(name) : kNoRecord;
  CPlayer* owner = SlotPlayerIn(slot, currentWorld);
  // A cell outside the world is refused here, not clipped as in CreateObjectsInRect.
  if (record == kNoRecord || !owner || !currentWorld->ContainsCell(x, y)) return 0;
  // A cell the object cannot stand on (the level's border, water for a tank) says so.
  return CreateAndPlace(record, owner, x, y, u8(direction), false) ? 1 : 0;
}

i32 HealSelected() {
  return ForEachSelected([](CGeneric* object) {
    if (CMapObject* mapObject = AsMapObject(object)) mapObject->RestoreHitPoints();
    if (COwnedObject* owned = AsOwnedObject(object)) {
      owned->RegenerateAmmo(false);
      owned->RefillSupplyWeapons();
      owned->RefillOtherWeapons();
    }
  });
}

// Mines on the square of cells around the camera, inside the current world; a cell that
// holds one already takes no second.
i32 LayMines() {
  if (!DebugInterface() || !currentWorld) return 0;
  // Asked once up front, so an unknown record gives 0 before any of up to 625 cells (25 by 25) is
  // tried.
  if (GetRecordIdByName(kDebugMineRecord) == kNoRecord) return 0;
  const CCamera* camera = GetWorldCamera(GetGameView(-1), -1);
  if (!camera) return 0;
  const CCellRect& rect = currentWorld->rect;
  const i32 cx = i32(camera->x), cy = i32(camera->y);
  CPlayer* local = DebugLocalPlayer();
  const i32 layer = DebugCellLayer();
  for (i32 y = std::max(cy - kMineReach, rect.y0); y <= std::min(cy + kMineReach, rect.y1 - 1); ++y)
    for (i32 x = std::max(cx - kMineReach, rect.x0); x <= std::min(cx + kMineReach, rect.x1 - 1); ++x)
      CreateMine(local, x, y, layer, kDebugMineRecord);
  return 1;
}

i32 AddLocalMoney(i32 amount) {
  // Null also when the debug commands are locked, so this is the command's gate too.
  CPlayer* local = DebugLocalPlayer();
  return local ? AddMoneyWithStatistics(*local, amount) : 0;
}

i32 AddPlayerMoney(const char* text) {
  if (!DebugInterface() || !currentWorld || !text) return 0;
  i32 amount = 0, slot = 0;
  // The amount comes first and only white space separates the two: "500 3" gives 500 to slot 3.
  if (std::sscanf(text, "%d %d", &amount, &slot) != 2) return 0;
  CPlayer* player = SlotPlayerIn(slot, currentWorld);
  return player ? AddMoneyWithStatistics(*player, amount) : 0;
}

i32 KillEnemiesNearCamera() {
  i32 x = 0, y = 0;
  CLevel* level = CameraCell(x, y);
  if (!level) return 0;
  KillObjectsInArea(level, OthersMask(), x, y, 0, 8);
  return 1;
}

i32 KillAllNearCamera() {
  i32 x = 0, y = 0;
  CLevel* level = CameraCell(x, y);
  if (!level) return 0;
  KillObjectsInArea(level, kAllPlayers, x, y, 0, 8);
  return 1;
}

i32 DamageEnemiesNearCamera() {
  i32 x = 0, y = 0;
  CLevel* level = CameraCell(x, y);
  if (!level) return 0;
  DamageObjectsInArea(level, OthersMask(), x, y, 0, 8, 50);
  return 1;
}

i32 KillSelected() {
  const i32 done = ForEachSelected([](CGeneric* object) {
    CMapObject* mapObject = AsMapObject(object);
    if (mapObject && mapObject->IsInBlockGrid()) Damage(*mapObject, kKillValue, kKillValue);
  });
  // ForEachSelected answers 1 only after DebugInterface gave an interface, which this dereference
  // relies on.
  if (done) DebugInterface()->SelectSingle(nullptr);
  return done;
}

// The enemies the local player sees on the cells the terrain view draws, on the view's layer.
i32 KillVisibleEnemies() {
  if (!DebugInterface() || !currentWorld) return 0;
  CPlayer* local = DebugLocalPlayer();
  const u16 ownBit = local ? local->GetPlayerBit() : 0;
  // Without a local player both masks are 0, so no owner matches and nothing is hit.
  const u16 enemies = local ? local->GetEnemyMask() : 0;
  const i32 layer = DebugCellLayer();
  i32 x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  CTerrainX::GetVABRect(&x0, &x1, &y0, &y1);
  const CCellRect& rect = currentWorld->rect;
  x0 = std::max(x0, rect.x0), y0 = std::max(y0, rect.y0);
  x1 = std::min(x1, rect.x1), y1 = std::min(y1, rect.y1);
  // Targets are gathered first and damaged after the walk, so that destroying them cannot change
  // the block lists while they are being walked.
  CObjectRefArray doomed;
  // Cells become blocks by a shift of 2, with the exclusive end lowered by one first: cells 5 up
  // to 14 cover blocks 1 to 3, since 13 >> 2 is 3.
  for (i32 by = std::max(y0, 0) >> 2; by <= (std::min(y1, kMapSize) - 1) >> 2; ++by)
    for (i32 bx = std::max(x0, 0) >> 2; bx <= (std::min(x1, kMapSize) - 1) >> 2; ++bx) {
      if (!IsBlockOnMap(bx, by) || !IsAnyCellOfBlockVisible(bx, by)) continue;
      WalkTopObjects(BlockIndex(bx, by), [&](CMapObject& object) {
        CObjectOwner* owner = object.GetPlayer();
        if (!IsOfClass(object.GetClassId(), kClassOwnedObject) || !object.IsVisibleTo(ownBit) ||
            !owner || !(owner->GetPlayerBit() & enemies) || object.GetLevel() != layer ||
            !CTerrainX::IsCellVisible(object.GetCellX(), object.GetCellY()))
          return false;
        // A large object stands in several blocks: it is hit once.
        for (CObjectRef<>& entry : doomed)
          if (entry.Get() == &object) return false;
        doomed.Add(CObjectRef<>(&object));
        return false;
      });
    }
  for (CObjectRef<>& entry : doomed) {
    CMapObject* object = AsMapObject(AsGeneric(entry.Get()));
    // An earlier hit in this loop may have ended a later target, so each is checked again just
    // before its own.
    if (object && (object->flags & kFlagActive)) Damage(*object, kKillValue, kKillValue);
  }
  return 1;
}

i32 PlayAsPlayer(i32 slot) {
  CGameInterface* gameInterface = GameSession().localGameInterface;
  const CCamera* camera = GetWorldCamera(GetGameView(-1), -1);
  if (!gameInterface || !camera || camera->world < 0 || camera->world >= kWorldCount)
    return 0;
  // The slot's part is looked up in the world the camera shows, which need not be currentWorld.
  CPlayer* part = SlotPlayerIn(slot, worlds[camera->world]);
  if (!part) return 0;
  // The selection is dropped while the former player is still attached.
  gameInterface->SelectSingle(nullptr);
  gameInterface->AttachPlayerWorld(part, slot);
  miniMapView->RedrawArea(-1, -1, -1, -1, -1, 1);
  return 1;
}

i32 StartCursorTrain(const char* text) {
  i32 a = 0, b = 0, c = 0, d = 0;
  if (!text || std::sscanf(text, "%d, %d, %d, %d", &a, &b, &c, &d) != 4) return 0;
  CRefPtr<CGeneric> picked(PickedObject.Get());
  CTrainControls* train = AsTrainControls(picked.Get());
  return train ? train->Start(a, b, c, d) : 0;
}

i32 StopCursorTrain() {
  CRefPtr<CGeneric> picked(PickedObject.Get());
  CTrainControls* train = AsTrainControls(picked.Get());
  return train ? train->Stop() : 0;
}

i32 KillCursorObject() { return DamagePickedObject(kKillValue, kKillValue); }
i32 DamageCursorObject(i32 damage) { return DamagePickedObject(damage, 0); }
i32 CrewDamageCursorObject(i32 damage) { return DamagePickedObject(0, damage); }

i32 DamageSelected(i32 damage) { return DamagePlacedSelection(damage, 0); }

i32 CrewDamageSelected(i32 damage) { return DamagePlacedSelection(0, damage); }

i32 SetSelectedExperience(i32 level) {
  // Needs no place in the block grid, unlike the damage commands; platoons are passed over.
  return ForEachSelected([level](CGeneric* object) {
    COwnedObject* owned = AsOwnedObject(object);
    if (owned && !IsPlatoon(object)) owned->SetExperienceLevel(level);
  });
}
