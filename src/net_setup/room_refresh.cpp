/*
 * Brings the slot table and the view in line with the chosen map, then asks for humans beyond the
 * offered slots to be moved. The new count must be stored first, because MovesIntoOfferedSlots
 * works from it.
 */
#include "net_setup/room_refresh.h"

#include "net_setup/game_room.h"
#include "net_setup/room_map.h"
#include "net_setup/room_slot_requests.h"

u32 RefreshRoomSlots(CGameRoom& room, CNetSession& net) {
  CLevelListEntry map;
  const bool read = room.choices.gameTypeInstance && ReadRoomMap(room.choices, map);
  const u32 offered = read ? CountRoomStartPoints(map.record) : 0;
  room.slots.roomSlotCount = offered;
  for (u32 i = 0; i < kRoomSlotTotal; ++i) {
    if (i < offered) room.slots.Show(i, room.View());
    else room.View().DisableSlot(i);
  }
  const CSlotSetList moves = MovesIntoOfferedSlots(room.slots, net);
  // The moves are only sent; this function does not itself put anyone in another slot.
  for (u32 i = 0; i < moves.count; ++i) SendSlotSet(moves.messages[i], net);
  return 1;
}
