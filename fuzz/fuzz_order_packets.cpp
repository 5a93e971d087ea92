// Fuzz target for received order packets: the input is a run of packets, each a sender byte
// (the slot it came from, -1..16), a u16 length and its bytes, delivered through the session's
// delivery slot to the interface of a running game on the fixture mission. An order is taken
// only from a slot with a player (a player-info packet only fills its slot's banner record, which
// a slot without a player may have too), and no slot's remembered list ever holds more ids than
// a packet may carry.
#include <cstddef>
#include <cstdint>

#include "fuzz_session.h"
#include "hud/game_interface.h"
#include "hud/order_packets.h"
#include "net/net_game_commands.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"

namespace {

// The queues the accepted orders went to; the game is kept still, so they are emptied here.
void EmptyOrderQueues() {
  for (CGlobalPlayer* global : globalPlayers)
    if (global)
      if (CPlayer* player = global->GetWorldPlayer(0)) player->orderQueue.RemoveAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20) || !fuzz_support::EnsureGame()) return 0;
  // As at start-up: the session hands packets to the local interface.
  static const bool served = (RegisterGameInterfaceServices(GameSession().localGameInterface), true);
  (void)served;
  CGameInterface* receiver = LocalInterface();
  if (!receiver) return 0;
  for (size_t at = 0; at + 3 <= size;) {
    const i32 sender = i32(data[at] % 18) - 1;
    const u32 length = u32(data[at + 1]) | u32(data[at + 2]) << 8;
    at += 3;
    if (length > size - at) break;
    gameMessages->ReceiveGameMessage(data + at, length, sender);
    if (receiver->lastReceiveResult == COrderPacketResult::kOk && length > 0 && data[at] == kPacketKindOrder &&
        (sender < 0 || sender >= 16 || !globalPlayers[sender] || !globalPlayers[sender]->GetWorldPlayer(0)))
      __builtin_trap();
    for (const CObjectIdArray& ids : receiver->orderChannel.peerSelectionIds)
      if (ids.Count() > i32(kMaxPacketIds)) __builtin_trap();
    at += length;
  }
  EmptyOrderQueues();
  return 0;
}
