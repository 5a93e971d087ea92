// Patches for the tessellation tests: point buffers of four- and three-sided patches, the tables
// emptied around each test, and a look at what the tables hold.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "mesh/patch_pass.h"
#include "mesh/patch_tables.h"

namespace patch_fixture {

// A flat patch over its corners with straight handles at a third and two thirds of each edge;
// texture points are the positions' x and y.
template <int Corners>
struct PatchBuffer {
  CMeshVec3 points[6 * Corners];

  explicit PatchBuffer(const CMeshVec3 (&corner)[Corners]) {
    for (int k = 0; k < Corners; ++k) {
      points[k] = corner[k];
      points[Corners + k] = {corner[k].x, corner[k].y, 0};
      const CMeshVec3& from = corner[k];
      const CMeshVec3& to = corner[(k + 1) % Corners];
      for (int h = 0; h < 2; ++h) {
        const float f = h == 0 ? 1.0f / 3.0f : 2.0f / 3.0f;
        const CMeshVec3 p{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f, from.z + (to.z - from.z) * f};
        points[2 * Corners + 2 * k + h] = p;
        points[4 * Corners + 2 * k + h] = {p.x, p.y, 0};
      }
    }
  }
  // Lifts the handles to give the patch a curve.
  PatchBuffer& Bulge(float height) {
    for (int k = 2 * Corners; k < 4 * Corners; ++k) points[k].z += height;
    return *this;
  }
};

// A square from (x0, y0) of side size at height z.
struct QuadBuffer : PatchBuffer<4> {
  QuadBuffer(float x0, float y0, float size, float z = 0.0f)
      : PatchBuffer<4>({{x0, y0, z}, {x0, y0 + size, z}, {x0 + size, y0 + size, z}, {x0 + size, y0, z}}) {}
};

// Corners 0 (0, 0), 1 (0, size), 2 (size, 0), wound as QuadBuffer is, so that both face up.
struct TriBuffer : PatchBuffer<3> {
  explicit TriBuffer(float size, float z = 0.0f) : PatchBuffer<3>({{0, 0, z}, {0, size, z}, {size, 0, z}}) {}
};

inline unsigned Bits(float value) {
  unsigned bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

class PatchTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    ReleasePatches();
    ClearPatchTables();
  }
  // A pass over whatever a test registered, the per-position lists sized as the pass sizes them.
  static void SizeLists(int count) {
    PatchVertexTriangles.SetSize(count);
    PatchVertexWeights.SetSize(count);
  }
  static CQuadPatch& LastQuad() { return *QuadPatchList[QuadPatchList.GetSize() - 1]; }
  static CTriPatch& LastTri() { return *TriPatchList[TriPatchList.GetSize() - 1]; }
};

}  // namespace patch_fixture
