/*
 * Collects screen-space primitives into batches that share a texture, kind and mode, then draws
 * each batch with one indexed call. A queue call finds or opens the batch, makes room, writes its
 * records and flushes once the batch reaches VertexLimit. Flushing draws, removes the key from
 * batchIndex and retires the entry, whose arrays the next key reuses. InitBatchCache has to run
 * first: with VertexLimit still 0, queued primitives are dropped.
 */
#include "render/batch_cache.h"

#include <algorithm>

#include "core/hash_map.h"
#include "render/float_to_int.h"
#include "render/render_device.h"
#include "render/render_driver.h"
#include "render/screen_triangles.h"
#include "render/texture_cache.h"

using namespace platform::gfx;

u32 VertexLimit = 0;
CGrowArray<u16> batchIdentityIndices;
CGrowArray<u16> batchQuadIndices;

namespace {

struct BatchKey {
  CTexture* texture = nullptr;
  u32 kind = 0;
  u32 mode = 0;
  bool operator==(const BatchKey&) const = default;
};

// The bucket is the texture's address over 16, as the allocator aligns objects so.
struct BatchKeyTraits {
  using Key = BatchKey;
  using LookupArg = BatchKey;
  static LookupArg AsLookup(const Key& key) { return key; }
  // Only the texture takes part in the hash, so batches of one texture with different kinds or
  // modes share a bucket and Equal tells them apart.
  static u32 Hash(LookupArg key) { return u32(reinterpret_cast<uintptr_t>(key.texture)); }
  static u32 BucketHash(u32 hash) { return hash >> 4; }
  static bool Equal(const Key& stored, LookupArg key) { return stored == key; }
};

constexpr u32 kBatchBuckets = 113;
// The f32 nearest 1/255.
constexpr float kPremultiply = 1.0f / 255.0f;

// Maps a key to a position in batchEntries. Positions stay valid because entries are retired in
// place and removed only by ReleaseBatchCache, which empties both.
CHashMap<BatchKeyTraits, u32> batchIndex;
CGrowArray<BatchCacheEntry*, CUnsavedRecordTraits<BatchCacheEntry*>> batchEntries;

void ForgetKey(const BatchKey& key) {
  batchIndex.RemoveKey(key);
  // The last node takes the buckets and the node blocks with it.
  if (batchIndex.GetCount() == 0) batchIndex.RemoveAll();
}

// Free again without drawing; the storage stays for the next key.
void Retire(BatchCacheEntry* entry) {
  entry->kind = kBatchFree;
  entry->mode = 0;
  if (entry->texture) entry->texture->Release();
  entry->texture = nullptr;
  entry->count = 0;
}

// Does not clamp: a value above 255 would carry into the neighbouring channel of the packed word,
// so callers pass 0 to 255.
u32 Channel(float value) { return u32(TruncateToInt(value)); }

struct BatchColours {
  u32 diffuse = 0;
  u32 second = 0;
};

// Additive mode leaves the top byte 0 and scales the second colour by alpha: red 200 at alpha 128
// gives 100.39, stored as 100. In other modes both words are the same ARGB value.
BatchColours ColoursFor(const CColor* c, u32 mode) {
  if (mode != kBatchAdditive) {
    const u32 argb =
        ((Channel(c->alpha) * 256u + Channel(c->red)) * 256u + Channel(c->green)) * 256u + Channel(c->blue);
    return {argb, argb};
  }
  const u32 diffuse = (Channel(c->red) * 256u + Channel(c->green)) * 256u + Channel(c->blue);
  const u32 second = (Channel(c->red * c->alpha * kPremultiply) * 256u + Channel(c->green * c->alpha * kPremultiply)) *
                         256u +
                     Channel(c->blue * c->alpha * kPremultiply);
  return {diffuse, second};
}

// Grows both arrays by a step when the next records would reach their end.
void MakeRoom(BatchCacheEntry* entry, u32 records) {
  const i32 size = entry->vertices.GetSize();
  // An exact fit also grows: 252 records plus a quad reach 256, so a size of 256 becomes 512. At
  // VertexLimit the size stays put, which is enough because callers have already checked that the
  // records fit below the limit.
  if (entry->count + records < u32(size)) return;
  const i32 grown = std::min(size + kBatchGrowStep, i32(VertexLimit));
  entry->vertices.SetSize(grown);
  entry->secondColours.SetSize(grown);
}

void PutRecord(BatchCacheEntry* entry, u32 at, const float* p, float u, float v, const BatchColours& colours,
               u32 specular) {
  ScreenVertex& record = entry->vertices[i32(at)];
  record = ScreenVertex{p[0], p[1], p[2], 1.0f, colours.diffuse, specular, u, v};
  entry->secondColours[i32(at)] = colours.second;
}

// One corner off screen rejects the whole primitive; nothing is clipped here.
bool AllOnScreen(const float* positions, int corners) {
  for (int i = 0; i < corners; ++i)
    if (ScreenPositionOffScreen(positions + 3 * i)) return false;
  return true;
}

void DrawBatch(BatchCacheEntry* entry) {
  if (entry->texture) {
    entry->texture->Bind(0, kFullTextureQuality, 0);
  } else {
    renderDevice->SetTexture(0, nullptr);
  }
  // A batch filled before a reset lowered the limit draws what the index lists cover.
  const u32 count = std::min(entry->count, VertexLimit);
  // Comes after the bind, which sets up blending of its own that mode 0 has to replace. The
  // premultiplied colours are copied into the vertices only now, since the draw reads nothing but
  // the vertex array.
  if (entry->mode == kBatchAdditive) {
    renderDevice->SetRenderState(kRsAlphaBlendEnable, 1);
    renderDevice->SetTextureStageState(0, kTssColorOp, kTopModulate);
    renderDevice->SetTextureStageState(0, kTssColorArg1, kTaTexture);
    renderDevice->SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
    renderDevice->SetTextureStageState(0, kTssAlphaOp, kTopModulate);
    for (u32 i = 0; i < count; ++i) entry->vertices[i32(i)].diffuse = entry->secondColours[i32(i)];
    renderDevice->SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
    renderDevice->SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
    renderDevice->SetRenderState(kRsSrcBlend, kBlendOne);
    renderDevice->SetRenderState(kRsDestBlend, kBlendOne);
  }
  // Depth writes are off just for this draw and are turned on again below, whatever their state
  // was before.
  RenderDriver.RenderSetDepthWrite(0);
  LastRenderResult = renderDevice->SetRenderState(kRsCullMode, kCullNone);
  SetTriangleState();
  SetCameraTransforms();
  LastRenderResult = renderDevice->SetVertexShader(kScreenVertexFormat);
  const bool triangles = entry->kind == kBatchTriangles;
  const u16* indices = triangles ? batchIdentityIndices.begin() : batchQuadIndices.begin();
  // A quad has 4 vertices and 2 triangles, hence count / 2: 8 vertices give 4 triangles from 12
  // indices.
  const u32 primitives = triangles ? count / 3 : count / 2;
  if (count > 0 && indices != nullptr) {
    LastRenderResult = renderDevice->DrawIndexedPrimitiveUP(kPrimitiveTriangleList, 0, count, primitives, indices,
                                                            kFormatIndex16, entry->vertices.begin(),
                                                            sizeof(ScreenVertex));
  }
  RenderDriver.RenderSetDepthWrite(1);
  if (entry->mode == kBatchAdditive) RenderDriver.RenderDisableBlend();
}

}  // namespace

