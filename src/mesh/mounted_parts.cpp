/*
 * Draws a mounted weapon and the one it carries by pushing a world matrix per weapon, setting the
 * Object drawing state, rendering, telling the callback and popping again.
 */
#include "mesh/mounted_parts.h"

#include "mesh/drawing_state.h"
#include "mesh/drawn_object.h"
#include "mesh/mesh.h"
#include "objects/generic.h"

namespace {

i32 DrawWeaponLevel(CGeneric& weapon, const float mount[3], i32 variant, i32 pass, WeaponDrawn told,
                    void* context, i32 depth) {
  PushWorldMatrix();
  // The sum wraps within a byte: direction 200 gives 8.
  const u8 direction = u8(weapon.angles.values[0] + 64);
  ApplyLocalTransform(AxesFromAngles(direction, 0, 0), mount);
  ObjectDirection = direction;
  ObjectPitch = 0;
  ObjectBarrelAngle = weapon.angles.values[1];
  CMesh* mesh = DrawnMesh(weapon, variant);
  CopyFrameWords(weapon, mesh);
  // Kept so that the callback and the inner weapon get this placement, whatever Render leaves in
  // CurrentWorldMatrix.
  const CMatrix placed = CurrentWorldMatrix;
  i32 drawn = mesh ? mesh->Render(mesh, &weapon, variant, pass, 1) : 0;
  if (told) told(context, weapon, mesh, placed, drawn);
  // Only depth 0 looks for an inner weapon, which limits the recursion to two weapons.
  CGeneric* inner = depth == 0 ? weapon.GetWeapon(0) : nullptr;
  if (inner && mesh) {
    CurrentWorldMatrix = placed;
    if (DrawWeaponLevel(*inner, mesh->slotPointsA[0], variant, pass, told, context, depth + 1))
      drawn = 1;
  }
  PopWorldMatrices(1);
  return drawn;
}

}  // namespace

void ApplyLocalTransform(const CMatrix& axes, const float translation[3]) {
  CMatrix local = axes;
  for (i32 c = 0; c < 3; ++c) local.m[3][c] = translation[c];
  local.m[3][3] = 1.0f;
  CurrentWorldMatrix.MultiplyAffine(local);
}

i32 DrawMountedWeapon(CGeneric& weapon, const float mount[3], i32 variant, i32 pass,
                      WeaponDrawn told, void* context) {
  return DrawWeaponLevel(weapon, mount, variant, pass, told, context, 0);
}
