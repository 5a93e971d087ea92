// The object-id table of multiplayer games: network-wide ids for map objects, each
// registered object held by one reference until it leaves the table.
#pragma once

#include "platform/types.h"

class CMapObject;

inline constexpr u32 kNoObjectId = 0xFFFFFFFF;

// The registered object with that id, or null; the caller gets no reference.
CMapObject* FindObjectById(u32 id);
// Releases every registered object and frees the buckets and node blocks.
void ClearObjectIdTable();
void ResetObjectIdCounter();
// Only before the first registration; the count stays when the table is freed.
void SetObjectIdTableBucketCount(u32 count);
u32 ObjectIdTableSize();
u32 ObjectIdTableNodeBlocks();
u32 ObjectIdTableBucketCount();

// The table side of CMapObject::Register and CMapObject::Unregister.
u32 TakeNextObjectId();
void InsertObjectId(u32 id, CMapObject* object);
void RemoveObjectId(u32 id, const CMapObject* object);
