// The diplomacy orders go straight to the player's ExecuteOrder, never through its queue;
// the rules that follow are the players' own.
#include "natives/player/player_diplomacy_natives.h"

#include "natives/native_calls.h"
#include "natives/player/player_calls.h"
#include "objects/order.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_orders.h"
#include "script/native_arguments.h"
#include "script/native_slots.h"

namespace player_diplomacy {

// Lets scripts change and test how one player stands towards another. RunDiplomacyOrder builds an
// order that carries both players' numbers and has the first player execute it before the native
// returns. TestRelation changes nothing: it picks one of the first player's relation masks and
// keeps the other player's bit. Both are templates, so each row of the table gets its own function
// with the command or mask fixed at compile time.
template <const char* Name, u16 Command>
u32 RunDiplomacyOrder(sandbox::Machine& machine, PlayerArgs args) {
  if (!ChargeNativeCall(machine)) return 0;
  CPlayer* player = ResolvePlayer(machine, Arg(args, 0));
  CPlayer* other = ResolvePlayer(machine, Arg(args, 1));
  // Both handles are resolved before the check, so one line covers either being null, and it shows
  // the second handle.
  if (!player || !other) {
    ReportPlayerLine(machine, Name, PlayerLine::kHex, args);
    return 0;
  }
  CObjectRef<COrder> order;
  order.Attach(new COrder(Command));
  if (!order) return 0;
  // The point's first two components carry player numbers here, not a position: the one who
  // declares, then the one it is declared to.
  order->firstPoint[0] = u8(player->iffNumber);
  order->firstPoint[1] = u8(other->iffNumber);
  player->ExecuteOrder(order.Get());
  return 0;
}
// Named arrays, because a string literal cannot be a template argument.
constexpr char kSetEnemy[] = "SetEnemy";
constexpr char kSetAlly[] = "SetAlly";
constexpr char kSetNeutral[] = "SetNeutral";

u16 AllyMaskOf(const CPlayer& player) { return player.friendMask; }
u16 EnemyMaskOf(const CPlayer& player) {
  // The enemy and neutral masks live in the global player; without one no relation is reported,
  // while the ally mask is read from the player itself.
  return player.globalPlayer ? player.globalPlayer->enemyMask : 0;
}
u16 NeutralMaskOf(const CPlayer& player) {
  return player.globalPlayer ? player.globalPlayer->neutralMask : 0;
}

// The answer is a bit, not 1: with mask 6 and an other player whose bit is 4, the script gets 4. A
// null player on either side gives 0.
template <u16 (*Mask)(const CPlayer&)>
u32 TestRelation(sandbox::Machine& machine, PlayerArgs args) {
  CPlayer* player = CalledPlayerQuietly(machine, args);
  CPlayer* other = player ? ResolvePlayer(machine, Arg(args, 1)) : nullptr;
  return other ? u32(Mask(*player) & other->GetPlayerBit()) : 0;
}

constexpr CNamedNative kDiplomacyNatives[] = {
    {1246, "IsNeutral", &TestRelation<&NeutralMaskOf>},
    {1247, "IsAlly", &TestRelation<&AllyMaskOf>},
    {1248, "IsEnemy", &TestRelation<&EnemyMaskOf>},
    {1350, kSetAlly, &RunDiplomacyOrder<kSetAlly, kOrderAlly>},
    {1351, kSetNeutral, &RunDiplomacyOrder<kSetNeutral, kOrderDeclareNeutral>},
    {1352, kSetEnemy, &RunDiplomacyOrder<kSetEnemy, kOrderDeclareEnemy>},
};

}  // namespace player_diplomacy

bool InstallPlayerDiplomacyNatives() {
  return InstallNamedNatives(player_diplomacy::kDiplomacyNatives);
}

void UninstallPlayerDiplomacyNatives() {
  RestoreNamedStandIns(player_diplomacy::kDiplomacyNatives);
}
