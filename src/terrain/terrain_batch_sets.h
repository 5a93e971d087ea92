// The sets the terrain collects its triangles in: per kind (or per set) a list of batches,
// one texture each, filled by the builders, drawn, then emptied for the next frame with the
// batch objects and their device buffers kept.
//
// Invariants: the in-use batches of a kind are the first ones of its list; for each texture
// at most one in-use batch of a kind still has room; batches are never removed.
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/ref_ptr_array.h"
#include "render/texture_cache.h"
#include "terrain/terrain_batches.h"

// Cell attributes carry 9 bits of texture index.
inline constexpr u32 kTerrainTextureIndices = 512;

enum TerrainBatchKind : u32 {
  kTerrainKind = 0, kUnderwaterKind = 1, kWaterKind = 2, kBlendedKind = 3, kResourceKind = 4, kTerrainKindCount = 5,
};

class CTerrainBatchSet : public CRefCounted {
 public:
  // Every kind gets count new empty batches, none in use; a batch holds at most cellCap cells.
  i32 Init(u32 count, u32 cellCap);
  // One cell of 4 vertices (the Water kind) or 6 (the others) into the first batch of the
  // texture with room, else into the next batch of the kind; a texture index of 512 or more
  // adds nothing. The copy goes around the cache: other threads see it after the next
  // UploadAll or DrawAll (or platform::FinishStreamedCopies).
  void AddCellQuad(const CTerrainBatch::Record* vertices, u32 textureIndex, u32 kind);
  // AddCellQuad without the copy: the cell's 4 or 6 records in the chosen batch, unwritten, for
  // the caller to fill before the next call; null where AddCellQuad would add nothing.
  CTerrainBatch::Record* AppendCellQuad(u32 textureIndex, u32 kind);
  // Creates or grows the device buffers of the in-use batches and copies their arrays in.
  void UploadAll();
  // Draws every in-use batch of every kind with the level's tile texture at its index; reset
  // empties each kind after it is drawn.
  void DrawAll(u32 reset);
  // The kind's batches keep their storage and buffers; none is in use afterwards.
  void ResetKind(u32 kind);

  u32 InUse(u32 kind) const { return inUse[kind]; }
  CTerrainBatch* Batch(u32 kind, u32 index) const { return batches[kind][i32(index)].Get(); }
  u32 TextureIndex(u32 kind, u32 index) const { return textureIndices[kind][i32(index)]; }
  u32 BatchCount(u32 kind) const { return u32(batches[kind].GetSize()); }

 private:
  u32 cellCap = 1000;
  u32 inUse[kTerrainKindCount] = {};
  CRefPtrArray<CTerrainBatch> batches[kTerrainKindCount];
  CIntArray textureIndices[kTerrainKindCount];
  // Per kind and texture: 1 + the in-use batch of that texture that still has room, 0 for
  // none, so that adding a cell does not scan the kind's batches.
  u32 openBatch[kTerrainKindCount][kTerrainTextureIndices] = {};
};

class CTerrainTriangleSet {
 public:
  i32 Init(u32 count, u32 triangleCap);
  // Three consecutive 40-byte vertices into the first batch of the texture and key with room.
  void AddTriangle(const CTerrainOverlayBatch::Record* vertices, CTexture* texture, u32 key);
  void Reset();

  u32 InUse() const { return inUse; }
  u32 BatchCount() const { return u32(batches.GetSize()); }
  CTerrainOverlayBatch* Batch(u32 index) const { return batches[i32(index)].Get(); }
  CTexture* Texture(u32 index) const { return textures[i32(index)].Get(); }
  u32 Key(u32 index) const { return keys[i32(index)]; }

 private:
  u32 triangleCap = 1000;
  u32 inUse = 0;
  CRefPtrArray<CTerrainOverlayBatch> batches;
  CRefPtrArray<CTexture> textures;
  CIntArray keys;
};

// The effect quads' batches; the effect quad pass fills, draws and empties them.
struct CEffectQuadSet {
  u32 cap = 20;
  u32 inUse = 0;
  CRefPtrArray<CTerrainQuadBatch> batches;
  CIntArray keys;
  CRefPtrArray<CTexture> textures;
};

extern CTerrainBatchSet TerrainBatchSet;
extern CTerrainTriangleSet TerrainTriangleSet;
extern CEffectQuadSet EffectQuadSet;
extern u32 TerrainTrianglesDrawn;  // added to by DrawAll; the frame resets it
