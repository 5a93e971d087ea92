// The mission natives that read the host's world: the edges of its rectangle, the object on a
// cell and whether a player's ground objects are near a point.
#include <algorithm>

#include "gamedata/cell_maps.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "natives/mission/mission_calls.h"
#include "natives/mission/mission_natives.h"
#include "natives/native_calls.h"
#include "objects/cell_occupancy.h"
#include "objects/map_object.h"
#include "players/area_operations.h"
#include "script/native_arguments.h"
#include "sandbox/machine.h"
#include "script/script_error_report.h"

namespace {

using Args = std::span<const u32>;

// The search categories GetUnit tries in turn: any object first, then the buildings.
constexpr i32 kFirstUnitSearch = 0;
constexpr i32 kSecondUnitSearch = 8;

template <const char* Name, i32 CCellRect::*Edge>
u32 EdgeBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  if (!CallHost(machine, args)) {
    ReportScriptError(machine, Name, Arg(args, 0));
    return 0;
  }
  const CLevel* world = CallWorld(machine, args);
  return world ? u32(world->rect.*Edge) : 0;
}

constexpr char kGetLeft[] = "GetLeft";
constexpr char kGetTop[] = "GetTop";
constexpr char kGetRight[] = "GetRight";
constexpr char kGetBottom[] = "GetBottom";

template <bool WithLayer>
u32 GetUnitBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  const i32 x = IntArg(args, 1);
  const i32 y = IntArg(args, 2);
  const i32 layer = WithLayer ? IntArg(args, 3) : 0;
  const CLevel* world = CallWorld(machine, args);
  if (!CallHost(machine, args) || !world || !world->ContainsCell(x, y) || !IsScriptLayer(layer)) {
    ReportIntArgs(machine, "GetUnit", Arg(args, 0), args, WithLayer ? 3 : 2);
    return 0;
  }
  CObjectRef<CMapObject> found;
  CMapObject* object = FindObjectAtCell(kFirstUnitSearch, x, y, layer, found, nullptr);
  if (!object) object = FindObjectAtCell(kSecondUnitSearch, x, y, layer, found, nullptr);
  return HandOutObject(machine, object);
}

// The area walk's callback has no room for a result of its own.
u32 groundObjectsNearPoint = 0;

void CountGroundObjects(CObjectRefArray& objects, i32) {
  for (i32 i = 0; i < objects.GetSize(); ++i) {
    CGeneric* object = AsGenericOrNull(objects[i].Get());
    if (object && !IsOfClass(object->GetClassId(), kClassAircraft)) ++groundObjectsNearPoint;
  }
}

// The cell is clipped to the map and a layer other than 0 or 1 answers 0.
u32 IsUnitNearPointBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  if (!CallHost(machine, args)) {
    ReportIntArgs(machine, "IsUnitNearPoint", 0, args, 3);
    return 0;
  }
  const i32 layer = IntArg(args, 3);
  CLevel* world = CallWorld(machine, args);
  if (!world || !IsScriptLayer(layer)) return 0;
  const i32 x = std::clamp(IntArg(args, 1), 0, kMapSize - 1);
  const i32 y = std::clamp(IntArg(args, 2), 0, kMapSize - 1);
  const u32 saved = groundObjectsNearPoint;
  groundObjectsNearPoint = 0;
  const u32 work = ForEachObjectInArea(world, Arg(args, 5), x, y, layer, IntArg(args, 4), 0,
                                       &CountGroundObjects);
  const bool near = groundObjectsNearPoint > 0;
  groundObjectsNearPoint = saved;
  return ChargeNativeCall(machine, work) && near ? 1 : 0;
}

constexpr CNamedNative kMapQueryNatives[] = {
    {2285, kGetBottom, &EdgeBody<kGetBottom, &CCellRect::y1>},
    {2286, kGetTop, &EdgeBody<kGetTop, &CCellRect::y0>},
    {2287, kGetRight, &EdgeBody<kGetRight, &CCellRect::x1>},
    {2288, kGetLeft, &EdgeBody<kGetLeft, &CCellRect::x0>},
    {2289, "IsUnitNearPoint", &IsUnitNearPointBody},
    {2290, "GetUnit", &GetUnitBody<true>},
    {2291, "GetUnit", &GetUnitBody<false>},
};

}  // namespace

std::span<const CNamedNative> MapQueryNatives() { return kMapQueryNatives; }