void InitBatchCache(i32 maxPrimitiveCount) {
  // A multiple of 12 holds whole triangles and whole quads alike, so either kind fills a batch
  // exactly. A device maximum of 1000 gives 996, and 65535 is cut to 32768 and gives 32760, which
  // keeps every index within 16 bits.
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
  // Open batches stay findable across a reset: their primitives are dropped only when the
  // new limit leaves them no room.
  if (!batchIndex.HasBuckets()) batchIndex.SetBucketCount(kBatchBuckets);
}

// Draws nothing, so queued primitives are lost, and pointers obtained from GetBatchCacheEntry
// become invalid.
void ReleaseBatchCache() {
  for (BatchCacheEntry* entry : batchEntries) {
    if (entry->texture) entry->texture->Release();
    delete entry;
  }
  batchEntries.RemoveAll();
  batchIndex.RemoveAll();
  batchIdentityIndices.RemoveAll();
  batchQuadIndices.RemoveAll();
}

i32 BatchCacheEntryCount() { return batchEntries.GetSize(); }
BatchCacheEntry* BatchCacheEntryAt(i32 index) { return batchEntries[index]; }

// kind must not be kBatchFree, or the slot would count as free while its key is still in the map.
BatchCacheEntry* GetBatchCacheEntry(CTexture* texture, u32 kind, u32 mode) {
  const BatchKey key{texture, kind, mode};
  u32 index = 0;
  if (batchIndex.Lookup(key, index)) return batchEntries[i32(index)];
  i32 free = -1;
  for (i32 i = 0; i < batchEntries.GetSize() && free < 0; ++i)
    if (batchEntries[i]->kind == kBatchFree) free = i;
  if (free < 0) free = batchEntries.Add(new BatchCacheEntry);
  BatchCacheEntry* entry = batchEntries[free];
  entry->kind = kind;
  entry->mode = mode;
  // The new reference is taken before the old one is dropped, so a texture that is both cannot be
  // destroyed in between.
  if (texture) texture->AddRef();
  if (entry->texture) entry->texture->Release();
  entry->texture = texture;
  // ForgetKey gives up the buckets along with the last open batch, so the first batch opened after
  // that has to set them again.
  if (!batchIndex.HasBuckets()) batchIndex.SetBucketCount(kBatchBuckets);
  batchIndex.SetAt(key, u32(free));
  return entry;
}

