// The room's eight player slots: their state, the session player each human holds, the race
// row and the ready bits; the host decides every change and each peer applies the host's
// slot sets here.
#pragma once

#include "net_setup/room_messages.h"
#include "net_setup/room_view.h"
#include "platform/types.h"

struct CRoomSlot {
  u32 state = SLOT_OPEN;
  // SLOT_HUMAN: the human's slot in the session's player table, -1 once moved away;
  // SLOT_COMPUTER: the host's player-choice row (3 + index of the computer players' script).
  i32 player = -1;
  u32 race = 0;  // row of the slot's race list
};

// Rows of a race list for the number of selectable races: one race alone; with two, random
// and the two; with more, random, each race and one exclusion per race.
u32 RaceRowCount(u32 selectableRaces);

struct CRoomSlotTable {
  CRoomSlot roomSlots[kRoomSlotTotal];
  u32 roomSlotCount = kRoomSlotTotal;  // slots the chosen map offers; the rest are disabled
  u32 readyMask = 0;                   // bit i: the human in slot i is ready
  u32 raceRows = 1;                    // rows of the race lists; a slot set's race is below it

  // The first slot in table order that is SLOT_HUMAN with this session player, or -1.
  i32 SlotOfHuman(i32 sessionSlot) const;
  // The first open slot in table order, or -1.
  i32 FirstOpenSlot() const;

  // Shows the slot and greys it when the map does not offer it.
  void Show(u32 index, IRoomView& view) const;

  // Applies a checked slot set from the host; sessionSlot is the session player of a
  // SLOT_HUMAN message's peer id. A human placed anew leaves the slot it held, taking its
  // ready bit along.
  void Apply(const CSlotSetMessage& message, i32 sessionSlot, IRoomView& view);
};
