// Money goes through the player's own store rotation, the bank never first; what was stored
// counts as money earned and received. The limits are stored as given; the Enable natives
// and the bank capacity's reader keep their old answers (nothing, and 0).
#include "natives/player/player_economy_natives.h"

#include "natives/player/player_calls.h"
#include "objects/player_record.h"
#include "players/player.h"
#include "players/statistics_values.h"
#include "script/native_arguments.h"
#include "script/native_slots.h"

namespace player_economy {

using enum PlayerLine;

// Lets scripts read and change a player's money, bank capacity and unit and building limits. The
// handlers share one shape: CalledPlayer charges the call and reports a null player, then word 1
// is applied or a value is read, and without a player the answer is 0. AddMoney and SetMoney hand
// the amount the player returns to CountStored, which adds it to two statistics, so these follow
// what was stored and not what the script asked for. The limit natives are templates over a name
// and a member of the player, so one body serves four limits.
void CountStored(CPlayer& player, i32 stored) {
  AddStatisticValue(player.statistics, kStatisticMoneyEarned, 0, stored);
  AddStatisticValue(player.statistics, kStatisticMoneyReceived, 0, stored);
}

u32 AddMoney(sandbox::Machine& machine, PlayerArgs args) {
  if (CPlayer* player = CalledPlayer(machine, args, "AddMoney", kInt))
    CountStored(*player, player->AddMoney(IntArg(args, 1), 0));
  return 0;
}

u32 SetMoney(sandbox::Machine& machine, PlayerArgs args) {
  // The statistics grow by what the call returns, which need not equal word 1, the amount the
  // script asked for.
  if (CPlayer* player = CalledPlayer(machine, args, "SetMoney", kInt))
    CountStored(*player, player->SetMoney(IntArg(args, 1)));
  return 0;
}

// A script cannot tell a player without money from a missing player by the answer alone, since
// both give 0; the missing player also prints a line.
u32 GetMoney(sandbox::Machine& machine, PlayerArgs args) {
  CPlayer* player = CalledPlayer(machine, args, "GetMoney", kNone);
  return player ? u32(player->money) : 0;
}

u32 SetPlayerBankCapacity(sandbox::Machine& machine, PlayerArgs args) {
  if (CPlayer* player = CalledPlayer(machine, args, "SetPlayerBankCapacity", kInt))
    player->SetBankCapacity(IntArg(args, 1));
  return 0;
}

u32 GetPlayerBankCapacity(sandbox::Machine& machine, PlayerArgs args) {
  // The result is dropped on purpose: the call is kept for the budget charge and for the line a
  // null player prints.
  CalledPlayer(machine, args, "GetPlayerBankCapacity", kNone);
  return 0;
}

// Changes no limit and reads no further word; what remains is the charge and the error line under
// the native's own name.
template <const char* Name>
u32 EnableLimit(sandbox::Machine& machine, PlayerArgs args) {
  CalledPlayer(machine, args, Name, kNone);
  return 0;
}

// The member pointer is fixed at compile time and selects which of the player's limits is written.
// The error line uses the empty shape, so the value the script passed does not show in it.
template <const char* Name, CPlayerLimit CPlayer::*Limit>
u32 SetLimit(sandbox::Machine& machine, PlayerArgs args) {
  if (CPlayer* player = CalledPlayer(machine, args, Name, kNone))
    (player->*Limit).limit = IntArg(args, 1);
  return 0;
}

// Returns the stored bits unchanged: a limit set to -1 comes back as 0xFFFFFFFF, which is -1 again
// when read as signed.
template <const char* Name, CPlayerLimit CPlayer::*Limit>
u32 GetLimit(sandbox::Machine& machine, PlayerArgs args) {
  CPlayer* player = CalledPlayer(machine, args, Name, kNone);
  return player ? u32((player->*Limit).limit) : 0;
}

// These names are arrays because a template argument cannot be a string literal. The table uses
// the same array for the row and for the handler, so the registered name and the printed one
// cannot drift apart.
constexpr char kEnableMilitaryUnits[] = "EnableMilitaryUnitsLimit";
constexpr char kSetMilitaryUnits[] = "SetMilitaryUnitsLimit";
constexpr char kGetMilitaryUnits[] = "GetMilitaryUnitsLimit";
constexpr char kEnableCivilUnits[] = "EnableCivilUnitsLimit";
constexpr char kSetCivilUnits[] = "SetCivilUnitsLimit";
constexpr char kGetCivilUnits[] = "GetCivilUnitsLimit";
constexpr char kEnableMilitaryBuildings[] = "EnableMilitaryBuildingsLimit";
constexpr char kSetMilitaryBuildings[] = "SetMilitaryBuildingsLimit";
constexpr char kGetMilitaryBuildings[] = "GetMilitaryBuildingsLimit";
constexpr char kEnableCivilBuildings[] = "EnableCivilBuildingsLimit";
constexpr char kSetCivilBuildings[] = "SetCivilBuildingsLimit";
constexpr char kGetCivilBuildings[] = "GetCivilBuildingsLimit";

// Short names for the member pointers, which keep each table row on one line.
constexpr auto kMilitaryUnits = &CPlayer::militaryUnitsLimit;
constexpr auto kCivilUnits = &CPlayer::civilUnitsLimit;
constexpr auto kMilitaryBuildings = &CPlayer::militaryBuildingsLimit;
constexpr auto kCivilBuildings = &CPlayer::civilBuildingsLimit;

// Each limit takes three consecutive numbers in the order get, set, enable, for example 1294 to
// 1296 for civil buildings. The compiler accepts a name paired with the wrong limit, so check both
// template arguments when adding a row.
constexpr CNamedNative kEconomyNatives[] = {
    {1182, "GetPlayerBankCapacity", &GetPlayerBankCapacity},
    {1183, "SetPlayerBankCapacity", &SetPlayerBankCapacity},
    {1294, kGetCivilBuildings, &GetLimit<kGetCivilBuildings, kCivilBuildings>},
    {1295, kSetCivilBuildings, &SetLimit<kSetCivilBuildings, kCivilBuildings>},
    {1296, kEnableCivilBuildings, &EnableLimit<kEnableCivilBuildings>},
    {1297, kGetMilitaryBuildings, &GetLimit<kGetMilitaryBuildings, kMilitaryBuildings>},
    {1298, kSetMilitaryBuildings, &SetLimit<kSetMilitaryBuildings, kMilitaryBuildings>},
    {1299, kEnableMilitaryBuildings, &EnableLimit<kEnableMilitaryBuildings>},
    {1300, kGetCivilUnits, &GetLimit<kGetCivilUnits, kCivilUnits>},
    {1301, kSetCivilUnits, &SetLimit<kSetCivilUnits, kCivilUnits>},
    {1302, kEnableCivilUnits, &EnableLimit<kEnableCivilUnits>},
    {1303, kGetMilitaryUnits, &GetLimit<kGetMilitaryUnits, kMilitaryUnits>},
    {1304, kSetMilitaryUnits, &SetLimit<kSetMilitaryUnits, kMilitaryUnits>},
    {1305, kEnableMilitaryUnits, &EnableLimit<kEnableMilitaryUnits>},
    {1353, "GetMoney", &GetMoney},
    {1354, "SetMoney", &SetMoney},
    {1355, "AddMoney", &AddMoney},
};

}  // namespace player_economy

bool InstallPlayerEconomyNatives() { return InstallNamedNatives(player_economy::kEconomyNatives); }

// Takes the same table as the installer, so the rows restored are exactly the rows that were
// installed.
void UninstallPlayerEconomyNatives() {
  RestoreNamedStandIns(player_economy::kEconomyNatives);
}
