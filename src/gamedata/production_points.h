// Production-point objects of a level: their placement from the race table's record and
// the search for the one standing on a cell.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"

inline constexpr u32 kClassProductionPoint = 0x4020201;

// What placing and finding need of objects, players and the race table; null hooks make
// placing create nothing and finding find nothing.
struct CProductionPointServices {
  i32 (*productionPointRecord)() = nullptr;  // of the first race; -1 none
  // Creates an object of the record without player, initialised, placed on the cell with
  // direction 0; answers the creation reference or null.
  CObjectBase* (*createAtCell)(i32 record, i32 x, i32 y, i32 layer) = nullptr;
  CObjectBase* (*topObject)(CObjectBase* object) = nullptr;
  // The passive flag of the mode (0: 0x200, 1: 0x40), the layer and the footprint over (x, y).
  bool (*standsOn)(CObjectBase* top, i32 x, i32 y, i32 layer, i32 mode) = nullptr;
  void (*removeObject)(CObjectBase* object) = nullptr;
};
extern CProductionPointServices productionPointServices;

i32 FindProductionPointObject(i32 x, i32 y, i32 layer, CObjectRef<>& out, i32 mode);
