// The batch builders' shared scratch of 40-byte records indexed by mesh vertex number, of
// which only the position is read. Storage survives between builds; main thread only.
#pragma once

#include "core/grow_array.h"
#include "platform/types.h"

struct CPositionScratchRecord {
  u8 unused[28] = {};
  float position[3] = {};
};
static_assert(sizeof(CPositionScratchRecord) == 40);

inline constexpr i32 kPositionScratchStartSize = 10000;

extern CGrowArray<CPositionScratchRecord, CUnsavedRecordTraits<CPositionScratchRecord>> PositionScratch;

// Gives an empty scratch its start size of zeroed records; a filled one stays as it is.
void PreparePositionScratch();
