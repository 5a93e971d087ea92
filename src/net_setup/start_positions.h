// Random start positions: the host shuffles the slots of the map's start points with the
// start's own generator before it sends the table, so joiners receive the result rather than
// a shuffle to repeat.
#pragma once

#include "net_setup/room_slots.h"
#include "net_setup/start_random.h"
#include "platform/types.h"

// Exchanges two slots whole; the ready bits stay where they were.
void SwapRoomSlots(CRoomSlotTable& table, u32 a, u32 b);

// Each of the first startPoints slots swaps with another one drawn for it, as long as either
// of the two has not been moved yet; fewer than two start points change nothing.
void RandomizeStartPositions(CRoomSlotTable& table, u32 startPoints, CStartRandom& random);
