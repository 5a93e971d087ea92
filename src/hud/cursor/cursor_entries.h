// The placement cursor's overlay entries: one per planned-building list, selected unit or
// build robot, each holding the marks (an order's footprint, work cells, bridge span, mine
// line or area, target object or point) that it writes into the cell map.
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "platform/types.h"

class CGeneric;
class COrder;

enum : u32 {
  kEntryPlanned = 0,
  kEntryUnit = 1,
  kEntryRobot = 2,
  kEntryBuilding = 3,
};
enum : u32 {
  kMarkFootprint = 0,
  kMarkWorkLine = 1,
  kMarkBridgeSpan = 2,
  kMarkMineLine = 3,
  kMarkMineArea = 4,
  kMarkOrderPoint = 5,
  kMarkTargetObject = 6,
  kMarkTargetPoint = 7,
  kMarkKindLast = 7,
};
enum : u32 { kStageFree = 0, kStageCurrent = 1, kStageQueued = 2 };

struct CCursorMark {
  u32 kind = 0;
  u32 stage = 0;
  CObjectRef<COrder> order;
  CObjectRef<CGeneric> ghost;
  i32 x = 0, y = 0, layer = 0;
  i32 facing = 0;
  i32 validity = 0;
  i32 markerA = 0;
  i32 markerB = 0;
  CMapPosArray cells;
  u32 ruleKind = 0;
  u8 ruleFlags = 0;
  CMapPos cornerA{}, cornerB{};
  CMapPos progressCell{};
  i32 progressIndex = -1;
  CMapPos point{};
  CObjectRef<CGeneric> target;

  // A loaded mark whose kind, stage, layer or cells cannot be real fails the stream.
  bool Load(CStream& stream);
  bool Save(CStream& stream) const;
};
using CCursorMarkArray = CGrowArray<CCursorMark*, COwnedPtrTraits<CCursorMark>>;

struct CCursorEntry {
  u32 kind = 0;
  u32 flags = 0;
  CObjectRef<CGeneric> object;
  i32 queueIndex = -1;
  i32 queueCount = -1;
  u32 repeat = 0;
  CCursorMarkArray marks;

  bool Load(CStream& stream);
  bool Save(CStream& stream) const;
};
using CCursorEntryArray = CGrowArray<CCursorEntry*, COwnedPtrTraits<CCursorEntry>>;
