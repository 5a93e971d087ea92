// The tessellation pass: every registered patch into the shared output tables at one number of
// segments chosen from the level and the budget, then vertex normals and the two-bone limit.
#pragma once

#include "platform/types.h"

// A pass emits at most this many triangles, and an object holds at most kMaxPatchPositions
// positions, which its u16 vertex indices can name.
inline constexpr i32 kMaxPatchTriangles = 30000;
inline constexpr i32 kMaxPatchPositions = 65535;

enum class CPatchPassResult { kDone, kTooManyTriangles, kTooManyPositions };

// Levels outside 0..15 count as 0. The tables hold the result when kDone, and are empty
// otherwise: flat patches beyond the triangle budget, or more positions than an object holds.
// At least one patch must be registered.
CPatchPassResult TessellatePatches(i32 level);
// The segments per edge the pass uses for level with tri three-sided and quad four-sided patches.
i32 PatchSegments(i32 level, i32 triCount, i32 quadCount);
// Face normals of every output triangle, then SmoothVertexNormal of every position.
void ComputePatchNormals();
// The normalised sum of the face normals of the triangles that use position i, found or added
// in PatchNormals and written into those triangles' corners.
void SmoothVertexNormal(i32 i);
// Keeps the two strongest bone weights of position i, scaled to add up to 1.
void LimitVertexWeights(i32 i);
