// The record types of the parameter database: their class ids or group kinds, sizes and the
// names inside them that resolve to record ids.
#pragma once

#include "gamedata/class_ids.h"
#include "platform/types.h"

inline constexpr u32 kGroupKindNamedData = 8;
inline constexpr u32 kGroupKindSpecialUpdates = 9;
inline constexpr u32 kGroupKindRaces = 10;


// Registers every record type's descriptors once, in the table's order; later calls do
// nothing. Called at start-up before the first parameter load.
void RegisterRecordTypes();
bool AreRecordTypesRegistered();
