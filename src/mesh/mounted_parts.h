// Parts drawn on a parent's matrix: a local transform combined with CurrentWorldMatrix, and a
// mounted weapon with the weapon it carries in its own mount 0.
#pragma once

#include "render/matrix.h"
#include "platform/types.h"

class CGeneric;
class CMesh;

// CurrentWorldMatrix = (axes with translation) x CurrentWorldMatrix: the local transform first.
void ApplyLocalTransform(const CMatrix& axes, const float translation[3]);

// Told after each weapon's draw: the weapon, the mesh it drew (null when it has none for the
// variant), its world matrix and what Render answered.
using WeaponDrawn = void (*)(void* context, CGeneric& weapon, CMesh* mesh, const CMatrix& placed,
                             i32 result);

// Pushes, places the weapon at mount (its direction + 64, its barrel byte), copies its frame
// words into and draws its mesh of variant, then the weapon's own weapon 0 one level deeper at
// that mesh's mount point 0; pops back. Non-zero when a Render answered non-zero.
i32 DrawMountedWeapon(CGeneric& weapon, const float mount[3], i32 variant, i32 pass,
                      WeaponDrawn told, void* context);