void RenderQueueTriangle(const float positions[9], const CColor* colour, const float uv[6], float fog,
                         CTexture* texture, u32 mode) {
  ++TrianglesSubmitted;
  if (!AllOnScreen(positions, 3)) return;
  ++TrianglesDrawn;
  BatchCacheEntry* entry = GetBatchCacheEntry(texture, kBatchTriangles, mode);
  // The first test keeps the unsigned subtraction from wrapping. The second drops the triangle
  // when a batch kept across a reset is already too full for a lowered limit.
  if (VertexLimit < 3 || entry->count > VertexLimit - 3) return;
  MakeRoom(entry, 3);
  const BatchColours colours = ColoursFor(colour, mode);
  // Fog travels in the top byte of the specular colour, so 255 becomes 0xFF000000.
  const u32 specular = Channel(fog) << 24;
  // Vertices 1 and 2 trade places, which reverses the winding; each keeps its own texture
  // coordinates.
  static constexpr u32 kRecordOf[3] = {0, 2, 1};
  for (u32 n = 0; n < 3; ++n)
    PutRecord(entry, entry->count + kRecordOf[n], positions + 3 * n, uv[2 * n], uv[2 * n + 1], colours, specular);
  entry->count += 3;
  if (entry->count >= VertexLimit) RenderFlushBatch(texture, kBatchTriangles, mode);
}

void RenderQueueQuad(const float positions[12], const CColor* colourA, const CColor* colourB, const float uv[4],
                     float fog, CTexture* texture, u32 mode) {
  TrianglesSubmitted += 2;
  if (!AllOnScreen(positions, 4)) return;
  TrianglesDrawn += 2;
  BatchCacheEntry* entry = GetBatchCacheEntry(texture, kBatchQuads, mode);
  if (VertexLimit < 4 || entry->count > VertexLimit - 4) return;
  MakeRoom(entry, 4);
  const BatchColours a = ColoursFor(colourA, mode);
  const BatchColours b = ColoursFor(colourB, mode);
  const u32 specular = Channel(fog) << 24;
  const u32 at = entry->count;
  // The caller's corners go in as 0, 2, 1, 3, the order batchQuadIndices expects. Corners 0 and 2
  // share tv1 and colour A, corners 1 and 3 share tv0 and colour B.
  PutRecord(entry, at, positions, uv[0], uv[3], a, specular);
  PutRecord(entry, at + 1, positions + 6, uv[2], uv[3], a, specular);
  PutRecord(entry, at + 2, positions + 3, uv[0], uv[1], b, specular);
  PutRecord(entry, at + 3, positions + 9, uv[2], uv[1], b, specular);
  entry->count += 4;
  if (entry->count >= VertexLimit) RenderFlushBatch(texture, kBatchQuads, mode);
}

// Without a device the batch is discarded undrawn. Retiring drops the batch's texture reference,
// so a caller without one of its own must not use the texture afterwards.
void RenderFlushBatch(CTexture* texture, u32 kind, u32 mode) {
  const BatchKey key{texture, kind, mode};
  u32 index = 0;
  if (!batchIndex.Lookup(key, index)) return;
  BatchCacheEntry* entry = batchEntries[i32(index)];
  if (entry->count > 0 && renderDevice != nullptr) DrawBatch(entry);
  ForgetKey(key);
  Retire(entry);
}

void RenderFlushAllBatches() {
  // Flushing retires entries without removing them, so the positions hold still during the loop.
  for (i32 i = 0; i < batchEntries.GetSize(); ++i) {
    BatchCacheEntry* entry = batchEntries[i];
    if (entry->kind != kBatchFree) RenderFlushBatch(entry->texture, entry->kind, entry->mode);
  }
}

void RenderClearBatchCache() {
  i32 total = 0;
  for (BatchCacheEntry* entry : batchEntries) {
    if (entry->kind != kBatchFree) {
      // The key has to be built before Retire clears the fields it comes from.
      ForgetKey({entry->texture, entry->kind, entry->mode});
      Retire(entry);
    }
    total += entry->vertices.GetSize();
  }
  // Every batch is retired by now, so freeing storage loses no primitives; MakeRoom grows it again
  // from zero.
  for (i32 i = batchEntries.GetSize() - 1; i >= 0 && total > kBatchTrimTotal; --i) {
    BatchCacheEntry* entry = batchEntries[i];
    const i32 size = entry->vertices.GetSize();
    if (size > kBatchGrowStep) {
      entry->vertices.RemoveAll();
      entry->secondColours.RemoveAll();
    }
    total -= size;
  }
}
