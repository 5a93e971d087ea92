// What the player's production lists of units and buildings hold, as the computer player asks it.
#pragma once

#include "platform/types.h"

class CPlayer;

// The record is in the list (false without a player or technology).
bool IsInProductionUnits(const CPlayer* player, i32 recordId);
bool IsInProductionBuildings(const CPlayer* player, i32 recordId);
// -1 when the record is not in the list, else 1 when its required buildings stand, 0 if not.
i32 ProductionStateOfUnit(const CPlayer* player, i32 recordId);
i32 ProductionStateOfBuilding(const CPlayer* player, i32 recordId);
bool HasProductionUnits(const CPlayer* player);
