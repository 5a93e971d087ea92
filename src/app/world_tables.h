// Adding and removing worlds and player slots in the session's tables, where worlds are
// placed, and the local interface, keeping the tables, currentWorld, worldsUnion and
// presentPlayersMask consistent.
#pragma once

#include "gamedata/worlds.h"
#include "platform/types.h"

class CGlobalPlayer;
class CLevel;
class CWideString;

// Worlds 1 to 3 are this size, below each other in column 0.
inline constexpr i32 kSideWorldWidth = 64;
inline constexpr i32 kSideWorldHeight = 80;

// 1 when the level went into slot index; 0 for an index outside 0..3 (scripts give it), a
// taken slot, or a rectangle outside the maps or off the 16-cell grid. Every player slot
// gets its player in the new world; a negative playerArgument binds them with flag 0.
i32 AddWorld(CLevel* level, i32 index, i32 playerArgument);
// Removes that world, or every world when level is null; 1 when a world was removed.
// currentWorld ends null when every world was asked to go, unchanged when another world
// went, and the last remaining world in slot order when the current one went. The slots of
// keptSlots' bits survive it (a world that takes its place gives them their next part).
i32 RemoveWorld(CLevel* level, i32 destroyFlag, u16 keptSlots = 0);
// What other objects hold of a world that is being removed; player slots other than the
// neutral one and those of keptSlots whose last world part went are destroyed.
void RemoveWorldLinks(CLevel* level, i32 flag, u16 keptSlots = 0);
// Where world index goes for a level of that size, given which side worlds exist (bit n:
// world n) and world 0's present origin; false when it cannot be placed.
bool PlaceWorld(i32 index, i32 width, i32 height, u32 sideWorldMask, i32* originX, i32* originY);

// Creates slot number and adds it to the worlds as AddPlayerToWorlds does; it gets no player
// part in a world loaded already. Null when the player's initialisation fails (the slot stays
// empty).
CGlobalPlayer* CreateGlobalPlayer(i32 number, i32 position, i32 race, u32 slotKind,
                                  u32 localFlag, u32 value, const CWideString& name);
// Registers the slot's colours, enters it into every loaded world and the mini-map, and sets
// its bit in presentPlayersMask for a human player (cleared otherwise).
void AddPlayerToWorlds(CGlobalPlayer* player);
// Destroys that slot, or every slot when player is null; 0 when player is not the one
// stored under its number.
i32 DestroyGlobalPlayer(CGlobalPlayer* player);
// 1, or 0 when there was no local interface.
i32 DestroyLocalInterface();
