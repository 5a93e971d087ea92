// The binary form of a mesh object laid out from the documented field table, independent of
// the engine's writer: the base part (slots from byte 592, extents at 3232) and the object
// part from byte 3240.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "mesh/mesh_object.h"
#include "render/texture_cache.h"
#include "data_writers/le_bytes.h"

namespace testing_support {

// Writes a mesh into a flat byte vector one member at a time, so struct padding does not reach the
// result. Small writers for numbers, vectors and matrices serve the base part and the nodes, and
// MeshObjectBytes joins these with the materials and faces. The base part writes no counts for its
// arrays, so its offsets rest on their declared sizes; the arrays after it have a u32 count in
// front. The node chain has no count and is delimited by a word at the end of each node.
inline void PutF32(std::vector<u8>& out, float value) {
  u32 bits;
  // Copies the bit pattern instead of converting the value: 1.0f goes out as 0x3F800000, where a
  // cast to u32 would write 1.
  std::memcpy(&bits, &value, 4);
  PutU32(out, bits);
}

inline void PutVec3(std::vector<u8>& out, const CMeshVec3& v) {
  PutF32(out, v.x);
  PutF32(out, v.y);
  PutF32(out, v.z);
}

inline void PutMatrix(std::vector<u8>& out, const CMatrix& matrix) {
  for (const auto& row : matrix.m)
    for (float value : row) PutF32(out, value);
}

// The length and bytes of the file name after the last backslash; 0 without a texture.
inline void PutTextureName(std::vector<u8>& out, const CTexture* texture) {
  std::string name = texture ? texture->GetName().Text() : "";
  // A name without a backslash is kept whole, as the cut then starts at 0. For "a\b.tex" the last
  // backslash is at 1, so the cut starts at 2 and leaves "b.tex" with length 5.
  name = name.substr(name.rfind('\\') == std::string::npos ? 0 : name.rfind('\\') + 1);
  PutU32(out, u32(name.size()));
  out.insert(out.end(), name.begin(), name.end());
}

inline void PutMeshBase(std::vector<u8>& out, const CMesh& mesh) {
  PutU32(out, 0x4853454Du);
  PutU32(out, 1);
  PutU32(out, mesh.kind);
  PutU32(out, u32(mesh.variant));
  PutU32(out, mesh.footprintMask);
  for (u16 v : mesh.frameCounts) PutU16(out, v);
  for (u16 v : mesh.currentFrames) PutU16(out, v);
  for (const auto& p : mesh.slotPointsA)
    for (float v : p) PutF32(out, v);
  for (const auto& p : mesh.slotPointsB)
    for (float v : p) PutF32(out, v);
  for (const auto& l : mesh.headLights)
    for (float v : l) PutF32(out, v);
  for (const auto& l : mesh.omniLights)
    for (float v : l) PutF32(out, v);
  for (u16 v : mesh.cellHeights) PutU16(out, v);
  for (u8 v : mesh.cellSides) out.push_back(v);
  for (u32 v : mesh.rotatedMasks) PutU32(out, v);
  for (u64 v : mesh.rotatedSides) PutU64(out, v);
  for (const CMeshSlot& s : mesh.slots) {
    // The casts keep the low 16 bits, so a coordinate of -1 is written as 0xFFFF.
    PutU16(out, u16(s.x)), PutU16(out, u16(s.y)), PutU16(out, u16(s.z));
    out.push_back(s.direction), out.push_back(s.elevation);
    PutU32(out, s.offsetPair), PutU32(out, s.kindFlags);
    PutU16(out, u16(s.x2)), PutU16(out, u16(s.y2)), PutU16(out, u16(s.z2)), PutU16(out, s.spare1);
    for (float v : s.parameters) PutF32(out, v);
    out.push_back(s.parameterCount), out.push_back(s.angle2);
    PutU16(out, s.spare2);
  }
  for (u16 v : mesh.extents) PutU16(out, v);
}

inline void PutMeshNode(std::vector<u8>& out, const CMeshNode& node) {
  // The stored vertex count and the array's size are separate words; the loop below follows the
  // array's size, whatever vertexCount holds.
  PutU32(out, node.vertexCount);
  PutU32(out, u32(node.GetSize()));
  for (const CMeshVertex& v : node) {
    // Six vectors of 12 bytes and four u16 make 80 bytes for a vertex. The list fixes the order of
    // the vectors in the bytes.
    for (const CMeshVec3* part : {&v.position, &v.normal, &v.tangent, &v.binormal, &v.thirdAxis, &v.texcoord})
      PutVec3(out, *part);
    PutU16(out, v.sameNormal), PutU16(out, v.firstOfPosition), PutU16(out, v.nextFirst), PutU16(out, v.spare);
  }
  PutU32(out, node.flags);
  PutTextureName(out, node.texture);
  PutU32(out, u32(node.triangles.GetSize()));
  for (const CMeshTriangle& t : node.triangles) {
    for (u16 corner : t.corner) PutU16(out, corner);
    PutU16(out, t.flags);
  }
  // Scale keys come before translation keys, each array under its own count, so the two may differ
  // in length.
  for (const CMeshKeyArray* keys : {&node.scaleKeys, &node.translationKeys}) {
    PutU32(out, u32(keys->GetSize()));
    for (const CMeshVec3& key : *keys) PutVec3(out, key);
  }
  PutU32(out, u32(node.rotationKeys.GetSize()));
  // Rotation keys are written as whole matrices, unlike the three-float keys above.
  for (const CMatrix& key : node.rotationKeys) PutMatrix(out, key);
  PutMatrix(out, node.bindMatrix);
  PutU32(out, u32(node.weightIndices.GetSize()));
  for (u32 index : node.weightIndices) PutU32(out, index);
  PutU32(out, u32(node.weights.GetSize()));
  for (float weight : node.weights) PutF32(out, weight);
  PutU32(out, u32(node.animationChannel));
  PutVec3(out, node.position);
  out.push_back(node.barrelAngle);
  // Tells whether another node follows: a chain of three nodes writes 1, 1 and 0.
  PutU32(out, node.next ? 1 : 0);
}

inline std::vector<u8> MeshObjectBytes(const CMeshObject& mesh) {
  std::vector<u8> out;
  PutMeshBase(out, mesh);
  PutU32(out, mesh.closingLevelCount);
  // The root node is a member of the mesh, not a pointer, so at least one node is written.
  for (const CMeshNode* node = &mesh.rootNode; node; node = node->next) PutMeshNode(out, *node);
  PutU32(out, u32(mesh.materials.GetSize()));
  for (const CTexture* texture : mesh.materials) PutTextureName(out, texture);
  PutU32(out, u32(mesh.faces.GetSize()));
  for (const CMeshFace& f : mesh.faces) {
    // The pointers drop the array length, hence the fixed count of 3. Nine indices, the material
    // and the flags make 44 bytes a face; an index of -1 goes out as 0xFFFFFFFF.
    for (const i32* part : {f.position, f.texcoord, f.normal})
      for (int i = 0; i < 3; ++i) PutU32(out, u32(part[i]));
    PutU32(out, u32(f.material));
    PutU32(out, u32(f.flags));
  }
  return out;
}

}  // namespace testing_support
