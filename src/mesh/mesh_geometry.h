// The per-object tables of a mesh text (positions, texture coordinates, normals, faces, patch
// faces) and the readers of their blocks and of the weight lists.
#pragma once

#include "mesh/mesh_object_records.h"
#include "platform/types.h"

class CMeshTextReader;
class CMeshNode;

// A node holds its weights in full; more than any mesh could name is a malformed file.
inline constexpr i32 kMaxMeshWeights = 1 << 20;
// An object's patch faces: as many as a tessellation pass emits triangles.
inline constexpr i32 kMaxPatchFaces = 30000;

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
