// Player slots by number for the player's own operations, with the number checked.
#pragma once

#include "platform/types.h"

class CGlobalPlayer;
class CPlayer;

// Null for a number out of 0..15 or an empty slot.
CGlobalPlayer* GetSlot(i32 number);
// Puts slot at its number (null empties it); the slot held before is not deleted.
void SetSlot(i32 number, CGlobalPlayer* slot);
// Slot number's player in the world of player; null when there is none.
CPlayer* GetSlotPlayerInWorldOf(const CPlayer& player, i32 number);
