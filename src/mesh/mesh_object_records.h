// The records a mesh object's nodes are built from, laid out as the binary mesh form stores
// them.
#pragma once

#include "core/grow_array.h"
#include "platform/types.h"

class CTexture;

inline constexpr u16 kNoMeshVertex = 0xFFFF;

struct CMeshVertex {
  float position[3] = {};  // y already mirrored
  float normal[3] = {};
  float tangent[3] = {};
  float binormal[3] = {};
  float thirdAxis[3] = {};
  float texCoords[3] = {};  // u, v (1 - the file's v), w
  u16 sameNormal = 0;  // first earlier vertex with the same normal index, or kNoMeshVertex
  u16 samePosition = 0;            // first vertex with the same position index
  u16 nextFirstOfPosition = 0;     // chains the vertices that are first of their position
  u16 spare = 0;
};
static_assert(sizeof(CMeshVertex) == 80);

// Bit 0 on every built triangle, bit 1 facing upwards, the face flags' low bits besides.
struct CMeshTriangle {
  u16 corners[3] = {};
  u16 flags = 0;
};
static_assert(sizeof(CMeshTriangle) == 8);

inline constexpr i32 kMeshFaceDoubleSided = 0x8000;

struct CMeshFace {
  i32 positions[3] = {};
  i32 texCoords[3] = {};  // -1 when the face line has none
  i32 normals[3] = {};
  i32 material = 0;
  i32 flags = 0;
};
static_assert(sizeof(CMeshFace) == 44);

struct CMeshKey {
  float value[3] = {};
};

struct CMeshMatrix {
  float m[4][4] = {};
};

struct CMeshTexCoord {
  float value[2] = {};
};

// Slots hold one reference each; shrinking or freeing the array releases what it drops.
struct CTextureRefTraits {
  static constexpr u32 kMinStreamBytes = 1;
  static void Construct(CTexture**) {}
  static void Destroy(CTexture** texture);
  static void Load(CStream& stream, CTexture*&) { MarkStreamFailed(stream); }
  static void Save(CStream&, CTexture* const&) {}
};

using CMeshVertexArray = CGrowArray<CMeshVertex, CUnsavedRecordTraits<CMeshVertex>>;
using CMeshTriangleArray = CGrowArray<CMeshTriangle, CUnsavedRecordTraits<CMeshTriangle>>;
using CMeshFaceArray = CGrowArray<CMeshFace, CUnsavedRecordTraits<CMeshFace>>;
using CMeshKeyArray = CGrowArray<CMeshKey, CUnsavedRecordTraits<CMeshKey>>;
using CMeshMatrixArray = CGrowArray<CMeshMatrix, CUnsavedRecordTraits<CMeshMatrix>>;
using CMeshTexCoordArray = CGrowArray<CMeshTexCoord, CUnsavedRecordTraits<CMeshTexCoord>>;
using CMeshWeightArray = CGrowArray<float, CUnsavedRecordTraits<float>>;
using CMeshIndexArray = CGrowArray<u32>;
using CTextureRefArray = CGrowArray<CTexture*, CTextureRefTraits>;
