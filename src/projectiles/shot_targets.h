// What the shot code asks of the objects it meets, answered from the object model's
// queries and services.
#pragma once

#include "objects/map_object.h"

// Map objects are hit; effects, projectiles and passives flagged not solid are not.
bool IsHittable(CGeneric& object);
// An aircraft or flying unit that is not standing on the ground.
bool IsAirborneFlier(CGeneric& object);
// A wall piece standing on a cell edge.
bool IsEdgeObject(CGeneric& object);
bool IsBridgePiece(CGeneric& object);
// What a blast damages.
bool IsBlastTarget(CGeneric& object);
// The map object the block-list entry stands for, or null.
CMapObject* TopMapObject(CObjectBase* entry);
// The player number of an object's player, -1 without one.
i32 PlayerNumberOf(CGeneric& object);
// What the target answers to the incoming-shot warning; bit 1 refuses it.
u8 WarnOfIncoming(CMapObject& target, i32 mode);
