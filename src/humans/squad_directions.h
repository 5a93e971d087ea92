// The squad's direction table: per direction index (direction byte >> 5), the edge of a cell
// that faces away from the direction, and the unit vectors to the left and right of it.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"

inline constexpr i16 kEntryOffsets[8][2] = {{0, 128},   {-128, 128}, {-128, 0}, {-128, -128},
                                            {0, -128},  {128, -128}, {128, 0},  {128, 128}};
inline constexpr i8 kLeftOf[8][2] = {{-1, 0}, {-1, 0}, {0, -1}, {0, -1},
                                     {1, 0},  {1, 0},  {0, 1},  {0, 1}};
inline constexpr i8 kRightOf[8][2] = {{1, 0},  {0, 1},  {0, 1}, {-1, 0},
                                      {-1, 0}, {0, -1}, {0, -1}, {1, 0}};
// The neighbour cell offsets by direction index.
inline constexpr i8 kNeighbourOffsets[8][2] = {{0, -1}, {1, -1}, {1, 0},  {1, 1},
                                               {0, 1},  {-1, 1}, {-1, 0}, {-1, -1}};

// The entry offset of a direction's row, z as given.
inline CMapPos EntryOffset(u8 direction, i32 z = 0) {
  const i16* e = kEntryOffsets[direction >> 5];
  return CMapPos{u16(e[0]), u16(e[1]), u16(z)};
}
