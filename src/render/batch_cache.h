// The batch cache: screen-space triangles and quads queued by (texture, kind, mode) and drawn
// one indexed call per batch when a batch fills or is flushed. Batches live in an array that
// only grows; a hash map keyed by the texture's address finds the open one. Their vertex
// storage stays from frame to frame and is trimmed when all of it grows large. The frame
// empties the cache after every RenderEndFrame, so a caller that queues flushes first.
// Main thread only, inside a frame.
#pragma once

#include "core/grow_array.h"
#include "platform/types.h"
#include "render/color_values.h"
#include "render/screen_vertex.h"

class CTexture;

inline constexpr u32 kBatchFree = 0;
inline constexpr u32 kBatchTriangles = 1;
inline constexpr u32 kBatchQuads = 2;
// Mode 0 draws additively with colours premultiplied by their alpha; any other mode keeps
// the blending that binding the texture set up.
inline constexpr u32 kBatchAdditive = 0;
// Vertex storage grows by this many records; larger arrays are what the clear trims.
inline constexpr i32 kBatchGrowStep = 256;
// Above this many vertex records in all, the clear frees the newest large arrays.
inline constexpr i32 kBatchTrimTotal = 50000;

struct BatchCacheEntry {
  u32 kind = kBatchFree;
  u32 mode = 0;
  CTexture* texture = nullptr;  // one reference, or null
  u32 count = 0;
  CGrowArray<ScreenVertex, CUnsavedRecordTraits<ScreenVertex>> vertices;
  // The diffuse each record draws with (premultiplied in mode 0).
  CGrowArray<u32> secondColours;
};

// The most vertices one batch holds: a multiple of 12 up to 32760.
extern u32 VertexLimit;
// Entry i is i.
extern CGrowArray<u16> batchIdentityIndices;
// Quad k: 4k, 4k + 1, 4k + 2, 4k + 2, 4k + 1, 4k + 3.
extern CGrowArray<u16> batchQuadIndices;

// At device creation and after every reset.
void InitBatchCache(i32 maxPrimitiveCount);
// Everything goes, every texture reference with it.
void ReleaseBatchCache();
// The open batch of that key, else a free (or new) entry opened for it; never null.
BatchCacheEntry* GetBatchCacheEntry(CTexture* texture, u32 kind, u32 mode);
// The batch array in its order, for the statistics and tests.
i32 BatchCacheEntryCount();
BatchCacheEntry* BatchCacheEntryAt(i32 index);

// Positions and texture coordinates of vertex 0, 1, 2 in order.
void RenderQueueTriangle(const float positions[9], const CColor* colour, const float uv[6], float fog,
                         CTexture* texture, u32 mode);
// Four corners; uv is (tu0, tv0, tu1, tv1). Colour A lies along the tv1 edge, B along tv0.
void RenderQueueQuad(const float positions[12], const CColor* colourA, const CColor* colourB, const float uv[4],
                     float fog, CTexture* texture, u32 mode);
void RenderFlushBatch(CTexture* texture, u32 kind, u32 mode);
// Every open batch in array order.
void RenderFlushAllBatches();
// Discards every undrawn batch and trims the storage.
void RenderClearBatchCache();
