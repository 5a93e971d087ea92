// Object lines: the generic form and the bridge, corner-or-edge, railroad and train forms,
// and the editor palette's two forms.
#include "app/level_object_lines.h"

#include "app/game_session.h"
#include "app/object_line_scanner.h"
#include "app/world_tables.h"
#include "buildings/building.h"
#include "effects/mine.h"
#include "buildings/passives/passive.h"
#include "core/stream.h"
#include "gamedata/block_grid.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "gamedata/level_services.h"
#include "gamedata/parameter_database.h"
#include "gamedata/race_table.h"
#include "gamedata/record_values.h"
#include "gamedata/worlds.h"
#include "hud/game_views.h"
#include "hud/game_interface.h"
#include "mesh/camera.h"
#include "objects/crew_percent.h"
#include "objects/footprints.h"
#include "objects/free_objects.h"
#include "objects/object_creation.h"
#include "objects/object_owner.h"
#include "objects/owned_object.h"
#include "platform/diagnostics.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"
#include "projectiles/train.h"

namespace {

// Turns the text lines of missions and of the editor palette into placed map objects, and map
// objects back into lines. A mission line is tried against the keyword forms first and then as 9
// or 13 numbers with a name; the matching form creates the object, places it and passes it to
// Settle, which keeps it only if it reached the block grid. Creation hands this code a reference,
// and every path has to drop it through Settle or Discard. Mission cells are offset by the level's
// origin, while palette cells are taken as absolute. Placement and the lookup of owners depend on
// the current world, so mission parsing switches it to the target level and restores it
// afterwards.
constexpr i32 kMaxExperience = 1020;
constexpr u32 kRecordFlagMarked = 1u << 1;
constexpr u32 kEditorSlotKind = 16;
constexpr u16 kVisibleToAll = 0xFFFF;

i32 Clamp(i32 value, i32 low, i32 high) { return value < low ? low : value > high ? high : value; }
bool IsPlayerNumber(i32 n) { return n >= 0 && n < kPlayerSlotCount; }
// The layer of a height word: 0 or 1, anything above names no layer of the cell maps.
bool HasMapLayer(i32 heightWord) { return heightWord >= 0 && heightWord <= 0xFFFF && LayerOf(heightWord) <= 1; }

// The entry is dereferenced without a test, so callers must rule out a record id of -1 first.
u32 RecordClass(i32 recordId) { return GetRecordEntry(recordId)->GetValue(kValueClassId); }
u32 RecordField(i32 recordId, i32 n) { return GetRecordEntry(recordId)->GetValue(n); }

// The flag that skips a player's object of this record.
u32 SkipFlagOf(i32 recordId) {
  // The two skip flags split the records between them: bit 1 set answers only to 0x20, bit 1 clear
  // only to 0x10. Loading with 0x10 alone therefore still places a player's marked objects.
  return RecordField(recordId, kValueRecordFlags) & kRecordFlagMarked ? kSkipMarkedPlayerObjects
                                                                       : kSkipPlayerObjects;
}

// The slot's player in the current world.
CPlayer* WorldPlayerOf(i32 number) {
  // The range test has to come first, because it guards the index into globalPlayers.
  if (!IsPlayerNumber(number) || !globalPlayers[number]) return nullptr;
  return globalPlayers[number]->GetWorldPlayer(-1);
}

// Takes a refused object out of its world and drops the caller's reference.
void Discard(CGeneric* object) {
  // Remove needs a live object, so the reference is dropped after it. An object that was created
  // but never placed skips the removal.
  if (object->IsActive()) object->Remove(0, nullptr);
  object->Release();
}

// The placed object, held by the level from now on; null, and the object gone, when its
// placement left it outside the block grid.
CGeneric* Settle(CGeneric* object) {
  auto* placed = static_cast<CMapObject*>(object);
  if (!placed->IsInBlockGrid()) {
    Discard(object);
    return nullptr;
  }
  // Drops the creation reference, so the pointer returned is borrowed and the caller must not
  // release it.
  object->Release();
  return object;
}

// Creates the object first and checks its kind afterwards through the cast function, so a record
// of the wrong class costs a creation and a Discard. On success the caller holds the reference and
// must end with Settle or Discard.
template <class T>
T* CreateAs(i32 recordId, CObjectOwner* owner, T* (*cast)(CGeneric*)) {
  CGeneric* object = CreateObjectFromRecord(recordId, owner, 1);
  if (!object) return nullptr;
  if (T* typed = cast(object)) return typed;
  Discard(object);
  return nullptr;
}

// What the generic and the editor's state form share once the line is read.
struct CObjectState {
  // The defaults count for the palette's short form, which fills in only cell, layer and
  // direction: a building placed that way gets a store of 0 percent.
  i32 x = 0;
  i32 y = 0;
  i32 layer = 0;
  i32 direction = 0;
  i32 player = 0;
  i32 hitPointPercent = 100;
  i32 experience = 0;
  i32 storePercent = 0;
  i32 crewPercent = 100;
};

CObjectState StateFromNumbers(const i32* n) {
  // The values are matched to the fields by position, so reordering CObjectState would silently
  // shift them. Out-of-range numbers are pulled in rather than refused: layer 5 becomes 1, 140
  // percent hit points become 100. The player is range-checked by the callers, and the crew value
  // passes unchanged, since written lines use -1 for objects without a crew figure.
  return CObjectState{n[0], n[1], Clamp(n[2], 0, 1), n[3], n[4], Clamp(n[5], 0, 100),
                      Clamp(n[6], 0, kMaxExperience), Clamp(n[7], 0, 100), n[8]};
}

void ApplyState(CGeneric& object, const CObjectState& state) {
  auto& placed = static_cast<CMapObject&>(object);
  if (COwnedObject* owned = AsOwnedObject(&object)) {
    // The percentage is taken of the current hit points, which are those of a fresh object: 400 at
    // 25 percent gives 100. Applying a state twice would scale twice.
    owned->SetHitPoints(u16(owned->GetHitPoints() * state.hitPointPercent / 100));
    if (state.experience > 0) owned->SetExperienceLevel(state.experience);
    owned->SetCrewPercent(state.crewPercent);
  } else if (IsOfClass(object.GetClassId(), kClassPassive)) {
    placed.SetHitPoints(u16(placed.GetHitPoints() * state.hitPointPercent / 100));
  }
}

// Creates the object of a generic or editor line for its owner (owned objects) or without
// one, gives it its store or layer and places it; null when it could not be placed.
// The line's cell (nx, ny) on the map: the world's origin added in 64 bits, so large numbers
// cannot wrap into the world; false when it lies outside the world.
bool WorldCell(const CLevel& level, i32 nx, i32 ny, i32& x, i32& y) {
  // With a level spanning columns 100 to 200, line column 30 becomes 130, while -5 gives 95 and is
  // refused, as is 100, which lands on the exclusive end.
  const i64 wx = i64(nx) + level.rect.x0, wy = i64(ny) + level.rect.y0;
  if (wx < level.rect.x0 || wx >= level.rect.x1 || wy < level.rect.y0 || wy >= level.rect.y1)
    return false;
  // Both sums now lie inside the rectangle, so narrowing loses nothing. The outputs are already
  // overwritten if ContainsCell then says no. The inputs are copies, which lets a caller pass the
  // same variables as input and output.
  x = i32(wx);
  y = i32(wy);
  return level.ContainsCell(x, y);
}

CGeneric* CreateAndPlace(i32 recordId, CObjectOwner* owner, const CObjectState& state) {
  const u32 classId = RecordClass(recordId);
  const bool owned = IsOfClass(classId, kClassOwnedObject);
  // Only owned objects receive the owner at creation; a mine gets it through SetPlayer below, and
  // other objects drop it.
  CGeneric* object = CreateObjectFromRecord(recordId, owned ? owner : nullptr, 1);
  if (!object) return nullptr;
  if (CBuilding* building = AsBuilding(object)) building->SetStoredAmountPercent(state.storePercent);
  if (CMine* mine = AsMine(object)) mine->SetPlayer(owner);
  object->PlaceAtCell(state.x, state.y, state.layer, u8(state.direction), 1);
  return Settle(object);
}

CGeneric* PlaceGeneric(CLevel& level, const i32* numbers, const CNarrowString& name, u32 flags) {
  // Uses the first nine numbers only; the last four of a 13-number line are ignored.
  CObjectState state = StateFromNumbers(numbers);
  const i32 recordId = GetRecordIdByName(name.Text());
  if (recordId == -1 || !IsPlayerNumber(state.player)) return nullptr;
  const u32 classId = RecordClass(recordId);
  if (!IsOfClass(classId, kClassMapObject)) return nullptr;
  const bool mine = IsOfClass(classId, kClassMine);
  const bool owned = IsOfClass(classId, kClassOwnedObject);
  const bool playerObject = state.player != kNeutralPlayer;
  // A player's mine answers to kSkipPlayerObjects whatever its record flag says, unlike the owned
  // objects below.
  if ((flags & kSkipPlayerObjects) && playerObject && mine) return nullptr;
  // This case is tested before the player flags so that they cannot leave out a building of this
  // kind; only kSkipFixedBuildings does.
  if (IsOfClass(classId, kClassBuilding) &&
      RecordField(recordId, kValueBuildingKind) == kBuildingKindAlwaysPlaced) {
    if (flags & kSkipFixedBuildings) return nullptr;
  } else if (playerObject && owned && (flags & SkipFlagOf(recordId))) {
    return nullptr;
  }
  CPlayer* owner = nullptr;
  if (owned || mine) {
    // An owned object or mine whose player is absent from this world is refused. For other objects
    // the number only has to be in range.
    owner = WorldPlayerOf(state.player);
    if (!owner) return nullptr;
  }
  if (!WorldCell(level, state.x, state.y, state.x, state.y)) return nullptr;
  CGeneric* object = CreateAndPlace(recordId, owner, state);
  if (object) ApplyState(*object, state);
  return object;
}

// The record a special line names, or -1.
i32 NamedRecord(CObjectLineScanner& scan, CNarrowString& name) {
  return scan.Name(name) ? GetRecordIdByName(name.Text()) : -1;
}

CGeneric* PlaceBridgeLine(CLevel& level, i32 recordId, const i32* n) {
  i32 x = 0, y = 0;
  // The height word is limited to 0xFFFF here, so the u16 cast below keeps its value.
  if (!WorldCell(level, n[0], n[1], x, y) || !HasMapLayer(n[3])) return nullptr;
  CPassive* bridge = CreateAs(recordId, nullptr, &AsPassive);
  if (!bridge) return nullptr;
  bridge->PlaceBridge(x, y, u8(n[2]), u16(n[3]), i8(n[4]));
  return Settle(bridge);
}

CGeneric* PlaceCornerLine(CLevel& level, i32 recordId, const i32* n) {
  i32 x = 0, y = 0;
  if (!WorldCell(level, n[0], n[1], x, y)) return nullptr;
  CPassive* piece = CreateAs(recordId, nullptr, &AsPassive);
  if (!piece) return nullptr;
  piece->PlaceCornerOrEdge(x, y, Clamp(n[2], 0, 1), u8(n[3]), i8(n[4]));
  return Settle(piece);
}

CGeneric* PlaceRailroadLine(CLevel& level, i32 recordId, const i32* n, const CNarrowString& name) {
  i32 x = 0, y = 0;
  const u8 direction = u8(n[3]);
  if (!WorldCell(level, n[0], n[1], x, y) || !HasMapLayer(n[4])) return nullptr;
  CPassive* piece = CreateAs(recordId, nullptr, &AsPassive);
  if (!piece) return nullptr;
  // The footprint code comes from the piece itself, so the piece must exist before its extent can
  // be tested. The anchor cell passing WorldCell is not enough, since the rest of the footprint
  // may cross the border. A footprint ending exactly on the level's end is accepted.
  const CCellRect covered = GetFootprintRectAt(piece->GetFootprintCode(direction), x, y);
  if (covered.x0 < level.rect.x0 || covered.y0 < level.rect.y0 || covered.x1 > level.rect.x1 ||
      covered.y1 > level.rect.y1) {
    platform::ReportProblem("Railroad piece %s at %d, %d leaves the level; its line is refused",
                            name.Text(), n[0], n[1]);
    Discard(piece);
    return nullptr;
  }
  piece->PlaceRailroad(x, y, Clamp(n[2], 0, 1), u16(n[4]), direction, u8(n[5]), u8(n[6]));
  return Settle(piece);
}


// A route cell (or none) moved by the world's origin; false when it leaves [origin, end).
bool OffsetRouteCell(i32& cell, i32 origin, i32 end) {
  // The marker for no cell must stay unshifted, or it would turn into an ordinary coordinate. Each
  // axis is handled on its own.
  if (cell == kNoRouteCell) return true;
  const i64 moved = i64(cell) + origin;
  if (moved < origin || moved >= end) return false;
  cell = i32(moved);
  return true;
}

// Takes over the caller's reference to the train on every path, so after a null result the caller
// must not touch the train again.
template <class T>
CGeneric* PlaceTrain(CLevel& level, T* train, const i32* n) {
  i32 x = 0, y = 0;
  i32 cellX = n[6], cellY = n[7];
  if (!WorldCell(level, n[0], n[1], x, y) ||
      !OffsetRouteCell(cellX, level.rect.x0, level.rect.x1) ||
      !OffsetRouteCell(cellY, level.rect.y0, level.rect.y1)) {
    Discard(train);
    return nullptr;
  }
  train->PlaceAtCell(x, y, Clamp(n[2], 0, 1), u8(n[3]), 1);
  train->SetRouteParams(n[4], n[5], cellX, cellY);
  return Settle(train);
}

CGeneric* PlacePlayerTrainLine(CLevel& level, i32 recordId, const i32* n, i32 count, u32 flags) {
  const i32 player = n[8];
  // The tenth number is optional; a line with nine means a full crew.
  const i32 crewPercent = count == 10 ? n[9] : 100;
  if (player != kNeutralPlayer && (flags & SkipFlagOf(recordId))) return nullptr;
  CPlayer* owner = WorldPlayerOf(player);
  if (!owner) return nullptr;
  CTrain* train = CreateAs(recordId, owner, &AsTrain);
  if (!train) return nullptr;
  CGeneric* placed = PlaceTrain(level, train, n);
  // Guarded because a refused train has already been released by PlaceTrain.
  if (placed) train->SetCrewPercent(crewPercent);
  return placed;
}

CGeneric* PlacePassiveTrainLine(CLevel& level, i32 recordId, const i32* n) {
  CPassiveTrain* train = CreateAs(recordId, nullptr, &AsPassiveTrain);
  // No flags are passed in, so the skip flags never leave out a passive train.
  return train ? PlaceTrain(level, train, n) : nullptr;
}

// A special form: its keyword, its record and its numbers; -1 when the keyword does not match,
// else the count of numbers read (0 when the record is unknown).
i32 ReadSpecialLine(const char* line, const char* keyword, i32 max, i32& recordId, i32* numbers,
                    CNarrowString& name) {
  // Each attempt scans the line from its start, so a failed keyword leaves nothing consumed for
  // the next one.
  CObjectLineScanner scan(line);
  if (!scan.Word(keyword)) return -1;
  recordId = NamedRecord(scan, name);
  if (recordId == -1) return 0;
  return scan.Numbers(numbers, max);
}

CGeneric* ParseSpecialLine(CLevel& level, const char* line, u32 flags, bool& matched) {
  i32 n[10] = {};
  i32 recordId = -1;
  CNarrowString name;
  matched = true;
  // A keyword with the wrong count of numbers is treated as no match and falls through. Once the
  // count fits, matched stays true even if placement returns null, which keeps a refused line from
  // being retried as a generic one.
  if (ReadSpecialLine(line, "bridge", 5, recordId, n, name) == 5)
    return PlaceBridgeLine(level, recordId, n);
  if (ReadSpecialLine(line, "CornerOrEdge", 5, recordId, n, name) == 5)
    return PlaceCornerLine(level, recordId, n);
  // The count tells the two trains apart: 9 or 10 numbers include a player, exactly 8 do not.
  const i32 trainNumbers = ReadSpecialLine(line, "train", 10, recordId, n, name);
  if (trainNumbers >= 9) return PlacePlayerTrainLine(level, recordId, n, trainNumbers, flags);
  if (trainNumbers == 8) return PlacePassiveTrainLine(level, recordId, n);
  if (ReadSpecialLine(line, "railroad", 7, recordId, n, name) == 7)
    return PlaceRailroadLine(level, recordId, n, name);
  matched = false;
  return nullptr;
}

// The owner numbers of a written generic line: player and experience.
void OwnerValues(CGeneric& object, i32& player, i32& experience, i32& crewPercent) {
  player = 0;
  experience = 0;
  crewPercent = -1;
  if (COwnedObject* owned = AsOwnedObject(&object)) {
    CObjectOwner* owner = owned->GetPlayer();
    player = owner && owner->GetIffNumber() >= 0 ? owner->GetIffNumber() : 0;
    // An owned object without an owner is written with -1, which reading clamps to 0 and then does
    // not apply.
    experience = owner ? i32(owned->GetExperienceLevel()) : -1;
    crewPercent = GetCrewPercent(*owned);
  } else if (CMine* mine = AsMine(&object)) {
    player = mine->GetLayerNumber();
  }
}

// Adds half a quarter turn and keeps the top two bits: 40 gives 72 and so 64, while 230 gives 262,
// whose ninth bit is masked off, and so wraps to 0.
i32 RoundToQuarter(u8 direction) { return (direction + 32) & 0xC0; }

// Reads a generic or editor line: count numbers, then the record name.
bool ReadNumbersAndName(const char* line, i32 count, i32* numbers, CNarrowString& name) {
  CObjectLineScanner scan(line);
  return scan.Numbers(numbers, count) == count && scan.Name(name);
}

i32 EditorLayer() {
  const CGameView* view = GetGameView(-1);
  const CCamera* camera = view ? CameraAt(view->currentCamera) : nullptr;
  return camera && camera->layer ? 1 : 0;
}

// Visible to every player, with its footprint marked when it is a building.
void FinishEditorPlacement(CGeneric& object) {
  static_cast<CMapObject&>(object).SetVisibleMask(kVisibleToAll);
  if (CBuilding* building = AsBuilding(&object)) building->MarkFootprintCells(1);
}

bool EditorCellOnMap(i32 x, i32 y) {
  return currentWorld ? currentWorld->ContainsCell(x, y) : IsCellOnMap(x, y);
}

i32 FirstRace() {
  for (i32 race = 0; race < GetRaceTableSize(); ++race)
    if (GetRaceRecord(race)) return race;
  return 0;
}

CPlayer* EditorSlotPlayer(i32 number) {
  if (!IsPlayerNumber(number)) return nullptr;
  // An empty slot is filled on demand with the first race in the table. The lookup below can still
  // return null when that player has none in the current world.
  if (!globalPlayers[number] &&
      !CreateGlobalPlayer(number, number, FirstRace(), kEditorSlotKind, 0, 0, CWideString()))
    return nullptr;
  return WorldPlayerOf(number);
}

class CCurrentWorldScope {
 public:
  // The old world is saved in the initializer list, before the body overwrites it; the destructor
  // puts it back on every return path.
  explicit CCurrentWorldScope(CLevel* level) : previous(currentWorld) { currentWorld = level; }
  ~CCurrentWorldScope() { currentWorld = previous; }
  CCurrentWorldScope(const CCurrentWorldScope&) = delete;
  CCurrentWorldScope& operator=(const CCurrentWorldScope&) = delete;

