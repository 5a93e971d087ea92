// The terrain's render path for devices without vertex shaders: the whole level built once
// per level start into chunks of 8 x 8 cells, each with its own vertex and index buffers, drawn
// through the device's own lighting with the tile texture on stage 0 and the world-space shade
// texture added on stage 1; only the vertex colours change from frame to frame.
//
// Invariants: after InitFixedPath the chunk list holds kChunkCount chunks, indexed by absolute
// chunk position; a chunk's cell records index its main batch's vertices; after BuildBuffers
// the main batch's indices are grouped by tile, ascending, each triangle wound the other way.
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/ref_ptr_array.h"
#include "platform/types.h"
#include "terrain/terrain_batches.h"
#include "terrain/tile_orientation.h"

inline constexpr u32 kChunksAcross = 32;
inline constexpr u32 kChunkCount = kChunksAcross * kChunksAcross;
inline constexpr u32 kChunkVisible = 2;            // the visibility word's drawn value
inline constexpr u32 kFixedPathVertexFormat = 0x252;  // XYZ | NORMAL | DIFFUSE | TEX2

// The 44-byte vertex of a chunk batch.
struct CChunkVertex {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  float nx = 0.0f, ny = 0.0f, nz = 0.0f;
  u32 colour = 0xFFFFFFFF;
  float u = 0.0f, v = 0.0f;
  float u2 = 0.0f, v2 = 0.0f;  // stage 1 generates its own coordinates
};
static_assert(sizeof(CChunkVertex) == 44);

// One cell of a chunk: two triangles of three corners in the main batch, and its tile.
struct CellRecord {
  u32 corners[6] = {};
  u32 tile = 0;
};
using CCellRecordArray = CGrowArray<CellRecord, CUnsavedRecordTraits<CellRecord>>;
using CTileGroupArray = CGrowArray<u32, CUnsavedRecordTraits<u32>>;

class CTerrainChunk : public CRefCounted {
 public:
  CTerrainChunk();
  // Groups the records by tile, writes the index lists and makes and fills the buffers.
  void BuildBuffers();

  CRefPtr<CTerrainChunkBatch> mainBatch;
  CRefPtr<CTerrainChunkBatch> secondBatch;
  CRefPtr<CTerrainChunkBatch> thirdBatch;
  CCellRecordArray cellRecords;
  CCellRecordArray secondCellRecords;
  CTileGroupArray tileGroups;       // distinct tiles, ascending
  CTileGroupArray groupCellCounts;  // cells of each tile group
  CTileGroupArray secondTileGroups;
  CTileGroupArray secondGroupCellCounts;
};

struct CFixedPathChunks {
  CRefPtrArray<CTerrainChunk> chunks;
  CTileGroupArray visibility;  // per chunk; kChunkVisible set: drawn this frame
};
extern CFixedPathChunks FixedPathChunks;

// Chunk index of cell (x, y), absolute coordinates on the map.
inline u32 ChunkIndexOf(i32 x, i32 y) {
  const u32 width = ChunkWidth != 0 ? ChunkWidth : 8, height = ChunkHeight != 0 ? ChunkHeight : 8;
  return (u32(y) / height) * kChunksAcross + u32(x) / width;
}
