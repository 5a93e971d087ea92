// The mission natives that shape the end-of-mission statistics: the tables' tabs, columns, user
// values and sort order, the screen's picture and its show delay. The host only has to exist:
// the tables are one set for every world.
#include "frontend/statistics.h"
#include "natives/mission/mission_calls.h"
#include "natives/mission/mission_natives.h"
#include "natives/native_calls.h"
#include "natives/text/text_format.h"
#include "script/native_arguments.h"
#include "sandbox/machine.h"
#include "script/script_error_report.h"

namespace {

using Args = std::span<const u32>;

// A script adding tabs or columns in a loop must not grow the tables without end; beyond these
// the adding natives answer -1 as for a tab that does not exist.
constexpr i32 kMaxScriptTabs = 256;
constexpr i32 kMaxScriptColumns = 256;

constexpr u32 kFailed = u32(-1);

CStatistics& Tables() { return MissionEndStatistics().table; }

// The host, or null after the native's line.
bool HasHost(sandbox::Machine& machine, Args args, const char* name) {
  if (CallHost(machine, args)) return true;
  ReportScriptError(machine, name, Arg(args, 0));
  return false;
}

// A key the script passed; null for address 0, so that the tables give an empty name.
struct CScriptKey {
  char text[kTextKeyBytes] = {};
  bool given = false;
  const char* Get() const { return given ? text : nullptr; }
};

CScriptKey KeyArg(sandbox::Machine& machine, Args args, std::size_t i) {
  CScriptKey key;
  key.given = ReadTextKey(machine, Arg(args, i), key.text);
  return key;
}

bool TabTakesColumn(i32 tab) {
  const CStatistics& tables = Tables();
  return tab >= 0 && tab < tables.GetTabCount() && tables.tabs[tab].columns.GetSize() < kMaxScriptColumns;
}

u32 StatisticSetSortOrderBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine) || !HasHost(machine, args, "StatisticSetSortOrder")) return 0;
  Tables().SetSortOrder(IntArg(args, 1), IntArg(args, 2), IntArg(args, 3));
  return 0;
}

u32 StatisticSetUserDataBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine) || !HasHost(machine, args, "StatisticSetUserData")) return 0;
  Tables().SetUserData(IntArg(args, 1), IntArg(args, 2), IntArg(args, 3), IntArg(args, 4));
  return 0;
}

// Columns 4 and 5 are named by a key; 5 also names its reference column.
template <bool WithParent>
u32 AddNamedColumnBody(sandbox::Machine& machine, Args args) {
  const char* name = WithParent ? "StatisticAddColumn_5" : "StatisticAddColumn_4";
  if (!ChargeNativeCall(machine) || !HasHost(machine, args, name)) return kFailed;
  const i32 tab = IntArg(args, 1);
  if (!TabTakesColumn(tab)) return kFailed;
  const CScriptKey key = KeyArg(machine, args, 2);
  return u32(Tables().AddNamedColumn(tab, key.Get(), IntArg(args, 3), IntArg(args, 4),
                                     WithParent ? IntArg(args, 5) : -1));
}

// Columns 2 and 3 name a player; 3 also names its reference column.
template <bool WithParent>
u32 AddPlayerColumnBody(sandbox::Machine& machine, Args args) {
  const char* name = WithParent ? "StatisticAddColumn_3" : "StatisticAddColumn_2";
  if (!ChargeNativeCall(machine) || !HasHost(machine, args, name)) return kFailed;
  const i32 tab = IntArg(args, 1);
  if (!TabTakesColumn(tab)) return kFailed;
  return u32(Tables().AddPlayerColumn(tab, IntArg(args, 2), IntArg(args, 3), IntArg(args, 4),
                                      WithParent ? IntArg(args, 5) : -1));
}

u32 StatisticAddGroupColumnBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine) || !HasHost(machine, args, "StatisticAddColumn_1")) return kFailed;
  const i32 tab = IntArg(args, 1);
  if (!TabTakesColumn(tab)) return kFailed;
  const CScriptKey key = KeyArg(machine, args, 2);
  return u32(Tables().AddGroupColumn(tab, key.Get(), IntArg(args, 3)));
}

u32 StatisticAddTabBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine) || !HasHost(machine, args, "StatisticAddTab")) return kFailed;
  if (Tables().GetTabCount() >= kMaxScriptTabs) return kFailed;
  const CScriptKey key = KeyArg(machine, args, 1);
  return u32(Tables().AddTab(key.Get(), IntArg(args, 2), IntArg(args, 3)));
}

u32 StatisticResetBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine) || !HasHost(machine, args, "StatisticReset")) return 0;
  Tables().Reset();
  return 0;
}

u32 SetStatisticBitmapBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine) || !HasHost(machine, args, "SetStatisticBitmap")) return 0;
  const CScriptKey name = KeyArg(machine, args, 1);
  MissionEndStatistics().picture = name.given ? CNarrowString(name.text) : CNarrowString();
  return 0;
}

u32 SetStatisticShowDelayBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine) || !HasHost(machine, args, "SetStatisticShowDelay")) return 0;
  MissionEndStatistics().showDelay = IntArg(args, 1);
  return 0;
}

constexpr CNamedNative kStatisticsNatives[] = {
    {2248, "StatisticSetSortOrder", &StatisticSetSortOrderBody},
    {2249, "StatisticSetUserData", &StatisticSetUserDataBody},
    {2250, "StatisticAddColumn_5", &AddNamedColumnBody<true>},
    {2251, "StatisticAddColumn_4", &AddNamedColumnBody<false>},
    {2252, "StatisticAddColumn_3", &AddPlayerColumnBody<true>},
    {2253, "StatisticAddColumn_2", &AddPlayerColumnBody<false>},
    {2254, "StatisticAddColumn_1", &StatisticAddGroupColumnBody},
    {2255, "StatisticAddTab", &StatisticAddTabBody},
    {2256, "StatisticReset", &StatisticResetBody},
    {2257, "SetStatisticBitmap", &SetStatisticBitmapBody},
    {2258, "SetStatisticShowDelay", &SetStatisticShowDelayBody},
};

}  // namespace

std::span<const CNamedNative> StatisticsNatives() { return kStatisticsNatives; }
