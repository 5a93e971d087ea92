// Every failure releases what the native made, so nothing is left half placed; the object
// handed back lives on the map and carries no script reference. The cells the free-place
// search tests are charged to the script.
#include "natives/player/object_creation_natives.h"

#include "buildings/building.h"
#include "gamedata/cell_maps.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_entry.h"
#include "gamedata/record_values.h"
#include "natives/native_calls.h"
#include "natives/player/player_calls.h"
#include "natives/text/text_format.h"
#include "objects/generic.h"
#include "objects/object_creation.h"
#include "players/player.h"
#include "players/player_object_queries.h"
#include "script/builtin_natives.h"
#include "script/native_arguments.h"
#include "script/native_slots.h"
#include "script/script_error_report.h"

namespace object_creation {

constexpr u32 kNotPlaceableKind = 7;
constexpr u8 kQuarterTurnBits = 0xC0;

// What a creating native read from its arguments. A recordId of -1 means that no record can be
// used, either because no name was read or because the lookup found none.
struct CCreation {
  CPlayer* player = nullptr;
  i32 x = 0;
  i32 y = 0;
  i32 layer = 0;
  i32 recordId = -1;
  char name[kTextKeyBytes] = {};
  bool hasName = false;
};

// The player, the cell and the record named by the words after them; nameWord names the
// record's word. The call is charged already.
CCreation ReadCreation(sandbox::Machine& machine, PlayerArgs args, std::size_t nameWord) {
  CCreation made;
  made.player = ResolvePlayer(machine, Arg(args, 0));
  made.x = IntArg(args, 1);
  made.y = IntArg(args, 2);
  made.layer = IntArg(args, 3);
  made.hasName = ReadTextKey(machine, Arg(args, nameWord), made.name);
  if (made.hasName) made.recordId = GetRecordIdByName(made.name);
  return made;
}

void ReportCreation(sandbox::Machine& machine, PlayerArgs args, const char* message,
                    const CCreation& made) {
  ReportScriptErrorStringIntInt(machine, message, Arg(args, 0), made.hasName ? made.name : "",
                                made.x, made.y);
}

// The object stays only once the map holds it.
CGeneric* KeepWhenPlaced(CGeneric* object) {
  // The state is read before Release, because that may drop the last reference to an object the
  // map did not take. The pointer is returned only if the object was active, so the map then keeps
  // it alive.
  const bool placed = object->IsActive();
  object->Release();
  return placed ? object : nullptr;
}

u32 CreateUnit(sandbox::Machine& machine, PlayerArgs args) {
  if (!ChargeNativeCall(machine)) return 0;
  CCreation made = ReadCreation(machine, args, 4);
  // A missing player, a missing name, an unknown record and a failed creation all end in the same
  // "Bad ID" line. A non-null object also proves that made.player is set, which the code below
  // relies on.
  CGeneric* object = made.player && made.recordId != -1
                         ? CreateObjectFromRecord(made.recordId, made.player, 1)
                         : nullptr;
  if (!object) {
    ReportCreation(machine, args, "CreateUnit - Bad ID", made);
    return 0;
  }
  i32 x = 0, y = 0;
  const CLevel* world = made.player->world;
  // A player without a world counts as having no free place, and the search is then not called.
  const bool found = world && playerObjectQueries->FindFreeUnitPlace(*world, *object, made.layer,
                                                                      made.x, made.y, x, y);
  // Charged before the result is looked at, so a search that finds nothing still costs the script
  // the cells it tested.
  ChargePlayerWork(machine, u64(playerObjectQueries->FreePlaceCellsTested()));
  if (!found) {
    ReportScriptErrorString(machine, "CreateUnit - bad place", Arg(args, 0), made.name);
    object->Release();
    return 0;
  }
  // x and y come from the search and may differ from the cell the script asked for; the layer is
  // the requested one.
  object->PlaceAtCell(x, y, made.layer, 0, 1);
  CGeneric* placed = KeepWhenPlaced(object);
  if (!placed) ReportCreation(machine, args, "CreateUnit - Bad position", made);
  return placed ? ScriptObjectHandle(machine, placed) : 0;
}

// Judges the record alone, so CreateBuliding can refuse a wrong class or kind 7 before it makes an
// object that would need releasing. A missing record is refused too.
bool IsPlaceableBuilding(const CRecordEntry* record) {
  return record && IsOfClass(record->GetValue(kValueClassId), kClassBuilding) &&
         record->GetValue(kValueBuildingKind) != kNotPlaceableKind;
}

u32 CreateBuliding(sandbox::Machine& machine, PlayerArgs args) {
  if (!ChargeNativeCall(machine)) return 0;
  CCreation made = ReadCreation(machine, args, 5);
  // A missing player or name ends the call without a line; a name that was read but has no record
  // gets the "Bad ID" line below.
  if (!made.player || !made.hasName) return 0;
  if (made.recordId == -1) {
    ReportCreation(machine, args, "CreateBuliding - Bad ID", made);
    return 0;
  }
  if (!IsPlaceableBuilding(GetRecordEntry(made.recordId))) {
    ReportCreation(machine, args, "CreateBuliding - not building", made);
    return 0;
  }
  CGeneric* object = CreateObjectFromRecord(made.recordId, made.player, 1);
  if (!object) return 0;
  // Keeps the low byte and then its top two bits, which leaves 0, 64, 128 or 192. A script value
  // of 200 becomes 192, and the shift by 6 below makes it turn 3; 300 wraps to 44 and becomes 0.
  const u8 direction = u8(Arg(args, 4)) & kQuarterTurnBits;
  auto* building = static_cast<CBuilding*>(object);
  // The order matters. The class test comes first because building is an unchecked cast, and the
  // map test comes before the coordinates are narrowed to u16, where an x of 65541 would turn into
  // 5.
  const bool free = IsOfClass(object->GetClassId(), kClassBuilding) &&
                    IsCellOnMap(made.x, made.y) &&
                    building->CanPlaceAt(CMapPos{u16(made.x), u16(made.y), u16(made.layer)},
                                         direction >> 6, 0, 0);
  if (!free) {
    ReportCreation(machine, args, "CreateBuliding - Bad place", made);
    object->Release();
    return 0;
  }
  // PlaceAtCell takes the direction as the masked byte, while CanPlaceAt above took it as a turn
  // from 0 to 3.
  object->PlaceAtCell(made.x, made.y, made.layer, direction, 1);
  CGeneric* placed = KeepWhenPlaced(object);
  return placed ? ScriptObjectHandle(machine, placed) : 0;
}

constexpr CNamedNative kCreationNatives[] = {
    {1243, "CreateBuliding", &CreateBuliding},
    {1244, "CreateUnit", &CreateUnit},
};

}  // namespace object_creation

bool InstallObjectCreationNatives() { return InstallNamedNatives(object_creation::kCreationNatives); }

void UninstallObjectCreationNatives() { RestoreNamedStandIns(object_creation::kCreationNatives); }
