// Bodies of the player natives that end a player's part (defeat, victory), read and set its
// identity, permissions and main-base mark, read its statistics and move the camera of the
// player the local interface shows.
#include "natives/player_result_natives.h"

#include <string_view>

#include "ai/ai_player.h"
#include "core/translation.h"
#include "gamedata/level.h"
#include "gamedata/mission_host.h"
#include "gamedata/session_state.h"
#include "gamedata/worlds.h"
#include "natives/native_calls.h"
#include "natives/player/player_calls.h"
#include "natives/script_interface.h"
#include "natives/text/text_format.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"
#include "players/statistics_values.h"
#include "script/native_arguments.h"
#include "script/native_slots.h"
#include "sandbox/machine.h"
#include "script/script_error_report.h"
#include "script/script_text_keys.h"


namespace {

using enum ArgumentPattern;
using Args = std::span<const u32>;

// Ends a player's part in the game, and reads or sets what scripts may know of a player: name,
// colour, race, permissions, statistics and camera. Defeat and Victory both start in LeaveGame,
// which clears the in-game bit, so a player can go through one of them once while that bit stays
// clear. For the local player they then store the mission result, send the lobby one of the codes
// below and show the closing box. The remaining natives mostly resolve the player and read or
// write one field of it or of its slot, answering 0 when there is none.
constexpr i32 kLobbyDefeat = 0;
constexpr i32 kLobbyVictory = 1;
constexpr i32 kLobbyNothingToSend = 2;
// Valid colours are 0 to 15.
constexpr i32 kSideColours = 16;
// The two marks SetIsMainBasePlayer writes; a world flag of 0 is neither and is left alone.
constexpr u8 kMainBase = 2;
constexpr u8 kOtherBase = 1;

// Takes the player out of the game; false, with the line, when it is not in it.
bool LeaveGame(sandbox::Machine& machine, Args args, const char* name, CPlayer*& player) {
  // The charge comes first, and an unpaid call fails without a line. The player pointer is set
  // before the checks, so it may be filled even when the answer is false.
  if (!ChargeNativeCall(machine)) return false;
  player = ResolvePlayer(machine, Arg(args, 0));
  CComputerPlayer* ai = player ? player->GetAIPlayer() : nullptr;
  // A player without an AI object and one already out of the game fail alike, which is what stops
  // a second Defeat or Victory from running its effects again.
  if (!ai || !(ai->featureWord & kAIInGameBit)) {
    ReportNativeError(machine, name, kNone, args);
    return false;
  }
  ai->featureWord &= ~kAIInGameBit;
  return true;
}

// Does nothing when the player has no world or the world has no mission host. Defeat stores 0,
// Victory 1.
void SetMissionResult(CPlayer& player, i32 result) {
  if (player.world && player.world->missionHost) player.world->missionHost->missionResult = result;
}

// Whether the lobby result was still to be sent; it is not afterwards.
bool TakePendingResult(CPlayer& player) {
  // The pending bit is reached through CAIPlayer, so a player whose AI object is of another type
  // has no result to send.
  auto* ai = dynamic_cast<CAIPlayer*>(player.GetAIPlayer());
  if (!ai || !(ai->featureWord2 & kAIResultPendingBit)) return false;
  // Testing and clearing belong together: a second call for the same player gets false, so one
  // result is not sent twice.
  ai->featureWord2 &= ~kAIResultPendingBit;
  return true;
}

// A player of the world, not a computer player, that is out of the game: the victory counts.
bool HasBeatenHuman(const CPlayer& victor) {
  // A negative index means the victor stands in no world, and there is nobody to look up.
  if (victor.worldIndex < 0) return false;
  for (i32 n = 0; n < kPlayerSlotCount; ++n) {
    const CGlobalPlayer* slot = globalPlayers[n];
    const CPlayer* player = slot && !slot->IsComputer() ? slot->GetWorldPlayer(victor.worldIndex) : nullptr;
    const CComputerPlayer* ai = player ? player->GetAIPlayer() : nullptr;
    if (ai && !(ai->featureWord & kAIInGameBit)) return true;
  }
  return false;
}

// The mission-end box; no elimination box follows it.
void ShowMissionResult(const CWideString& text) {
  scriptInterface->ShowMissionResultMessage(text);
  // Defeat reads this flag for players who are not local: once the closing box is up, their
  // defeats still count but open no box.
  missionResultShown = true;
}

u32 Defeat(sandbox::Machine& machine, Args args) {
  CPlayer* player = nullptr;
  if (!LeaveGame(machine, args, "Defeat", player)) return 0;
  // The local player gets the full ending; others get a notice with their name, and neither a
  // mission result nor a lobby message.
  if (player->IsLocal()) {
    SetMissionResult(*player, 0);
    const CWideString text = Translate("translateDefeatMessage");
    // The lobby is told in both cases; a result already taken goes out as the code for nothing to
    // send.
    sessionState->SendOnlineGameResult(TakePendingResult(*player) ? kLobbyDefeat : kLobbyNothingToSend);
    ShowMissionResult(text);
  } else if (player->globalPlayer && !missionResultShown) {
    // A slot without a name of its own (a computer player's) is named by its race's stand-in,
    // as the elimination of a player the game sees beaten is.
    CWideString name;
    player->globalPlayer->CopyName(name);
    GetPlayerDisplayName(name, player->globalPlayer->race);
    CWideString text;
    TranslateWithArgs(text, "translateEliminatedMessage", name.Text(), nullptr);
    scriptInterface->ShowMessageBox(text);
  }
  return 0;
}

u32 Victory(sandbox::Machine& machine, Args args) {
  CPlayer* player = nullptr;
  // LeaveGame has to run first, since its effect is wanted for every player: a victor who is not
  // local leaves the game here and nothing is shown or sent.
  if (!LeaveGame(machine, args, "Victory", player) || !player->IsLocal()) return 0;
  SetMissionResult(*player, 1);
  const CWideString text = Translate("translateVictoryMessage");
  // Takes the mark whether or not the victory is then reported, so a later call finds nothing
  // pending.
  const bool pending = TakePendingResult(*player);
  sessionState->SendOnlineGameResult(pending && HasBeatenHuman(*player) ? kLobbyVictory
                                                                        : kLobbyNothingToSend);
  ShowMissionResult(text);
  return 0;
}

u32 SetPlayerName(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  CPlayer* player = ResolvePlayer(machine, Arg(args, 0));
  char name[kTextKeyBytes] = {};
  const bool named = ReadTextKey(machine, Arg(args, 1), name);
  // A null player and an unreadable name share one line.
  if (!player || !named) {
    ReportScriptErrorString(machine, "SetName", Arg(args, 0), name);
    return 0;
  }
  // The script passes a translation key, not the name itself. A player without a slot or a key
  // that is not admitted leaves the old name, without a line.
  if (player->globalPlayer && AdmitScriptTextKey(machine, name))
    player->globalPlayer->SetName(Translate(name));
  return 0;
}

// The name goes to the script as UTF-16 on its text heap, one copy per slot, made again only
// when the name changed: a script that asks every tick does not fill the heap.
struct CHandedName {
  // The address has a meaning in this machine's heap alone, so a copy made for another machine
  // does not count.
  sandbox::Machine* machine = nullptr;
  // 0 when no copy exists, also after a failed write.
  u32 address = 0;
  // The name as it was when copied, kept to notice a change.
  CWideString name{};
};
// Indexed by player number and shared by all machines: when another machine asks for the same
// slot, its copy takes over the entry.
CHandedName handedNames[kPlayerSlotCount];

u32 WriteWideText(sandbox::Machine& machine, const CWideString& text) {
  // One more than the length, for the terminator: a name of 3 units takes 4 units of budget and 8
  // bytes of heap.
  const u32 units = u32(text.Length()) + 1;
  if (!machine.ChargeBudget(units)) return 0;
  const u32 address = machine.TextHeap().Allocate(units * 2);
  // No budget and no heap space both give address 0, which the script receives as a null text.
  if (!address) return 0;
  for (u32 i = 0; i < units; ++i) machine.Memory().Write16(address + 2 * i, u16(text.Text()[i]));
  return address;
}

u32 GetPlayerName(sandbox::Machine& machine, Args args) {
  CPlayer* player = CalledPlayer(machine, args, "GetName", PlayerLine::kNone);
  const CGlobalPlayer* slot = player ? player->globalPlayer : nullptr;
  const i32 n = slot ? slot->playerNumber : -1;
  // The number is an index into handedNames, so it is checked before use; a missing player or slot
  // arrives here as -1.
  if (n < 0 || n >= kPlayerSlotCount) return 0;
  CHandedName& handed = handedNames[n];
  const auto view = [](const CWideString& s) { return std::u16string_view(s.Text(), size_t(s.Length())); };
  // Compares the text and its length, not pointers, so setting the same name again keeps the old
  // address valid.
  if (handed.machine == &machine && handed.address && view(handed.name) == view(slot->name))
    return handed.address;
  // Frees the outdated copy before the new one is allocated; an address a script kept from before
  // the change is no longer good. A copy from another machine is not passed to this machine's
  // FreeText.
  if (handed.machine == &machine && handed.address) machine.FreeText(handed.address);
  // The entry is filled even when the write failed. Its address is then 0, so the next call tries
  // again.
  handed = {&machine, WriteWideText(machine, slot->name), slot->name};
  return handed.address;
}

// One body for four getters; the template argument supplies the reader, which is called with a
// player that exists.
template <const char* Name, u32 (*Read)(const CPlayer&)>
u32 Identity(sandbox::Machine& machine, Args args) {
  const CPlayer* player = CalledPlayer(machine, args, Name, PlayerLine::kNone);
  return player ? Read(*player) : 0;
}
u32 IffMask(const CPlayer& p) { return p.globalPlayer ? p.globalPlayer->playerBit : 0; }
// The one reader of the four that needs no slot: the number is kept in the player itself.
u32 IffNumber(const CPlayer& p) { return p.iffNumber; }
// Reads the field SetSideColor writes, so a colour set by a script reads back.
u32 SideColour(const CPlayer& p) { return p.globalPlayer ? u32(p.globalPlayer->position) : 0; }
u32 Race(const CPlayer& p) { return p.globalPlayer ? u32(p.globalPlayer->race) : 0; }
constexpr char kGetIFF[] = "GetIFF";
constexpr char kGetIFFNumber[] = "GetIFFNumber";
constexpr char kGetSideColor[] = "GetSideColor";
constexpr char kGetRace[] = "GetRace";

u32 SetSideColor(sandbox::Machine& machine, Args args) {
  CPlayer* player = CalledPlayer(machine, args, "SetSideColor", PlayerLine::kNone);
  const i32 colour = IntArg(args, 1);
  // A colour outside 0 to 15 is ignored without a line, and the old one stays.
  if (player && player->globalPlayer && colour >= 0 && colour < kSideColours)
    player->globalPlayer->position = colour;
  return 0;
}

// The member pointer picks the slot field, giving units and money one body. The word is stored
// unchanged, and being in the slot it holds for the player in every world.
template <u32 CGlobalPlayer::*Permission>
u32 EnablePermission(sandbox::Machine& machine, Args args) {
  CPlayer* player = CalledPlayerQuietly(machine, args);
  if (player && player->globalPlayer) player->globalPlayer->*Permission = Arg(args, 1);
  return 0;
}

template <u32 CGlobalPlayer::*Permission>
u32 IsPermitted(sandbox::Machine& machine, Args args) {
  const CPlayer* player = CalledPlayerQuietly(machine, args);
  return player && player->globalPlayer ? player->globalPlayer->*Permission : 0;
}

u32 SetIsMainBasePlayer(sandbox::Machine& machine, Args args) {
  CPlayer* player = CalledPlayer(machine, args, "SetIsMainBasePlayer", PlayerLine::kNone);
  // Changes a mark that exists, to 2 for a nonzero word and 1 for zero; it does not give one to a
  // player whose flag is 0.
  if (player && player->worldFlag != 0) player->worldFlag = Arg(args, 1) ? kMainBase : kOtherBase;
  return 0;
}

u32 EnableStatistics(sandbox::Machine& machine, Args args) {
  if (CPlayer* player = CalledPlayerQuietly(machine, args)) player->statisticsEnabled = Arg(args, 1);
  return 0;
}

u32 IsEnabledStatistics(sandbox::Machine& machine, Args args) {
  const CPlayer* player = CalledPlayer(machine, args, "IsEnabledStatistics", PlayerLine::kNone);
  return player ? player->statisticsEnabled : 0;
}

u32 SetStatisticBitmap(sandbox::Machine& machine, Args args) {
  CPlayer* player = CalledPlayer(machine, args, "SetStatisticBitmap", PlayerLine::kNone);
  // The bitmap belongs to the session and not to a player, so calls for players who are not local
  // change nothing.
  if (!player || !player->IsLocal()) return 0;
  char name[kTextKeyBytes] = {};
  ReadTextKey(machine, Arg(args, 1), name);
  sessionState->SetStatisticBitmap(name);
  return 0;
}

// Both ends belong to the range, so the statistic numbers of the tables must stay contiguous.
bool IsStatisticTable(i32 index) { return index >= kStatisticBuildingsDestroyed && index <= kStatisticExperienceLosses; }

// The one-value form reads the single counters only, the two-value form the tables only.
template <bool Table>
u32 GetStatistic(sandbox::Machine& machine, Args args) {
  const CPlayer* player = CalledPlayer(machine, args, "UB_GetStatisticValue", PlayerLine::kNone);
  const i32 index = IntArg(args, 1);
  // An index of the wrong kind answers 0 without a line: a table index through 1218, or a single
  // counter through 1217.
  if (!player || IsStatisticTable(index) != Table) return 0;
  // The single-value form has no word 2, so 0 is passed in its place.
  return GetStatisticValue(player->statistics, index, Table ? IntArg(args, 2) : 0);
}

// Only the player the local interface shows moves its camera.
CPlayer* ShownPlayer(sandbox::Machine& machine, Args args) {
  CPlayer* player = CalledPlayerQuietly(machine, args);
  // A player that exists but is not shown gives null too, so camera calls for it are dropped
  // quietly.
  return player && player->HasInterface() ? player : nullptr;
}

u32 SetCameraForPlayer(sandbox::Machine& machine, Args args) {
  // The six words go on in script order; the world is not an argument but comes from the player.
  if (CPlayer* player = ShownPlayer(machine, args))
    scriptInterface->SetCamera(IntArg(args, 1), IntArg(args, 2), IntArg(args, 3), IntArg(args, 4),
                             IntArg(args, 5), IntArg(args, 6), FindWorldIndex(player->world));
  return 0;
}

u32 MoveCameraForPlayer(sandbox::Machine& machine, Args args) {
  // As for SetCamera, but words 7 and 8 go after the world index.
  if (CPlayer* player = ShownPlayer(machine, args))
    scriptInterface->MoveCamera(IntArg(args, 1), IntArg(args, 2), IntArg(args, 3), IntArg(args, 4),
                              IntArg(args, 5), IntArg(args, 6), FindWorldIndex(player->world),
                              IntArg(args, 7), IntArg(args, 8));
  return 0;
}

// The two statistics rows share one printed name and differ in their form: 1217 reads the tables,
// 1218 the single counters.
constexpr CNamedNative kPlayerResultNatives[] = {
    {1206, "SetIsMainBasePlayer", &SetIsMainBasePlayer},
    {1217, "UB_GetStatisticValue", &GetStatistic<true>},
    {1218, "UB_GetStatisticValue", &GetStatistic<false>},
    {1237, "IsGiveUnitsEnabled", &IsPermitted<&CGlobalPlayer::allowGiveUnits>},
    {1238, "EnableGiveUnits", &EnablePermission<&CGlobalPlayer::allowGiveUnits>},
    {1250, "IsGiveMoneyEnabled", &IsPermitted<&CGlobalPlayer::allowGiveMoney>},
    {1251, "EnableGiveMoney", &EnablePermission<&CGlobalPlayer::allowGiveMoney>},
    {1259, "SetStatisticBitmap", &SetStatisticBitmap},
    {1260, "IsEnabledStatistics", &IsEnabledStatistics},
    {1261, "EnableStatistics", &EnableStatistics},
    {1280, "GetRace", &Identity<kGetRace, &Race>},
    {1286, "SetSideColor", &SetSideColor},
    {1287, "GetSideColor", &Identity<kGetSideColor, &SideColour>},
    {1288, "GetIFFNumber", &Identity<kGetIFFNumber, &IffNumber>},
    {1289, "GetIFF", &Identity<kGetIFF, &IffMask>},
    {1306, "GetName", &GetPlayerName},
    {1307, "SetName", &SetPlayerName},
    {1308, "MoveCameraForPlayer", &MoveCameraForPlayer},
    {1309, "SetCameraForPlayer", &SetCameraForPlayer},
    {1310, "Victory", &Victory},
    {1311, "Defeat", &Defeat},
};

}  // namespace

bool InstallPlayerResultNatives() { return InstallNamedNatives(kPlayerResultNatives); }

// Uses the installation's own table, so a row added there is removed here as well.
void UninstallPlayerResultNatives() { RestoreNamedStandIns(kPlayerResultNatives); }
