// The vertex records of the skinned batches and the shared skin list they are built from: every
// vertex of a skinned mesh's root with its two strongest influences, and the root's drawn
// triangles. The list is rewritten by every skin build and read only by the build that made it;
// main thread only.
//
// - A bone is a node after the root whose weight count is above 0, numbered from 0 in node order.
// - A vertex keeps the first two influences that name it; a slot no bone took ends as bone 0
//   with weight 0.0.
#pragma once

#include "core/grow_array.h"
#include "platform/types.h"
#include "render/vertex_weld_index.h"

class CMeshObject;

// 52 bytes: the vertex of the skinning shader, its bone fields declared as SHORT2. In the
// shared list a bone field holds a bone number; in a shader buffer the bone's first constant
// register, 4 + 3 x bone.
struct SkinVertex {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  u32 diffuse = 0xFFFFFFFF;
  u32 specular = 0xFF000000;
  float u = 0.0f, v = 0.0f;
  float weights[2] = {};
  u16 bones[2] = {};
  float nx = 0.0f, ny = 0.0f, nz = 0.0f;
};
static_assert(sizeof(SkinVertex) == 52);

// 44 bytes, flexible vertex format 0x1D6: one stored weight, the second matrix taking the rest.
struct Blend1Vertex {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  float weight = 0.0f;
  float nx = 0.0f, ny = 0.0f, nz = 0.0f;
  u32 diffuse = 0;
  u32 specular = 0;
  float u = 0.0f, v = 0.0f;
};
static_assert(sizeof(Blend1Vertex) == 44);

// 52 bytes, flexible vertex format 0x1DA: three stored weights, the fourth matrix the rest.
struct Blend3Vertex {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  float weights[3] = {};
  float nx = 0.0f, ny = 0.0f, nz = 0.0f;
  u32 diffuse = 0;
  u32 specular = 0;
  float u = 0.0f, v = 0.0f;
};
static_assert(sizeof(Blend3Vertex) == 52);

inline constexpr u32 kBlend1VertexFormat = 0x1D6;
inline constexpr u32 kBlend3VertexFormat = 0x1DA;
inline constexpr u16 kNoBone = 0xFFFF;
// Triangle flags the skin builds read: drawn in its own winding.
inline constexpr u16 kFaceDrawn = 0x0001;
// A texture's render flag that asks for the specular light.
inline constexpr u32 kSkinSpecularTexture = 0x02;
// The first vertex shader constant register of the palette, three registers per bone.
inline constexpr u32 kPaletteRegister = 4;
inline u16 BoneRegister(u16 bone) { return u16(kPaletteRegister + 3u * bone); }

// Which fields a weld of these records compares: every one, floats as floats.
extern const CVertexKey kBlend1Key;
extern const CVertexKey kBlend3Key;

using CSkinVertexArray = CGrowArray<SkinVertex, CUnsavedRecordTraits<SkinVertex>>;
extern CSkinVertexArray SkinVertexList;
extern CU16Array SkinIndexList;

// Nodes with a weight count above 0, the root included.
i32 CountWeightedNodes(const CMeshObject& mesh);

// Fills SkinVertexList and SkinIndexList from the mesh's root and its bones: faces with bit 0
// once in their winding, double-sided ones without it in both; positions through the root's
// position chain (PositionScratch grows to the root's vertex count), normals from their source.
// The caller has checked that every weight names a root vertex (SkinWeightsFit).
void BuildSkinVertexList(const CMeshObject& mesh);

// Whether every weight of every node names one of the root's vertices.
bool SkinWeightsFit(const CMeshObject& mesh);
