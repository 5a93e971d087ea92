// CTerrainCellArray: the terrain corner points that trench and ramp work move towards their
// targets, one CTerrainCell each, with its stream form (count, grow-by, 16 bytes an entry).
#pragma once

#include "core/grow_array.h"
#include "platform/types.h"

struct CTerrainCell {
  u8 x = 0;
  u8 y = 0;
  u8 profile = 0;
  i8 step = 0;
  i32 total = 0;
  i32 done = 0;
  i32 target = 0;

  void Clear() { *this = CTerrainCell{}; }
  bool Load(CStream& stream);
  bool Save(CStream& stream) const;
};

inline constexpr u32 kTerrainCellBytes = 16;

// Load frees the old block and appends each entry read; a count the bytes left cannot hold
// fails the stream (state 2) before anything is allocated.
using CTerrainCellArray = CGrowArray<CTerrainCell, CPlainTraits<CTerrainCell, kTerrainCellBytes>>;

// A step that does not fit the signed byte saturates; 0 becomes the sign of the total.
i8 TerrainStepOf(i64 total, i64 ticks);
