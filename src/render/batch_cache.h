// The batch cache's storage: the index lists sized from the device's primitive limit, made at
// every device creation and reset and freed with the device. Nothing queues into it yet, so
// the flushes and the per-frame clear find every batch empty.
#pragma once

#include "core/grow_array.h"
#include "platform/types.h"

class CTexture;

// The most vertices one batch holds: a multiple of 12 up to 32760.
extern u32 VertexLimit;
// Entry i is i.
extern CGrowArray<u16> batchIdentityIndices;
// Quad k: 4k, 4k + 1, 4k + 2, 4k + 2, 4k + 1, 4k + 3.
extern CGrowArray<u16> batchQuadIndices;

void InitBatchCache(i32 maxPrimitiveCount);
void ReleaseBatchCache();
void RenderFlushBatch(CTexture* texture, u32 kind, u32 mode);
void RenderFlushAllBatches();
void RenderClearBatchCache();
