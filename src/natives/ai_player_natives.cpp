// Bodies of the computer-player natives: switches and feature words, points, the enemy, the
// script, timing values and the script's own lists. Each charges the script's budget and acts
// on the player's computer player only.
#include "natives/ai_player_natives.h"

#include <array>

#include "ai/ai_player.h"
#include "gamedata/worlds.h"
#include "natives/native_calls.h"
#include "natives/text/text_format.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"
#include "script/native_arguments.h"
#include "script/native_slots.h"
#include "sandbox/machine.h"

namespace {

using enum ArgumentPattern;
using Args = std::span<const u32>;

// The bound is exclusive: SetAIParam stores 0 to 31, while 32 or a negative value leaves the
// parameter as it was.
constexpr i32 kMaxScriptParameter = 32;
// A point index from a script grows its list up to this; a larger one is ignored.
constexpr i32 kHighestPointIndex = 65535;
// The script's own lists stop growing here.
constexpr i32 kMostScriptEntries = 65536;

// Argument 0 is the player's handle in all these natives. Nothing is charged here, so callers
// charge the call before they resolve.
CPlayer* PlayerOf(sandbox::Machine& machine, Args args) { return ResolvePlayer(machine, Arg(args, 0)); }

// The cast gives null for a computer player that is not a CAIPlayer, just as for a player without
// one, so callers have a single null to test.
CAIPlayer* ComputerOf(CPlayer* player) {
  return player ? dynamic_cast<CAIPlayer*>(player->GetAIPlayer()) : nullptr;
}

// The player's computer player; a null player prints the native's line when it has one.
CAIPlayer* Receiver(sandbox::Machine& machine, Args args, const char* name = nullptr,
                    ArgumentPattern pattern = kNone) {
  // The charge comes before the handle is resolved, so a call on a bad handle costs budget too. A
  // refused charge returns null without an error line.
  if (!ChargeNativeCall(machine)) return nullptr;
  CPlayer* player = PlayerOf(machine, args);
  if (!player) {
    if (name) ReportNativeError(machine, name, pattern, args);
    return nullptr;
  }
  // A valid player without a CAIPlayer also ends in null, but silently: only an unresolved handle
  // is reported above.
  return ComputerOf(player);
}

u32 AIEnable(sandbox::Machine& machine, Args args) {
  if (CAIPlayer* ai = Receiver(machine, args, "AIEnable", kValue)) ai->SetEnabledByScript(IntArg(args, 1) != 0);
  return 0;
}

// One body for the three feature words: the member pointer picks the setter, argument 1 is passed
// on whole as the bits, and any non-zero argument 2 switches them on.
template <const char* Name, void (CAIPlayer::*Switch)(u32, bool)>
u32 FeatureSwitch(sandbox::Machine& machine, Args args) {
  if (CAIPlayer* ai = Receiver(machine, args, Name, kValue)) (ai->*Switch)(Arg(args, 1), IntArg(args, 2) != 0);
  return 0;
}
// A string literal cannot be a template argument, so the names passed to FeatureSwitch and
// SetPointTo are arrays with static storage.
constexpr char kFeatures[] = "AIEnableFeatures";
constexpr char kFeatures2[] = "AIEnableFeatures2";
constexpr char kFeatures3[] = "AIEnableFeatures3";

// The member pointer picks which of the four point lists is written. A negative index is ignored
// like one that is too large, and neither prints a line.
template <const char* Name, CMapPosArray CAIPlayer::*List>
u32 SetPointTo(sandbox::Machine& machine, Args args) {
  CAIPlayer* ai = Receiver(machine, args, Name);
  const i32 index = IntArg(args, 1);
  if (!ai || index < 0 || index > kHighestPointIndex) return 0;
  // Growth is paid for per new entry before it happens: with 3 points in the list, index 9 gives
  // 10 - 3 = 7 units. An index already inside gives zero or less, and the test for that also keeps
  // a negative count from turning into a huge unsigned charge.
  const i32 grown = index + 1 - (ai->*List).GetSize();
  if (grown > 0 && !machine.ChargeBudget(u64(grown))) return 0;
  CAIPlayer::SetPoint(ai->*List, index, IntArg(args, 2), IntArg(args, 3), IntArg(args, 4));
  return 0;
}
constexpr char kAssemble[] = "SetPointToAssemble";
constexpr char kGuard[] = "SetPointToGuard";
constexpr char kQuarter[] = "SetPointToQuarter";
constexpr char kAvoid[] = "SetPointToAvoid";

// Receiver is not used because both handles must be resolved before judging: either one being
// null, or a player named as its own enemy, prints the same line.
u32 ChooseEnemy(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  CPlayer* player = PlayerOf(machine, args);
  CPlayer* enemy = ResolvePlayer(machine, Arg(args, 1));
  if (!player || !enemy || enemy == player) {
    ReportNativeError(machine, "ChooseEnemy", kTarget, args);
    return 0;
  }
  CAIPlayer* ai = ComputerOf(player);
  const i32 n = enemy->playerNumber;
  // The enemy is kept as a slot number, not a pointer, and only when that slot is in range and
  // occupied. GetChosenEnemy turns it back into a player.
  if (ai && n >= 0 && n < kPlayerSlotCount && globalPlayers[n]) ai->enemyPlayer = n;
  return 0;
}

// Answers 0 whenever a step of the way back from slot number to player fails, so a script cannot
// tell "none chosen" from "no longer in game".
u32 GetChosenEnemy(sandbox::Machine& machine, Args args) {
  CAIPlayer* ai = Receiver(machine, args);
  if (!ai || ai->enemyPlayer < 0 || ai->enemyPlayer >= kPlayerSlotCount) return 0;
  const CGlobalPlayer* slot = globalPlayers[ai->enemyPlayer];
  const CLevel* world = ai->player ? ai->player->world : nullptr;
  // A slot can have a player in each world, so the one in the computer player's own world is
  // taken.
  CPlayer* enemy = slot && world ? slot->GetWorldPlayer(FindWorldIndex(world)) : nullptr;
  const CComputerPlayer* enemyAI = enemy ? enemy->GetAIPlayer() : nullptr;
  if (!enemyAI || !(enemyAI->featureWord & kAIInGameBit)) return 0;
  return PlayerHandle(machine, enemy);
}

// Works on the base CComputerPlayer without the cast, so it also answers for kinds that Receiver
// would turn away. The result is the masked bit itself, to be tested against zero.
u32 IsInGame(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  CPlayer* player = PlayerOf(machine, args);
  const CComputerPlayer* ai = player ? player->GetAIPlayer() : nullptr;
  return ai ? ai->featureWord & kAIInGameBit : 0;
}

u32 SetProductionFrequency(sandbox::Machine& machine, Args args) {
  if (CAIPlayer* ai = Receiver(machine, args, "SetProductionFrequency", kValue))
    ai->productionFrequency = IntArg(args, 1);
  return 0;
}

u32 SetAttackPeriod(sandbox::Machine& machine, Args args) {
  if (CAIPlayer* ai = Receiver(machine, args)) ai->SetAttackPeriod(IntArg(args, 1));
  return 0;
}

u32 GetAttackPeriod(sandbox::Machine& machine, Args args) {
  CAIPlayer* ai = Receiver(machine, args);
  return ai ? u32(ai->attackPeriod) : 0;
}

// Index counts from 0 while the script names count from 1: SetAIParam1 is SetAIParam<0>.
template <i32 Index>
u32 SetAIParam(sandbox::Machine& machine, Args args) {
  CAIPlayer* ai = Receiver(machine, args);
  const i32 value = IntArg(args, 1);
  if (ai && value >= 0 && value < kMaxScriptParameter) ai->scriptParameters[Index] = value;
  return 0;
}

u32 SetAIScaleFactors(sandbox::Machine& machine, Args args) {
  if (CAIPlayer* ai = Receiver(machine, args)) {
    ai->scriptParameterE = IntArg(args, 1);
    ai->forceSize = IntArg(args, 2);
  }
  return 0;
}

u32 SetAIScript(sandbox::Machine& machine, Args args) {
  CAIPlayer* ai = Receiver(machine, args);
  char name[kTextKeyBytes] = {};
  if (!ai || !ReadTextKey(machine, Arg(args, 1), name)) return 0;
  // Loading is charged as file work on top of the call itself, and only once the name has been
  // read, so an unreadable name costs just the call.
  if (!machine.ChargeBudget(kNativeFileWork)) return 0;
  ai->LoadScript(name);
  return 0;
}

u32 AddAIUnit(sandbox::Machine& machine, Args args) {
  CAIPlayer* ai = Receiver(machine, args);
  CGeneric* unit = ai ? ResolveObject(machine, Arg(args, 1)) : nullptr;
  // Duplicates are not looked for. A full list drops further units silently until ClearAIUnits
  // empties it.
  if (unit && ai->scriptObjects.GetSize() < kMostScriptEntries) ai->scriptObjects.Add(CObjectRef<>(unit));
  return 0;
}

u32 ClearAIUnits(sandbox::Machine& machine, Args args) {
  if (CAIPlayer* ai = Receiver(machine, args)) ai->scriptObjects.RemoveAll();
  return 0;
}

u32 AddAIValue(sandbox::Machine& machine, Args args) {
  CAIPlayer* ai = Receiver(machine, args);
  if (ai && ai->scriptNumbers.GetSize() < kMostScriptEntries) ai->scriptNumbers.Add(IntArg(args, 1));
  return 0;
}

u32 ClearAIValues(sandbox::Machine& machine, Args args) {
  if (CAIPlayer* ai = Receiver(machine, args)) ai->scriptNumbers.RemoveAll();
  return 0;
}

u32 AddAIRecordRole(sandbox::Machine& machine, Args args) {
  CAIPlayer* ai = Receiver(machine, args);
  char name[kTextKeyBytes] = {};
  if (ai && ReadTextKey(machine, Arg(args, 1), name))
    ai->ClassifyType(name, IntArg(args, 2), IntArg(args, 3));
  return 0;
}

// Installing and uninstalling both walk this table, so a new row is covered by both. The number
// must belong to the name beside it; the SetAIParam rows run from 4 down to 1.
constexpr CNamedNative kAIPlayerNatives[] = {
    {1204, "SetProductionFrequency", &SetProductionFrequency},
    {1205, "AddAIRecordRole", &AddAIRecordRole},
    {1245, "GetChosenEnemy", &GetChosenEnemy},
    {1249, "IsInGame", &IsInGame},
    {1252, "GetAttackPeriod", &GetAttackPeriod},
    {1253, "SetAttackPeriod", &SetAttackPeriod},
    {1254, "ClearAIValues", &ClearAIValues},
    {1255, "AddAIValue", &AddAIValue},
    {1256, "ClearAIUnits", &ClearAIUnits},
    {1257, "AddAIUnit", &AddAIUnit},
    {1262, "SetAIScript", &SetAIScript},
    {1263, "SetAIScaleFactors", &SetAIScaleFactors},
    {1264, "SetAIParam4", &SetAIParam<3>},
    {1266, "SetAIParam3", &SetAIParam<2>},
    {1267, "SetAIParam2", &SetAIParam<1>},
    {1269, "SetAIParam1", &SetAIParam<0>},
    {1275, "ChooseEnemy", &ChooseEnemy},
    {1290, "SetPointToQuarter", &SetPointTo<kQuarter, &CAIPlayer::quarterPoints>},
    {1291, "SetPointToAvoid", &SetPointTo<kAvoid, &CAIPlayer::avoidPoints>},
    {1292, "SetPointToGuard", &SetPointTo<kGuard, &CAIPlayer::guardPoints>},
    {1293, "SetPointToAssemble", &SetPointTo<kAssemble, &CAIPlayer::assemblePoints>},
    {1316, "AIEnableFeatures3", &FeatureSwitch<kFeatures3, &CAIPlayer::EnableFeatures3>},
    {1317, "AIEnableFeatures2", &FeatureSwitch<kFeatures2, &CAIPlayer::EnableFeatures2>},
    {1318, "AIEnableFeatures", &FeatureSwitch<kFeatures, &CAIPlayer::EnableFeatures>},
    {1319, "AIEnable", &AIEnable},
};

}  // namespace

bool InstallAIPlayerNatives() { return InstallNamedNatives(kAIPlayerNatives); }

void UninstallAIPlayerNatives() { RestoreNamedStandIns(kAIPlayerNatives); }
