// What the player's production list of units holds, as the computer player asks it.
#pragma once

#include "platform/types.h"

class CPlayer;

// The record is in the list (false without a player or technology).
bool IsInProductionUnits(const CPlayer* player, i32 recordId);
bool HasProductionUnits(const CPlayer* player);
// The same for the production list of buildings.
bool IsInProductionBuildings(const CPlayer* player, i32 recordId);
