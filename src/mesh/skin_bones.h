// What both skinned batches compute at each frame: the bone matrices from the node walk and the
// palette of vertex shader constants they become. Main thread only.
#pragma once

#include "core/grow_array.h"
#include "mesh/mesh_batch.h"
#include "platform/types.h"
#include "render/matrix.h"

class CMeshObject;

// Bones whose palette, 3 registers each from register 4, stays below the light at register 89.
inline constexpr i32 kMaxPaletteBones = 28;
// Floats the palette holds: 40 bones of three registers.
inline constexpr i32 kBonePaletteFloats = 480;
extern CGrowArray<float, CUnsavedRecordTraits<float>> BonePalette;

// The rigid batch's node walk, storing for each node with weights, in node order, its bind
// matrix times the current transform into bones[k] while k < count.
void ComputeBoneMatrices(CMeshObject& mesh, CMatrix* bones, i32 count);
// Sizes the palette to 480 floats, all 0.0, then bone k's transposed first three rows at float
// 12k; bones past the palette are left out.
void FillBonePalette(const CMatrix* bones, i32 count);
