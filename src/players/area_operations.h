// The walk over the objects of some players around a cell of one world, block by block, and
// the kill, clear and damage actions built on it.
//
// Bit p of a player mask stands for player number p; bit 15 also stands for the passives
// that can be hit, which have no player, and makes every block in range count as occupied.
// Callers check their arguments (mask below 0x10000, cell inside the world, layer 0 or 1,
// percentage 0..100). Each walk keeps its list on its own stack, so an action whose notices
// start another walk (a mission script answering a lost unit) is safe.
#pragma once

#include "core/object_ref_array.h"
#include "platform/types.h"

class CLevel;

// Called once per visited block with that block's qualifying objects, in block order and
// list order; the list is emptied after each call.
using AreaObjectAction = void (*)(CObjectRefArray& objects, i32 argument);

struct CArea {
  CLevel* world = nullptr;
  u32 playerMask = 0;
  i32 x = 0;
  i32 y = 0;
  i32 layer = 0;
  i32 radius = 0;
  // Only objects of the mask's players: bit 15 then means player 15 and nothing more.
  bool ownedOnly = false;
};

// A radius above kMaxAreaRadius reaches no further than it (the whole map from any cell of
// it), so any centre and radius are safe; a negative radius visits nothing. Answers the work
// done: the blocks visited and the objects listed.
inline constexpr i32 kMaxAreaRadius = 512;
u32 ForEachObjectInArea(const CArea& area, i32 argument, AreaObjectAction action);
u32 ForEachObjectInArea(CLevel* world, u32 playerMask, i32 x, i32 y, i32 layer, i32 radius,
                        i32 argument, AreaObjectAction action);

// The per-object actions; each treats the objects still active when it reaches them.
// Kill: hull and crew lose all their hit points. Ex: buildings keep theirs and only lose
// their crew. Clear: removed without effects, remains or loss report. Damage: percent of
// the hull's and the crew's hit points.
void KillObjectList(CObjectRefArray& objects, i32 argument);
void KillObjectListEx(CObjectRefArray& objects, i32 argument);
void ClearObjectList(CObjectRefArray& objects, i32 argument);
void ClearObjectListEx(CObjectRefArray& objects, i32 argument);
void DamageObjectList(CObjectRefArray& objects, i32 percent);

// The walks with their actions; each answers its walk's work.
u32 KillObjectsInArea(CLevel* world, u32 playerMask, i32 x, i32 y, i32 layer, i32 radius);
u32 KillObjectsInAreaEx(CLevel* world, u32 playerMask, i32 x, i32 y, i32 layer, i32 radius);
u32 ClearObjectsInArea(CLevel* world, u32 playerMask, i32 x, i32 y, i32 layer, i32 radius);
u32 ClearObjectsInAreaEx(CLevel* world, u32 playerMask, i32 x, i32 y, i32 layer, i32 radius);
u32 DamageObjectsInArea(CLevel* world, u32 playerMask, i32 x, i32 y, i32 layer, i32 radius,
                        i32 percent);

// Clears the mask's bits in the hidden-block map at the layer for the blocks within the
// radius (in blocks, rounded up) of the cell, never the two outermost block rows and columns
// of the world. kinds (bit 0 passives, 1 buildings, 2 units) also marks the objects of those
// kinds on that layer there as located by the mask's players. Layers outside 0..1 and
// negative radii do nothing.
void ShowAreaToPlayers(CLevel* world, u32 playerMask, i32 x, i32 y, i32 layer, i32 radius, i32 kinds);
// Sets the mask's bits for the blocks within the radius, up to the world's edge.
void HideAreaFromPlayers(CLevel* world, u32 playerMask, i32 x, i32 y, i32 layer, i32 radius);