 private:
  CLevel* previous = nullptr;
};

class CObjectLineService final : public ILevelObjectLines {
 public:
  i32 ParseObjectLine(CLevel& level, const CNarrowString& line, u32 loadFlags) override {
    // The :: is needed because the member of the same name hides the free function.
    return ::ParseObjectLine(level, line.Text(), loadFlags) ? 1 : 0;
  }

  // Objects carried by others go with them.
  void WriteObjectLines(CLevel& level, CStream& stream) override {
    ForEachFreeObject(level, [&](CGeneric& object) {
      CNarrowString line;
      if (::WriteObjectLines(object, level.rect.x0, level.rect.y0, line))
        WriteNarrowString(stream, line);
    });
  }
};

CObjectLineService objectLineService;

}  // namespace

i32 WriteObjectLines(CGeneric& object, i32 firstColumn, i32 firstRow, CNarrowString& line) {
  const u32 classId = object.GetClassId();
  if (!IsOfClass(classId, kClassMapObject) || IsOfClass(classId, kClassEffectObject) ||
      IsOfClass(classId, kClassPlayerStructure))
    return 0;
  // A passive without a line form of its own falls through to the generic line; a train's answer
  // below is final.
  if (CPassive* passive = AsPassive(&object))
    if (passive->WriteObjectLine(firstColumn, firstRow, line)) return 1;
  if (CTrain* train = AsTrain(&object)) return train->WriteObjectLine(firstColumn, firstRow, line);
  auto& placed = static_cast<CMapObject&>(object);
  i32 player = 0, experience = 0, crewPercent = -1;
  OwnerValues(object, player, experience, crewPercent);
  const CBuilding* building = AsBuilding(&object);
  const i32 storePercent = building ? building->GetStorePercent() : 0;
  const i32 maxHitPoints = placed.GetMaxHitPoints();
  // Rounds down, so a round trip can lose a little: 399 of 400 is written as 99 percent and read
  // back as 396. A maximum of zero writes 0 instead of dividing by it.
  const i32 hitPointPercent = maxHitPoints ? placed.GetHitPoints() * 100 / maxHitPoints : 0;
  // The order must match StateFromNumbers, and subtracting the first column and row is undone by
  // WorldCell on loading.
  FormatString(line, "%i, %i, %i, %i, %i, %i, %i, %i, %i", object.position.CellX() - firstColumn,
               object.position.CellY() - firstRow, i32(object.position.Layer()),
               RoundToQuarter(object.angles.values[0]), player, hitPointPercent, experience,
               storePercent, crewPercent);
  // Brings a building's line to 13 numbers, the other count ParseObjectLine accepts.
  if (building) line.Append(", -1, -1, -1, -1");
  line.AppendChar(' ');
  line.Append(RecordNameOf(object));
  return 1;
}

