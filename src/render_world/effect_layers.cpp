// The effect layer pass.
#include "render_world/effect_layers.h"

#include <algorithm>
#include <cstdlib>

#include "gamedata/class_ids.h"
#include "mesh/camera.h"
#include "mesh/drawing_state.h"
#include "mesh/drawn_object.h"
#include "mesh/special_effect.h"
#include "objects/generic.h"
#include "render_world/frame_render.h"
#include "render_world/visible_objects.h"

namespace {

void DrawTrailPoint(void*, const CGeneric::CEffectPoint& point) {
  CMesh* mesh = AsDrawnMesh(point.mesh);
  if (!mesh || mesh->kind != kMeshKindEffect) return;
  CMapPos at = point.position;
  // Drops the bits of z outside the height mask before the point is placed.
  at.z &= kObjectHeightMask;
  // The quarter turn wraps in the u8: direction 200 becomes 264 - 256 = 8.
  PlaceWorldMatrix(at, u8(point.direction + 64), 0, 0);
  static_cast<CSpecialEffect*>(mesh)->DrawPoint(point);
}

// Draws one object at the detail chosen for the eye's distance. Attached effects take the short
// path with their trail points and return early, so they neither set ObjectFrameCode nor raise the
// shake request.
void DrawLayerObject(CGeneric& object, const float eye[3]) {
  const CDetailChoice choice = ChooseDetailVariant(object, eye);
  const u32 id = object.GetClassId();
  if (HasClass(id, kClassAttachedEffect)) {
    SetObjectWorldMatrix(object);
    if (choice.mesh) choice.mesh->Render(choice.mesh, &object, choice.variant, 0, 1);
    object.ForEachEffectPoint(DrawTrailPoint, nullptr);
    return;
  }
  CopyFrameWords(object, choice.mesh);
  SetObjectWorldMatrix(object);
  ObjectFrameCode = object.GetTextureFrame();
  if (choice.mesh) choice.mesh->Render(choice.mesh, &object, choice.variant, 0, 1);
  // Keeps the strongest request: a strength of 3 after a 5 leaves 5.
  if (HasClass(id, kClassEffectObject)) CameraShakeRequest = std::max(CameraShakeRequest, object.GetShakeStrength());
}

}  // namespace

i32 EffectDistance(const CGeneric& object, const i32 reference[3]) {
  i32 d[3] = {std::abs(i32(object.position.x) - reference[0]), std::abs(i32(object.position.y) - reference[1]),
              std::abs(i32(object.position.z) - reference[2])};
  // Sorting gives each distance its weight: 100, 40 and 300 become 40, 100, 300, and the result is
  // 300 + 50 + 10 = 360.
  std::sort(d, d + 3);
  return d[2] + d[1] / 2 + d[0] / 4;
}

i32 CompareEffectDistance(const CGeneric* a, const CGeneric* b, const i32 reference[3]) {
  return EffectDistance(*b, reference) - EffectDistance(*a, reference);
}

void DrawEffectLayers(i32 first, i32 last) {
  float eye[3];
  CCamera::GetEyePosition(eye[0], eye[1], eye[2]);
  // Converts the eye from cells to the 1/256 units of object positions: 10.5 becomes 2688. One
  // fixed reference serves every comparison, which keeps the sort order consistent.
  const i32 reference[3] = {i32(eye[0] * 256.0f), i32(eye[1] * 256.0f), i32(eye[2] * 256.0f)};
  for (i32 k = std::max(first, 0); k < last && k < kEffectLayerCount; ++k) {
    CObjectPointerList& list = EffectLayers[k];
    // Reorders the layer's own list. std::sort is not stable, so objects at equal distance may
    // swap places between calls.
    std::sort(list.begin(), list.end(), [&](const CGeneric* a, const CGeneric* b) {
      return CompareEffectDistance(a, b, reference) < 0;
    });
    for (CGeneric* object : list) DrawLayerObject(*object, eye);
  }
}
