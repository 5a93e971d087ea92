// Filling, uploading, drawing and emptying the terrain's batch sets.
#include "terrain/terrain_batch_sets.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/streaming_copy.h"
#include "render/render_device.h"
#include "terrain/surface_textures.h"
#include "terrain/terrain_console.h"

using namespace platform::gfx;

// Collects terrain triangles into batches by texture, so that one draw call covers many cells. For
// the cell set the order is Init, then per frame AddCellQuad or AppendCellQuad, UploadAll, and
// DrawAll with reset, which hands the batches back for refilling. The triangle set does the same
// sorting by texture and key but leaves drawing to its users through its accessors. In both sets
// inUse bounds the loops, so batches beyond it may exist and are skipped.
CTerrainBatchSet TerrainBatchSet;
CTerrainTriangleSet TerrainTriangleSet;
CEffectQuadSet EffectQuadSet;
u32 TerrainTrianglesDrawn = 0;

namespace {

// Each triangle of the builders' vertex order reversed.
constexpr u32 kWaterOrder[6] = {2, 1, 0, 3, 1, 2};
constexpr u32 kCellOrder[6] = {2, 1, 0, 5, 4, 3};

template <class Batch>
void FillWithNewBatches(CRefPtrArray<Batch>& batches, u32 count) {
  batches.SetSize(i32(count));
  for (CRefPtr<Batch>& batch : batches) batch.Attach(new Batch(kPrimitiveTriangleList));
}

// The entry at index, made when the list is shorter or the entry empty.
template <class Batch>
Batch* BatchAt(CRefPtrArray<Batch>& batches, u32 index) {
  // Lets a list grow past the count given to Init when a frame needs more batches.
  if (batches.GetSize() <= i32(index)) batches.SetSize(i32(index) + 1);
  CRefPtr<Batch>& entry = batches[i32(index)];
  if (!entry) entry.Attach(new Batch(kPrimitiveTriangleList));
  return entry.Get();
}

}  // namespace

i32 CTerrainBatchSet::Init(u32 count, u32 cap) {
  cellCap = cap;
  for (u32 kind = 0; kind < kTerrainKindCount; ++kind) {
    FillWithNewBatches(batches[kind], count);
    textureIndices[kind].SetSize(i32(count));
    inUse[kind] = 0;
    // Cleared together with inUse: an entry left over would send the next cell of its texture into
    // a batch that no longer counts as in use.
    std::fill(std::begin(openBatch[kind]), std::end(openBatch[kind]), 0u);
  }
  return 1;
}

void CTerrainBatchSet::AddCellQuad(const CTerrainBatch::Record* vertices, u32 textureIndex, u32 kind) {
  if (vertices == nullptr) return;
  CTerrainBatch::Record* records = AppendCellQuad(textureIndex, kind);
  if (records == nullptr) return;
  // Fixed sizes, so that the copies unroll; a frame's cells are read again only by the upload.
  if (kind == kWaterKind)
    platform::StreamCopy(records, vertices, 4 * sizeof(CTerrainBatch::Record));
  else
    platform::StreamCopy(records, vertices, 6 * sizeof(CTerrainBatch::Record));
}

CTerrainBatch::Record* CTerrainBatchSet::AppendCellQuad(u32 textureIndex, u32 kind) {
  if (kind >= kTerrainKindCount || textureIndex >= kTerrainTextureIndices) return nullptr;
  u32& open = openBatch[kind][textureIndex];
  // With two batches of the kind in use and none open for this texture, inUse and open both become
  // 3 and the cell goes to index 2.
  if (open == 0) {
    open = ++inUse[kind];
    textureIndices[kind].SetSize(i32(inUse[kind]));
  }
  const u32 chosen = open - 1;
  CTerrainBatch* batch = BatchAt(batches[kind], chosen);
  const bool water = kind == kWaterKind;
  const u32 first = u32(batch->vertices.GetSize());
  CTerrainBatch::Record* records = batch->vertices.AppendUnwritten(water ? 4 : 6);
  u16* indices = batch->indices.AppendUnwritten(6);
  const u32* order = water ? kWaterOrder : kCellOrder;
  // Indices are 16 bits wide, so cellCap times 6 vertices must stay within 65536. With first = 6 a
  // six-vertex cell gets 8, 7, 6, 11, 10, 9; with first = 4 a water cell gets 6, 5, 4, 7, 5, 6.
  for (u32 i = 0; i < 6; ++i) indices[i] = u16(first + order[i]);
  textureIndices[kind][i32(chosen)] = textureIndex;
  // Six indices make a cell, so a cap of 1000 closes the batch at 6000 indices. As open refers to
  // the table entry, zeroing it makes the texture's next cell start another batch.
  if (u32(batch->indices.GetSize()) / 6 >= cellCap) open = 0;
  return records;
}

