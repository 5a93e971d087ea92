// The bone matrices of a skinned mesh and their palette of shader constants.
#include "mesh/skin_bones.h"

#include "mesh/drawing_state.h"
#include "mesh/mesh_object.h"
#include "mesh/node_walk.h"

CGrowArray<float, CUnsavedRecordTraits<float>> BonePalette;

void ComputeBoneMatrices(CMeshObject& mesh, CMatrix* bones, i32 count) {
  CurrentAnimationFrame = mesh.GetTrackFrame(0);
  AddMeshRootTranslation(mesh);
  // The root translation above uses the frame of track 0; the walk then needs the root's own
  // frame, so these steps cannot be swapped.
  CurrentAnimationFrame = NodeFrame(mesh, mesh.rootNode);
  i32 k = 0;
  WalkNodeTransforms(mesh, CameraNodeView(), [&](const CMeshNode& node) {
    // The same condition as a weight count above 0, which keeps k in step with the bone numbers in
    // the vertex records.
    if (node.weightIndices.GetSize() == 0 || node.weights.GetSize() == 0) return true;
    if (k < count) {
      bones[k] = CurrentWorldMatrix;
      bones[k].MultiplyAffine(node.bindMatrix);
    }
    ++k;
    return true;
  });
}

void FillBonePalette(const CMatrix* bones, i32 count) {
  BonePalette.SetSize(kBonePaletteFloats);
  for (float& value : BonePalette) value = 0.0f;
  for (i32 k = 0; k < count && 12 * (k + 1) <= kBonePaletteFloats; ++k) {
    float* rows = BonePalette.begin() + 12 * k;
    // The translation m[3][r] lands in the fourth float of row r: bone 2 fills floats 24 to 35,
    // with its x translation at 27.
    for (i32 r = 0; r < 3; ++r)
      for (i32 c = 0; c < 4; ++c) rows[4 * r + c] = bones[k].m[c][r];
  }
}
