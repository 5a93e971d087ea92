#include "render/batch_cache.h"

#include <algorithm>

u32 VertexLimit = 0;
CGrowArray<u16> batchIdentityIndices;
CGrowArray<u16> batchQuadIndices;

void InitBatchCache(i32 maxPrimitiveCount) {
  VertexLimit = u32(std::max(0, std::min(maxPrimitiveCount, 32768)) / 12 * 12);
  batchIdentityIndices.SetSize(i32(VertexLimit), -1, true);
  for (u32 i = 0; i < VertexLimit; ++i) batchIdentityIndices[i32(i)] = u16(i);
  const u32 quads = VertexLimit / 4;
  batchQuadIndices.SetSize(i32(quads * 6), -1, true);
  for (u32 quad = 0; quad < quads; ++quad) {
    const u16 base = u16(quad * 4);
    const u16 corners[6] = {base, u16(base + 1), u16(base + 2), u16(base + 2), u16(base + 1), u16(base + 3)};
    for (u32 k = 0; k < 6; ++k) batchQuadIndices[i32(quad * 6 + k)] = corners[k];
  }
}

void ReleaseBatchCache() {
  batchIdentityIndices.RemoveAll();
  batchQuadIndices.RemoveAll();
}

void RenderFlushBatch(CTexture*, u32, u32) {}
void RenderFlushAllBatches() {}
void RenderClearBatchCache() {}
