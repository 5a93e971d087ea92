/*
 * Turns the handle passed to a text native into a delivery: whether the text is shown and in which
 * world. DeliveryOf branches on the owner class: missions go through ResolveMissionHost and
 * HostWorld, every other owner is looked up as a player. An unresolved handle gives the default
 * delivery, kNull with world -1.
 */
#include "natives/text/text_receivers.h"

#include "gamedata/mission_host.h"
#include "gamedata/worlds.h"
#include "natives/native_calls.h"
#include "players/global_player.h"
#include "players/player.h"
#include "sandbox/machine.h"

CMissionScriptHost* ResolveMissionHost(sandbox::Machine& machine, u32 handle) {
  if (handle == 0) return nullptr;
  // An object of another class fails the dynamic_cast, so it ends as null like an unresolved
  // handle.
  return dynamic_cast<CMissionScriptHost*>(
      static_cast<CSerializable*>(machine.Handles().Resolve(handle)));
}

i32 HostWorld(const CMissionScriptHost& host) {
  return host.GetLevel() ? FindWorldIndex(host.GetLevel()) : -1;
}

CTextDelivery DeliveryOf(sandbox::Machine& machine, ScriptTypeId owner, u32 handle) {
  if (owner == ScriptTypeId::kMissionScript) {
    const CMissionScriptHost* host = ResolveMissionHost(machine, handle);
    if (!host) return {};
    return {TextReceiver::kShows, HostWorld(*host)};
  }
  const CPlayer* player = ResolvePlayer(machine, handle);
  if (!player) return {};
  // The flag every human player has, on every machine: scripts run everywhere alike.
  const bool human = player->globalPlayer && player->globalPlayer->localFlag != 0;
  return {human ? TextReceiver::kShows : TextReceiver::kSilent, player->GetWorldIndex()};
}
