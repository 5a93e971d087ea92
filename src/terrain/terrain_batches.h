// The terrain's four batch classes: render buffers of 88-, 44-, 40- and 32-byte vertices.
// The cell batches never share vertices; the chunk batches share those equal in position,
// colour and first texture pair; the effect quads those equal in every field.
#pragma once

#include "render/render_buffer.h"

// 88-byte cell vertices of the batch sets' kinds.
class CTerrainBatch : public CRenderBuffer88 {
 public:
  using CRenderBuffer88::CRenderBuffer88;
  // The index of the appended copy.
  u32 AddVertex(const Record& vertex) { return u32(vertices.Add(vertex)); }
  i32 FindVertex(const Record&) const { return -1; }
};

extern const CVertexKey kTerrainChunkKey;
extern const CVertexKey kTerrainQuadKey;

// 44-byte fixed-function vertices: position, normal, colour, two texture pairs.
class CTerrainChunkBatch : public CRenderBuffer44 {
 public:
  explicit CTerrainChunkBatch(u32 primitive = platform::gfx::kPrimitiveTriangleList) : CRenderBuffer44(primitive) {
    vertexKey = &kTerrainChunkKey;
  }
};

// 40-byte overlay vertices, appended without sharing.
using CTerrainOverlayBatch = CRenderBuffer40;

// 32-byte pre-transformed vertices: x, y, z, rhw, diffuse, specular, u, v.
class CTerrainQuadBatch : public CRenderBuffer32 {
 public:
  explicit CTerrainQuadBatch(u32 primitive = platform::gfx::kPrimitiveTriangleList) : CRenderBuffer32(primitive) {
    vertexKey = &kTerrainQuadKey;
  }
  i32 FindOrAddVertex(const Record& vertex) { return AddUniqueVertex(vertex); }
};
