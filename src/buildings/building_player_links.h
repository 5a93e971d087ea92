// What a building asks of its player: the working counts, its limits, the requests it hands
// on and the statistics it raises. Each call does nothing for an owner that is no player.
#pragma once

#include "platform/types.h"

class CGeneric;
class CObjectOwner;
class CPlayer;
class CSupplyRequestList;

CPlayer* AsPlayer(CObjectOwner* owner);

// The per-type count of working buildings, keyed by the record's group.
void AddWorkingBuilding(CObjectOwner* owner, CGeneric& building);
void LowerWorkingBuilding(CObjectOwner* owner, CGeneric& building);
i32 CountWorkingBuildings(CObjectOwner* owner, i32 recordId);

// The requests of a list that a building gives up go to the player's other suppliers.
void RequestSupplyForBuilding(CObjectOwner* owner, CGeneric& building, CSupplyRequestList& list);

// Limit 0 is the first limit, 1 the second.
bool IsLimitOn(CObjectOwner* owner, i32 limit);
void AddToLimit(CObjectOwner* owner, i32 limit, i32 amount);
// Changes the used amount only while the limit is on.
void SubtractFromLimit(CObjectOwner* owner, i32 limit, i32 amount);

i32 GetMoney(CObjectOwner* owner);
// The amount the player could store.
i32 StoreMoney(CObjectOwner* owner, i32 amount);
// Takes what the money allows and books it as money spent and under the statistic given
// (money spent through buildings unless told otherwise); the amount taken.
i32 SpendBuildingMoney(CObjectOwner* owner, i32 amount, i32 statistic = 7);
// The player sends a carrier for the object; 0 without a player.
i32 DeliverObject(CObjectOwner* owner, CGeneric& object);
void AddStatistic(CObjectOwner* owner, i32 number, i32 subIndex, i32 amount);