CGeneric* ParseObjectLine(CLevel& level, const char* line, u32 loadFlags) {
  // Objects enter the block grid of the current world.
  CCurrentWorldScope placingIn(&level);
  bool matched = false;
  CGeneric* special = ParseSpecialLine(level, line, loadFlags, matched);
  if (matched) return special;
  i32 numbers[13] = {};
  CNarrowString name;
  CObjectLineScanner scan(line);
  const i32 count = scan.Numbers(numbers, 13);
  if ((count != 13 && count != 9) || !scan.Name(name)) return nullptr;
  return PlaceGeneric(level, numbers, name, loadFlags);
}

i32 PlaceEditorObjectLine(const char* line) {
  i32 n[3] = {};
  CNarrowString name;
  CObjectLineScanner scan(line);
  const i32 count = scan.Numbers(n, 3);
  if (count < 2 || !scan.Name(name)) return 0;
  if (count == 2) n[2] = 0;
  const i32 recordId = GetRecordIdByName(name.Text());
  if (recordId == -1 || !IsOfClass(RecordClass(recordId), kClassMapObject) ||
      !EditorCellOnMap(n[0], n[1]))
    return 0;
  const CGameInterface* local = GameSession().localGameInterface;
  CObjectState state;
  state.x = n[0];
  state.y = n[1];
  state.layer = EditorLayer();
  state.direction = n[2];
  CGeneric* object = CreateAndPlace(recordId, local ? local->player : nullptr, state);
  if (!object) return 0;
  // ApplyState is not called in this form, so the object keeps the hit points, experience and crew
  // it was created with.
  FinishEditorPlacement(*object);
  return 1;
}

