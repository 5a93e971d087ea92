// Skinned meshes built in code for the skin batch tests: root vertices on a line, triangles
// with their flags and bones as nodes after the root with (vertex, weight) lists. The bind
// matrices stay identity, so a bone's matrix is the node walk's.
#pragma once

#include <utility>
#include <vector>

#include "mesh/mesh_object.h"
#include "render/hardware_bones.h"

namespace fixture {

using BoneWeights = std::vector<std::pair<u32, float>>;

struct SkinTriangle {
  u16 a = 0, b = 0, c = 0;
  u16 flags = kTriangleEmitted;
};

// Vertex i stands at (i, 2i, 3i) with the normal (0, 0, 1) and texture coordinates (i/10, 1).
inline void FillSkinMesh(CMeshObject& mesh, u32 vertexCount, const std::vector<SkinTriangle>& triangles,
                         const std::vector<BoneWeights>& bones) {
  CMeshNode& root = mesh.rootNode;
  root.flags |= kNodeWeighted;
  for (u32 i = 0; i < vertexCount; ++i) {
    CMeshVertex vertex;
    vertex.position = {float(i), float(2 * i), float(3 * i)};
    vertex.normal = {0.0f, 0.0f, 1.0f};
    vertex.texcoord = {float(i) / 10.0f, 1.0f, 0.0f};
    vertex.firstOfPosition = u16(i);
    vertex.nextFirst = i + 1 < vertexCount ? u16(i + 1) : kNoMeshVertex;
    root.Add(vertex);
  }
  root.vertexCount = vertexCount;
  for (const SkinTriangle& t : triangles) {
    CMeshTriangle triangle;
    triangle.corner[0] = t.a, triangle.corner[1] = t.b, triangle.corner[2] = t.c;
    triangle.flags = t.flags;
    root.triangles.Add(triangle);
  }
  root.bindMatrix = CMatrix::Identity();
  CMeshNode* node = &root;
  for (const BoneWeights& weights : bones) {
    node = node->AppendNode();
    node->bindMatrix = CMatrix::Identity();
    for (const auto& [vertex, weight] : weights) {
      node->weightIndices.Add(vertex);
      node->weights.Add(weight);
    }
  }
}

// Sets the blending of a device with that many blend matrices, without a device.
inline void UseBlendMatrices(u32 count) {
  HardwareBlend = CHardwareBlend();
  CheckHardwareBones(count);
}

}  // namespace fixture
