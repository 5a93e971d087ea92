// The mission natives on the world's mark points, the terrain type and the mission's game
// rectangle.
#include "gamedata/cell_map_services.h"
#include "gamedata/level.h"
#include "gamedata/mission_host.h"
#include "gamedata/terrain_set.h"
#include "natives/mission/mission_calls.h"
#include "natives/mission/mission_natives.h"
#include "natives/native_calls.h"
#include "script/native_arguments.h"
#include "sandbox/machine.h"
#include "script/script_error_report.h"

namespace {

using Args = std::span<const u32>;

// Holds what GetMarkPoint writes, so that PointFieldBody can pick one coordinate through a member
// pointer.
struct CMarkPoint {
  i32 x = 0, y = 0, layer = 0, value = 0;
};

// A null world counts as a missing point, so callers need no world test of their own; the point
// then keeps its zeros.
bool FindMarkPoint(const CLevel* world, u32 number, CMarkPoint& point) {
  return world && world->GetMarkPoint(number, point.x, point.y, point.layer, point.value) != 0;
}

u32 PointExistBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  if (!CallHost(machine, args)) {
    ReportScriptErrorInt(machine, "PointExist", 0, IntArg(args, 1));
    return 0;
  }
  CMarkPoint point;
  return FindMarkPoint(CallWorld(machine, args), Arg(args, 1), point) ? 1 : 0;
}

// What a coordinate native answers for a missing point, from the world's rectangle.
using MissingAnswer = i32 (*)(const CLevel*);
// Integer division drops the half: edges 10 and 21 give 15. Without a world the answer is 0.
i32 CentreX(const CLevel* world) { return world ? (world->rect.x0 + world->rect.x1) / 2 : 0; }
i32 CentreY(const CLevel* world) { return world ? (world->rect.y0 + world->rect.y1) / 2 : 0; }
// The world is ignored; the parameter is there only to match MissingAnswer.
i32 NoLayer(const CLevel*) { return 0; }

// One body serves three natives, which differ in name, field and fallback. Without a host the
// answer is 0; with a host but no such point it is the fallback, so a script asking for X gets the
// middle of the world.
template <const char* Name, i32 CMarkPoint::*Field, MissingAnswer Missing>
u32 PointFieldBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  const i32 number = IntArg(args, 1);
  if (!CallHost(machine, args)) {
    ReportScriptErrorInt(machine, Name, 0, number);
    return 0;
  }
  const CLevel* world = CallWorld(machine, args);
  CMarkPoint point;
  if (FindMarkPoint(world, u32(number), point)) return u32(point.*Field);
  // The missing point is reported although an answer follows, so a fallback coordinate does not
  // pass unnoticed as a real one.
  ReportScriptErrorInt(machine, Name, Arg(args, 0), number);
  return u32(Missing(world));
}

constexpr char kGetPointX[] = "GetPointX";
constexpr char kGetPointY[] = "GetPointY";
constexpr char kGetPointZ[] = "GetPointZ";

u32 GetTerrainTypeBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  if (!CallHost(machine, args)) {
    ReportScriptError(machine, "GetTerrainType", 0);
    return 0;
  }
  // The value comes from the global terrain set, not from the host's world; the host only has to
  // exist for the call to be accepted.
  return terrainSet.terrainType;
}

// Nothing but the signs is tested: the rectangle's readers take an edge of 0 as open.
u32 SetGameRectBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  CMissionScriptHost* host = CallHost(machine, args);
  const CGameRect rect{IntArg(args, 1), IntArg(args, 2), IntArg(args, 3), IntArg(args, 4)};
  // A single negative edge refuses the whole call, and the host keeps its former rectangle.
  if (!host || rect.left < 0 || rect.top < 0 || rect.right < 0 || rect.bottom < 0) {
    ReportIntArgs(machine, "SetGameRect", Arg(args, 0), args, 4);
    return 0;
  }
  host->gameRect = rect;
  // The new rectangle is stored before the frame is redrawn. The redraw is skipped when the host
  // has no world or the mini-map shows another one.
  if (CLevel* world = host->GetLevel(); world && miniMapView->ShowsLevel(*world))
    miniMapView->RedrawGameRectFrame();
  return 0;
}

constexpr CNamedNative kMarkPointNatives[] = {
    {2245, "SetGameRect", &SetGameRectBody},
    {2259, "GetTerrainType", &GetTerrainTypeBody},
    {2276, kGetPointZ, &PointFieldBody<kGetPointZ, &CMarkPoint::layer, &NoLayer>},
    {2277, kGetPointY, &PointFieldBody<kGetPointY, &CMarkPoint::y, &CentreY>},
    {2278, kGetPointX, &PointFieldBody<kGetPointX, &CMarkPoint::x, &CentreX>},
    {2279, "PointExist", &PointExistBody},
};

}  // namespace

std::span<const CNamedNative> MarkPointNatives() { return kMarkPointNatives; }
