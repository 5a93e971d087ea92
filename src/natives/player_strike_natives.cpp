// Bodies of the player natives that launch bombing attacks, grant and count callable strikes,
// switch spying on another player and put signs on the local user's world map.
#include "natives/player_strike_natives.h"

#include "gamedata/level.h"
#include "gamedata/parameter_database.h"
#include "natives/native_calls.h"
#include "natives/text/text_format.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"
#include "script/native_arguments.h"
#include "script/native_slots.h"
#include "sandbox/machine.h"
#include "script/script_error_report.h"

namespace {

using Args = std::span<const u32>;

// The same -1 stands for "no name given" and for a failed lookup, so callers must go by
// StrikeRecord's bool and not by the record it leaves.
constexpr i32 kNoStrikeRecord = -1;
constexpr i32 kStrikeRefused = -1;

// A record name as the strike natives read it: kNoStrikeRecord for a null name, false for one the
// parameter database does not know. The text read stays in name for the line.
bool StrikeRecord(sandbox::Machine& machine, u32 address, char (&name)[kTextKeyBytes], i32& record) {
  // Set before any lookup, so a null name succeeds with -1, while a name that cannot be read keeps
  // -1 and fails below just as an unknown one does.
  record = kNoStrikeRecord;
  if (address == 0) return true;
  if (ReadTextKey(machine, address, name)) record = GetRecordIdByName(name);
  return record != kNoStrikeRecord;
}

constexpr char kBadBombingNames[] = "MakeBombingAttack - bad names ";

// MakeBombingAttack: words 3 and 4 name the second and main records in the form with a second
// record; the parameters follow the main record's name, p4 0 where the form has three.
template <bool WithSecond>
u32 BombingAttack(sandbox::Machine& machine, Args args) {
  // A spent budget ends the native before any argument is resolved, and no error line is printed.
  if (!ChargeNativeCall(machine)) return 0;
  CPlayer* player = ResolvePlayer(machine, Arg(args, 0));
  // Word 3 is the second record's name in the longer form and the main one's in the shorter, which
  // moves the main name to word 4 or 3.
  const std::size_t mainWord = WithSecond ? 4 : 3;
  // StrikeRecord accepts a null name, so a missing main name has to be turned away here; a null
  // second name passes and reaches LaunchStrike as -1.
  if (!player || Arg(args, mainWord) == 0) {
    ReportScriptError(machine, "MakeBombingAttack", Arg(args, 0));
    return 0;
  }
  char mainName[kTextKeyBytes] = {}, secondName[kTextKeyBytes] = {};
  i32 main = kNoStrikeRecord, second = kNoStrikeRecord;
  // The main name is read first, so that its text is there for the error line whichever lookup
  // fails.
  const bool known = StrikeRecord(machine, Arg(args, mainWord), mainName, main) &&
                     (!WithSecond || StrikeRecord(machine, Arg(args, 3), secondName, second));
  if (!known) {
    ReportScriptErrorString(machine, kBadBombingNames, Arg(args, 0), mainName);
    return 0;
  }
  // With a second record p is 5 and the last two words start at 5 + 3 = 8; without one p is 4, p4
  // comes from word 7 and they start at 4 + 4 = 8. Both forms thus end with words 8 and 9.
  const std::size_t p = mainWord + 1;
  const i32 p4 = WithSecond ? 0 : IntArg(args, p + 3);
  const std::size_t pay = WithSecond ? p + 3 : p + 4;
  // LaunchStrike takes the second record before the main one, the reverse of AddStrike's order;
  // both are plain i32, so the compiler would not notice a swap.
  return u32(player->LaunchStrike(IntArg(args, 1), IntArg(args, 2), second, main, IntArg(args, p),
                                  IntArg(args, p + 1), IntArg(args, p + 2), p4, IntArg(args, pay),
                                  IntArg(args, pay + 1)));
}

// Failures answer -1 here and not the 0 of BombingAttack. Word 1 names the second record and word
// 2 the main one, and either may be null, which hands AddStrike -1 for that record.
u32 AddArtileryOrAirStrike(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return u32(kStrikeRefused);
  CPlayer* player = ResolvePlayer(machine, Arg(args, 0));
  char mainName[kTextKeyBytes] = {}, secondName[kTextKeyBytes] = {};
  i32 main = kNoStrikeRecord, second = kNoStrikeRecord;
  // Looked up before the player is tested because the null-player line prints the main name as
  // well; the verdict on the name itself waits until the player is known.
  const bool mainKnown = StrikeRecord(machine, Arg(args, 2), mainName, main);
  if (!player) {
    ReportScriptErrorString(machine, "AddArtileryOrAirStrike_1", Arg(args, 0), mainName);
    return u32(kStrikeRefused);
  }
  if (!mainKnown || !StrikeRecord(machine, Arg(args, 1), secondName, second)) {
    ReportScriptErrorString(machine, "AddArtileryOrAirStrike - bad names ", Arg(args, 0), mainName);
    return u32(kStrikeRefused);
  }
  char caption[kTextKeyBytes] = {};
  // A caption that is null or cannot be read becomes a null pointer and does not refuse the
  // strike.
  const char* captionKey = ReadTextKey(machine, Arg(args, 8), caption) ? caption : nullptr;
  return u32(player->AddStrike(main, second, IntArg(args, 3), IntArg(args, 4), IntArg(args, 5),
                               IntArg(args, 6), IntArg(args, 7), captionKey, IntArg(args, 9),
                               IntArg(args, 10)));
}

// The strike-entry natives: a null player prints the line with the id (and the amount).
template <const char* Name, bool WithAmount>
CPlayer* StrikeOwner(sandbox::Machine& machine, Args args) {
  // Null also comes back when the budget is spent, then without a line, so a caller can only do
  // nothing or answer 0. Word 1 is the strike's id and word 2 the amount, which GetStrikeCharges
  // and RemoveStrike do not have.
  if (!ChargeNativeCall(machine)) return nullptr;
  CPlayer* player = ResolvePlayer(machine, Arg(args, 0));
  if (player) return player;
  if (WithAmount)
    ReportScriptErrorInt2(machine, Name, Arg(args, 0), IntArg(args, 1), IntArg(args, 2));
  else
    ReportScriptErrorInt(machine, Name, Arg(args, 0), IntArg(args, 1));
  return nullptr;
}
// The names are arrays and not literals in place, since a string literal cannot be a template
// argument.
constexpr char kAddCharges[] = "AddArtileryOrAirStrike_2";
constexpr char kGetCharges[] = "GetArtileryOrAirStrikeCount";
constexpr char kSetCharges[] = "SetArtileryOrAirStrikeCount";
constexpr char kRemoveStrike[] = "RemoveArtileryOrAirStrike";

u32 AddStrikeCharges(sandbox::Machine& machine, Args args) {
  if (CPlayer* player = StrikeOwner<kAddCharges, true>(machine, args))
    player->AddStrikeCharges(IntArg(args, 1), IntArg(args, 2));
  return 0;
}

u32 GetStrikeCharges(sandbox::Machine& machine, Args args) {
  CPlayer* player = StrikeOwner<kGetCharges, false>(machine, args);
  // A null player and a spent budget both answer 0, so a script cannot tell them from a count of
  // 0.
  return player ? u32(player->GetStrikeCharges(IntArg(args, 1))) : 0;
}

u32 SetStrikeCharges(sandbox::Machine& machine, Args args) {
  if (CPlayer* player = StrikeOwner<kSetCharges, true>(machine, args))
    player->SetStrikeCharges(IntArg(args, 1), IntArg(args, 2));
  return 0;
}

u32 RemoveStrike(sandbox::Machine& machine, Args args) {
  if (CPlayer* player = StrikeOwner<kRemoveStrike, false>(machine, args)) player->RemoveStrike(IntArg(args, 1));
  return 0;
}

// The watched player's number, from a number or a player handle; -1, with the line, when the
// caller is null or the watched slot is empty (numbers outside 0..15 are).
template <bool ByHandle>
i32 WatchedNumber(sandbox::Machine& machine, Args args, const char* name, CPlayer*& player) {
  // The player is handed out even when the result is -1. Only a result of 0 or more promises that
  // the player, its globalPlayer and the watched slot are all non-null, and both callers
  // dereference them on that promise.
  player = ResolvePlayer(machine, Arg(args, 0));
  i32 watched = -1;
  if (ByHandle) {
    const CPlayer* other = ResolvePlayer(machine, Arg(args, 1));
    // A null watched handle becomes -1 and then fails the range test below like any bad number.
    watched = other ? other->playerNumber : -1;
  } else {
    watched = IntArg(args, 1);
  }
  // The range is tested first, so that the script's number indexes globalPlayers only when it is
  // within the table.
  const bool slotUsed = watched >= 0 && watched < kPlayerSlotCount && globalPlayers[watched];
  if (player && player->globalPlayer && slotUsed) return watched;
  ReportScriptError(machine, name, Arg(args, 0));
  return -1;
}

template <bool ByHandle>
u32 SpyPlayer(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  CPlayer* player = nullptr;
  const i32 watched = WatchedNumber<ByHandle>(machine, args, "UB_SpyPlayer", player);
  if (watched >= 0) player->globalPlayer->SetSpying(watched, IntArg(args, 2), IntArg(args, 3));
  return 0;
}

template <bool ByHandle>
u32 IsSpyingPlayer(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  CPlayer* player = nullptr;
  const i32 watched = WatchedNumber<ByHandle>(machine, args, "UB_IsSpyingPlayer", player);
  if (watched < 0) return 0;
  // The mask is kept by the watched player and holds the bits of those who spy on it. The answer
  // is the caller's bit itself, not 1: bit 4 against mask 6 gives 4, and against mask 3 gives 0.
  return player->globalPlayer->playerBit & globalPlayers[watched]->spiedByMask;
}

// Signs go on the world map of the local user only.
CLevel* SignWorld(sandbox::Machine& machine, Args args, const char* name) {
  if (!ChargeNativeCall(machine)) return nullptr;
  CPlayer* player = ResolvePlayer(machine, Arg(args, 0));
  if (!player) {
    ReportScriptError(machine, name, Arg(args, 0));
    return nullptr;
  }
  // A player who is not local gives null without an error line, so the sign natives quietly do
  // nothing for it.
  return player->IsLocal() ? player->world : nullptr;
}

u32 AddPlayerWorldMapSign(sandbox::Machine& machine, Args args) {
  if (CLevel* world = SignWorld(machine, args, "AddWorldMapSign"))
    world->AddWorldMapSign(IntArg(args, 1), IntArg(args, 2), IntArg(args, 3), IntArg(args, 4),
                           IntArg(args, 5));
  return 0;
}

u32 RemovePlayerWorldMapSign(sandbox::Machine& machine, Args args) {
  if (CLevel* world = SignWorld(machine, args, "RemoveWorldMapSign"))
    world->RemoveWorldMapSign(IntArg(args, 1), IntArg(args, 2), IntArg(args, 3));
  return 0;
}

// Where a native has two forms, the rows share a name and only the number tells them apart: of
// each spying pair the lower number takes a player handle, the higher a player number.
constexpr CNamedNative kPlayerStrikeNatives[] = {
    {1197, "RemoveArtileryOrAirStrike", &RemoveStrike},
    {1198, "SetArtileryOrAirStrikeCount", &SetStrikeCharges},
    {1199, "GetArtileryOrAirStrikeCount", &GetStrikeCharges},
    {1200, "AddArtileryOrAirStrike_2", &AddStrikeCharges},
    {1201, "AddArtileryOrAirStrike", &AddArtileryOrAirStrike},
    {1211, "MakeBombingAttack", &BombingAttack<true>},
    {1212, "MakeBombingAttack", &BombingAttack<false>},
    {1213, "RemoveWorldMapSign", &RemovePlayerWorldMapSign},
    {1214, "AddWorldMapSign", &AddPlayerWorldMapSign},
    {1219, "UB_IsSpyingPlayer", &IsSpyingPlayer<true>},
    {1220, "UB_IsSpyingPlayer", &IsSpyingPlayer<false>},
    {1221, "UB_SpyPlayer", &SpyPlayer<true>},
    {1222, "UB_SpyPlayer", &SpyPlayer<false>},
};

}  // namespace

bool InstallPlayerStrikeNatives() { return InstallNamedNatives(kPlayerStrikeNatives); }

// Works from the table that the install uses, so a new row needs adding in one place only.
void UninstallPlayerStrikeNatives() { RestoreNamedStandIns(kPlayerStrikeNatives); }
