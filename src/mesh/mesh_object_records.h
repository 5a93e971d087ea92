// The records a mesh object's nodes are built from, laid out as the binary mesh form stores
// them.
#pragma once

#include "core/grow_array.h"
#include "platform/types.h"
#include "render/matrix.h"

class CTexture;

// 0xFFFF stands for "none" in the vertex links.
inline constexpr u16 kNoMeshVertex = 0xFFFF;

struct CMeshVec2 {
  float x = 0;
  float y = 0;
};
struct CMeshVec3 {
  float x = 0;
  float y = 0;
  float z = 0;
};

struct CMeshVertex {
  CMeshVec3 position;  // y already mirrored
  CMeshVec3 normal;
  CMeshVec3 tangent;
  CMeshVec3 binormal;
  CMeshVec3 thirdAxis;
  CMeshVec3 texcoord;  // u, 1 - the file's v, 0
  u16 sameNormal = kNoMeshVertex;  // first earlier vertex with the same normal index
  u16 firstOfPosition = 0;         // first vertex with the same position index
  u16 nextFirst = 0;               // chains the vertices that are first of their position
  u16 spare = 0;
};
static_assert(sizeof(CMeshVertex) == 80);

inline constexpr u16 kTriangleEmitted = 1;
inline constexpr u16 kTriangleFacesUp = 2;

// kTriangleEmitted on every built triangle, kTriangleFacesUp, the face flags' low bits besides.
struct CMeshTriangle {
  u16 corner[3] = {};
  u16 flags = 0;
};
static_assert(sizeof(CMeshTriangle) == 8);

inline constexpr i32 kMeshFaceDoubleSided = 0x8000;

struct CMeshFace {
  i32 position[3] = {};
  i32 texcoord[3] = {-1, -1, -1};  // -1 when the face line has none
  i32 normal[3] = {};
  i32 material = 0;
  i32 flags = 0;
};
static_assert(sizeof(CMeshFace) == 44);

// Corners, then two handles per edge, then one interior point per corner, which the text
// form does not give; a three-sided patch leaves the fourth of each group 0.
struct CPatchFace {
  i32 cornerCount = 0;
  i32 cornerPositions[4] = {};
  i32 cornerTexcoords[4] = {};
  i32 handlePositions[8] = {};
  i32 handleTexcoords[8] = {};
  i32 interiorPositions[4] = {};
  i32 interiorTexcoords[4] = {};
  i32 material = 0;
  i32 flags = 0;
};
static_assert(sizeof(CPatchFace) == 140);

using CMeshMatrix = CMatrix;

// Slots hold one reference each; shrinking or freeing the array releases what it drops.
struct CTextureRefTraits {
  static constexpr u32 kMinStreamBytes = 1;
  static void Construct(CTexture**) {}
  static void Destroy(CTexture** texture);
  static void Load(CStream& stream, CTexture*&) { MarkStreamFailed(stream); }
  static void Save(CStream&, CTexture* const&) {}
};

// Parse-time and node tables; their stream form belongs to the binary mesh, not to them.
template <class E>
using CMeshTable = CGrowArray<E, CUnsavedRecordTraits<E>>;

using CMeshVertexArray = CMeshTable<CMeshVertex>;
using CMeshTriangleArray = CMeshTable<CMeshTriangle>;
using CMeshFaceArray = CMeshTable<CMeshFace>;
using CMeshKeyArray = CMeshTable<CMeshVec3>;
using CMeshMatrixArray = CMeshTable<CMeshMatrix>;
using CMeshTexCoordArray = CMeshTable<CMeshVec2>;
using CPatchFaceArray = CMeshTable<CPatchFace>;
using CMeshWeightArray = CMeshTable<float>;
using CMeshIndexArray = CGrowArray<u32>;
using CTextureRefArray = CGrowArray<CTexture*, CTextureRefTraits>;
