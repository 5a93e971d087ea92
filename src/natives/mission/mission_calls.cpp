/*
 * Finds the host and world a mission native was called on, checks script layers and cells, turns
 * objects into handles and reports failed calls with their int words. CallWorld goes through
 * CallHost and gives null for a missing host as well as a missing world, so a native that must
 * tell them apart calls both.
 */
#include "natives/mission/mission_calls.h"

#include "gamedata/cell_maps.h"
#include "gamedata/mission_host.h"
#include "natives/text/text_receivers.h"
#include "objects/generic.h"
#include "script/builtin_natives.h"
#include "script/native_arguments.h"
#include "script/script_error_report.h"

CMissionScriptHost* CallHost(sandbox::Machine& machine, std::span<const u32> args) {
  return ResolveMissionHost(machine, Arg(args, 0));
}

CLevel* CallWorld(sandbox::Machine& machine, std::span<const u32> args) {
  CMissionScriptHost* host = CallHost(machine, args);
  return host ? host->GetLevel() : nullptr;
}

bool IsScriptLayer(i32 layer) { return layer == 0 || layer == 1; }

bool IsScriptCell(i32 x, i32 y, i32 layer) { return IsCellOnMap(x, y) && IsScriptLayer(layer); }

u32 HandOutObject(sandbox::Machine& machine, CGeneric* object) {
  // Null is answered here, so ScriptObjectHandle is only asked about real objects.
  return object ? ScriptObjectHandle(machine, object) : 0;
}

void ReportIntArgs(sandbox::Machine& machine, const char* name, u32 object,
                   std::span<const u32> args, std::size_t count) {
  // Skips the call's first word: v(0) reads word 1 and v(2) reads word 3.
  auto v = [&](std::size_t i) { return IntArg(args, i + 1); };
  switch (count) {
    case 0: ReportScriptError(machine, name, object); return;
    case 1: ReportScriptErrorInt(machine, name, object, v(0)); return;
    case 2: ReportScriptErrorInt2(machine, name, object, v(0), v(1)); return;
    case 3: ReportScriptErrorInt3(machine, name, object, v(0), v(1), v(2)); return;
    case 4: ReportScriptErrorInt4(machine, name, object, v(0), v(1), v(2), v(3)); return;
    case 5: ReportScriptErrorInt5(machine, name, object, v(0), v(1), v(2), v(3), v(4)); return;
    case 6:
      ReportScriptErrorInt6(machine, name, object, v(0), v(1), v(2), v(3), v(4), v(5));
      return;
    case 7:
      ReportScriptErrorInt7(machine, name, object, v(0), v(1), v(2), v(3), v(4), v(5), v(6));
      return;
    case 8:
      ReportScriptErrorInt8(machine, name, object, v(0), v(1), v(2), v(3), v(4), v(5), v(6),
                            v(7));
      return;
    // Nine is the longest form, so a larger count also lands here and reports words 1 to 9.
    default:
      ReportScriptErrorInt9(machine, name, object, v(0), v(1), v(2), v(3), v(4), v(5), v(6),
                            v(7), v(8));
      return;
  }
}
