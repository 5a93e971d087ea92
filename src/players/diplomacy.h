// The player-level diplomacy orders between player numbers i and j. Each does nothing unless
// both slots exist.
#pragma once

#include "platform/types.h"
#include "players/player_orders.h"

inline constexpr u16 kOrderProposeAlliance = kOrderAlly;

void DeclareEnemy(i32 i, i32 j);
void DeclareNeutral(i32 i, i32 j);
void ProposeAlliance(i32 i, i32 j);
// i proposed, j answers.
void AnswerAllianceProposal(i32 i, i32 j, i32 accept);

// The form the order queue uses: the order acts only in the name of the slot that queued it
// (the declaring or proposing player, or for an answer the player answering). False, and
// nothing done, for another player's name or an order id that is not a diplomacy order.
bool ExecuteDiplomacyOrder(i32 queuingSlot, i32 orderId, i32 i, i32 j, i32 accept);
