// The objects a blast reaches, with where and from which direction the wave meets them,
// kept sorted farthest first so that the growing wave takes them from the end.
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "objects/map_object.h"

struct CHitEntry {
  CObjectRef<CMapObject> object;
  i32 distance = 0;
  i32 part = 0;
  CMapPos position;
  CByte3 direction;
};

class CHitList : public CGrowArray<CHitEntry, CUnsavedRecordTraits<CHitEntry>> {
 public:
  // Farthest first. A fixed quicksort with the middle element as pivot, so that every peer
  // orders equal distances alike.
  void SortByDistance();
  // Count, grow-by, then per entry: object reference, distance, part, position, direction.
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  // Drops the entries whose object's player lives in world.
  void ReleaseObjectsOfWorld(const class CLevel* world);
};

// The world of an object's player, null without one.
const CLevel* WorldOfPlayer(CGeneric& object);
