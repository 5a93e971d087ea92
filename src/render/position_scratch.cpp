/*
 * Defines the builders' shared scratch array and sizes it while it is empty.
 */
#include "render/position_scratch.h"

CGrowArray<CPositionScratchRecord, CUnsavedRecordTraits<CPositionScratchRecord>> PositionScratch;

void PreparePositionScratch() {
  if (PositionScratch.IsEmpty()) PositionScratch.SetSize(kPositionScratchStartSize);
}
