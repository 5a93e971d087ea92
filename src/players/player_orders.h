// The command ids of the player-level orders and the check that a queued one names the
// player that queued it.
#pragma once

#include "platform/types.h"

class COrder;
class CPlayer;

inline constexpr u16 kFirstPlayerOrder = 280;
inline constexpr u16 kOrderDeclareEnemy = 280;
inline constexpr u16 kOrderDeclareNeutral = 281;
inline constexpr u16 kOrderReturnMarked = 282;
inline constexpr u16 kOrderAlly = 283;
inline constexpr u16 kOrderAnswerAlliance = 284;
inline constexpr u16 kOrderGiveUnits = 285;
inline constexpr u16 kOrderGiveMoney = 286;
inline constexpr u16 kOrderChangeScript = 287;
inline constexpr u16 kOrderBuyUnit = 288;
inline constexpr u16 kOrderBuyUnitForTarget = 289;
inline constexpr u16 kOrderCancelUnitPurchase = 290;
inline constexpr u16 kOrderBuyBuilding = 291;
inline constexpr u16 kOrderCancelBuildingPurchase = 292;
inline constexpr u16 kOrderSetActiveProductionPoint = 293;
inline constexpr u16 kOrderSetAssemblyPoint = 294;
inline constexpr u16 kOrderStandingOrder = 295;
// The order parameter names the callable strike, the first point its target cell and layer.
inline constexpr u16 kOrderCallStrike = 296;
inline constexpr u16 kOrderCallAirStrike = 297;
inline constexpr u16 kFirstPurchaseOrder = 288;
inline constexpr u16 kLastPlayerOrder = 297;

// Queued orders come from peers too: a diplomacy order must act for the queueing player
// (b0, or b1 for an answer) against another existing slot.
bool IsOrderOfThisPlayer(const CPlayer& player, const COrder& order);
