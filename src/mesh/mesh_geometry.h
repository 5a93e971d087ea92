// The per-object tables of a mesh text (positions, texture coordinates, normals, faces, patch
// faces) and the readers of their blocks and of the weight lists.
#pragma once

#include "core/grow_array.h"
#include "platform/types.h"

class CMeshTextReader;
struct CMeshNode;

// Parse-time and node tables; their stream forms belong to the binary mesh, not to them.
template <class E>
struct CMeshRecordTraits {
  static constexpr u32 kMinStreamBytes = sizeof(E);
  static void Construct(E*) {}  // zeroed storage is the fresh state
  static void Destroy(E*) {}
  static void Load(CStream& stream, E&) { MarkStreamFailed(stream); }
  static void Save(CStream&, const E&) {}
};
template <class E>
using CMeshTable = CGrowArray<E, CMeshRecordTraits<E>>;

struct CMeshVec2 {
  float x = 0;
  float y = 0;
};
struct CMeshVec3 {
  float x = 0;
  float y = 0;
  float z = 0;
};

inline constexpr i32 kDoubleSidedFace = 0x8000;

// Laid out as the 44-byte record that skinned meshes keep and the binary form stores.
struct CMeshFace {
  i32 position[3] = {};
  i32 texcoord[3] = {-1, -1, -1};
  i32 normal[3] = {};
  i32 material = 0;
  i32 flags = 0;
};
static_assert(sizeof(CMeshFace) == 44);

struct CPatchFace {
  i32 cornerCount = 0;
  i32 cornerPositions[4] = {};
  i32 cornerTexcoords[4] = {};
  i32 handlePositions[8] = {};
  i32 handleTexcoords[8] = {};
  i32 material = 0;
  i32 flags = 0;
};

// Parse-time tables of one object block, dropped when the block ends.
struct CObjectTables {
  CMeshTable<CMeshVec3> positions;
  CMeshTable<CMeshVec2> texcoords;
  CMeshTable<CMeshVec3> normals;
  CMeshTable<CMeshFace> faces;
  CMeshTable<CPatchFace> patchFaces;
};

// Each is entered with its header line current and reads through its closing "}".
bool ParseVertexList(CMeshTextReader& reader, CMeshTable<CMeshVec3>& positions);
bool ParseUVVertexList(CMeshTextReader& reader, CMeshTable<CMeshVec2>& texcoords);
bool ParseNormalList(CMeshTextReader& reader, CMeshTable<CMeshVec3>& normals);
bool ParseFaceList(CMeshTextReader& reader, CMeshTable<CMeshFace>& faces);
bool ParsePatchFaceList(CMeshTextReader& reader, CMeshTable<CPatchFace>& patchFaces);
// Marks node and root as skinned.
bool ParseWeightsList(CMeshTextReader& reader, CMeshNode& node, CMeshNode& root);