void CTerrainBatchSet::UploadAll() {
  // The streamed vertex copies must be complete before Upload reads the arrays.
  platform::FinishStreamedCopies();
  for (u32 kind = 0; kind < kTerrainKindCount; ++kind) {
    for (u32 i = 0; i < inUse[kind]; ++i) {
      CTerrainBatch* batch = Batch(kind, i);
      if (batch != nullptr) batch->Upload(kUsageWriteOnly, kPoolManaged, kUsageWriteOnly, kPoolManaged, 0, 0);
    }
  }
}

void CTerrainBatchSet::DrawAll(u32 reset) {
  platform::FinishStreamedCopies();
  if (renderDevice != nullptr) renderDevice->SetRenderState(kRsCullMode, kCullNone);
  for (u32 kind = 0; kind < kTerrainKindCount; ++kind) {
    // Draws from the device buffers, so UploadAll must have run since the last cell was added.
    // Without a device the loop ends at once, but the reset below still empties the kind.
    for (u32 i = 0; i < inUse[kind] && renderDevice != nullptr; ++i) {
      CTerrainBatch* batch = Batch(kind, i);
      if (batch == nullptr || !batch->CanDraw()) continue;
      batch->Bind(0);
      batch->BindIndices(0);
      if (TerrainTextures != 0 && SurfaceTextures.tiles) SurfaceTextures.tiles->Bind(TextureIndex(kind, i), 0x1000, 0);
      const u32 triangles = u32(batch->indices.GetSize()) / 3;
      batch->lastResult = renderDevice->DrawIndexedPrimitive(kPrimitiveTriangleList, 0, u32(batch->vertices.GetSize()), 0,
                                                             triangles);
      TerrainTrianglesDrawn += triangles;
    }
    if (reset != 0) ResetKind(kind);
  }
}

void CTerrainBatchSet::ResetKind(u32 kind) {
  if (kind >= kTerrainKindCount) return;
  for (u32 i = 0; i < inUse[kind]; ++i) {
    if (CTerrainBatch* batch = Batch(kind, i)) batch->ClearGeometry();
  }
  // Only the textures of the kind's in-use batches can be open.
  for (u32 i = 0; i < inUse[kind]; ++i) openBatch[kind][u32(textureIndices[kind][i32(i)]) % kTerrainTextureIndices] = 0;
  // Comes after both loops, which need the old count and the texture list to find what to clear.
  inUse[kind] = 0;
  textureIndices[kind].SetSize(0);
}

i32 CTerrainTriangleSet::Init(u32 count, u32 cap) {
  triangleCap = cap;
  FillWithNewBatches(batches, count);
  textures.SetSize(0);
  keys.SetSize(0);
  inUse = 0;
  return 1;
}

void CTerrainTriangleSet::AddTriangle(const CTerrainOverlayBatch::Record* vertices, CTexture* texture, u32 key) {
  if (vertices == nullptr) return;
  // The value inUse stands for no match; the scan replaces it when a batch with the same texture
  // and key still has room.
  u32 chosen = inUse;
  for (u32 i = 0; i < inUse; ++i) {
    const CTerrainOverlayBatch* batch = Batch(i);
    if (Texture(i) == texture && Key(i) == key && batch != nullptr && u32(batch->indices.GetSize()) / 3 < triangleCap) {
      chosen = i;
      break;
    }
  }
  if (chosen == inUse) {
    ++inUse;
    keys.SetSize(i32(inUse));
    textures.SetSize(i32(inUse));
  }
  CTerrainOverlayBatch* batch = BatchAt(batches, chosen);
  for (u32 i = 0; i < 3; ++i) batch->indices.Add(u16(batch->vertices.Add(vertices[i])));
  keys[i32(chosen)] = key;
  textures[i32(chosen)].Reset(texture);
}

void CTerrainTriangleSet::Reset() {
  for (u32 i = 0; i < inUse; ++i) {
    if (CTerrainOverlayBatch* batch = Batch(i)) batch->ClearGeometry();
  }
  textures.SetSize(0);
  keys.SetSize(0);
  inUse = 0;
}