CGeneric* PlaceEditorObjectWithState(const char* line) {
  i32 n[9] = {};
  CNarrowString name;
  // The editor's form has no layer: it follows the view.
  i32 read[8] = {};
  if (!ReadNumbersAndName(line, 8, read, name)) return nullptr;
  n[0] = read[0];
  n[1] = read[1];
  n[2] = EditorLayer();
  // Shifts the rest up by one to make room for the layer: read[2], the direction, lands in n[3],
  // and read[7], the crew, in n[8].
  for (i32 i = 2; i < 8; ++i) n[i + 1] = read[i];
  CObjectState state = StateFromNumbers(n);
  const i32 recordId = GetRecordIdByName(name.Text());
  if (recordId == -1 || !IsOfClass(RecordClass(recordId), kClassMapObject) ||
      !IsPlayerNumber(state.player) || !EditorCellOnMap(state.x, state.y))
    return nullptr;
  const u32 classId = RecordClass(recordId);
  // Comes after the checks of the line, because it may create a player slot that a bad line should
  // not leave behind.
  CPlayer* owner = EditorSlotPlayer(state.player);
  if (!owner && (IsOfClass(classId, kClassOwnedObject) || IsOfClass(classId, kClassMine)))
    return nullptr;
  CGeneric* object = CreateAndPlace(recordId, owner, state);
  if (!object) return nullptr;
  ApplyState(*object, state);
  FinishEditorPlacement(*object);
  return object;
}

void RegisterLevelObjectLineServices() { levelObjectLines.Install(&objectLineService); }
