// The check that a queued player-level order names the player that queued it.
#pragma once

#include "objects/command_ids.h"
#include "platform/types.h"

class COrder;
class CPlayer;

// Queued orders come from peers too: a diplomacy order must act for the queueing player
// (b0, or b1 for an answer) against another existing slot.
bool IsOrderOfThisPlayer(const CPlayer& player, const COrder& order);
