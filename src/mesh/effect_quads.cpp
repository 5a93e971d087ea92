// Sprite and decal effects.
#include "mesh/effect_quads.h"

#include <algorithm>
#include <cmath>

#include "core/random.h"
#include "gamedata/class_ids.h"
#include "mesh/drawing_state.h"
#include "mesh/effect_drawing.h"
#include "mesh/special_effect.h"
#include "mesh/terrain_effects.h"
#include "objects/map_object.h"
#include "render/render_state_slots.h"
#include "render/texture_cache.h"

namespace {

constexpr float kRandomScale = 0.000030518509f;  // 1 / 32767

// The fog value of the quad types: 1 fogs fully, 255 not at all.
float QuadFog(const CSpecialEffect& effect, i32 pass) { return pass != 0 || effect.additive ? 255.0f : 1.0f; }

CColor WithAlpha(CColor colour, float alpha) {
  colour.alpha = alpha;
  return colour;
}

// The caller must have bound the image and left the object's own axes in CurrentWorldMatrix; the
// corners are turned by them on the ground plane.
void LayDecal(CSpecialEffect& effect, CGeneric* object, const CEffectTiming& timing, const CEffectLife& life) {
  // Without additive no blending is set here, and so none is switched off at the end.
  if (effect.additive) RenderSetAdditiveBlend();
  RenderSetDepthWrite(0);
  float e[4];
  ExtentsAt(effect, timing.p, e);
  const float tx = CurrentWorldMatrix.m[3][0], ty = CurrentWorldMatrix.m[3][1];
  // Each pair is a local (x, y): b and d run along x, a and c along y. Extents -0.25, 0.25, 0.25,
  // -0.25 begin with (0.25, -0.25), the corner that becomes the anchor.
  const float hv[4][2] = {{e[1], e[0]}, {e[3], e[0]}, {e[1], e[2]}, {e[3], e[2]}};
  float xs[4], ys[4];
  for (i32 i = 0; i < 4; ++i) {
    xs[i] = CurrentWorldMatrix.m[0][0] * hv[i][0] + CurrentWorldMatrix.m[1][0] * hv[i][1] + tx;
    ys[i] = CurrentWorldMatrix.m[0][1] * hv[i][0] + CurrentWorldMatrix.m[1][1] * hv[i][1] + ty;
  }
  CEffectDecal decal;
  // The bounds take in each cell the turned quad touches: corners from 9.75 to 10.25 give x0 = 9
  // and x1 = 11.
  decal.x0 = i32(*std::min_element(xs, xs + 4));
  decal.x1 = i32(*std::max_element(xs, xs + 4) + 1.0f);
  decal.y0 = i32(*std::min_element(ys, ys + 4));
  decal.y1 = i32(*std::max_element(ys, ys + 4) + 1.0f);
  decal.anchorX = xs[0];
  decal.anchorY = ys[0];
  decal.alpha = std::clamp(EffectAlpha(effect, timing, life), 0.0f, 255.0f);
  const i32 direction = object ? i32(object->angles.values[0]) : i32(ObjectDirection);
  // The mask wraps a negative difference into 0 to 255: direction 100 gives -36, which becomes
  // 220.
  decal.angle = (64 - direction) & 255;
  // Taken from the starting size, while the bounds and the anchor above use the extents at
  // timing.p. The default size gives -0.25, 0.25, 0.25, -0.25.
  decal.extents[0] = effect.size[3];
  decal.extents[1] = -effect.size[0];
  decal.extents[2] = effect.size[1];
  decal.extents[3] = -effect.size[2];
  terrainEffects->DrawDecal(decal);
  RenderSetDepthWrite(1);
  if (effect.additive) RenderDisableBlend();
}

}  // namespace

void DrawExplosion(CSpecialEffect& effect, CGeneric* object, i32 pass) {
  // Comes before the test for being shown, so children are placed in camera-facing axes even while
  // this effect itself is not drawn.
  FaceCamera();
  BindEffectTexture(effect.texture, ObjectFrameCode);
  const CEffectLife life = LifeOf(object);
  const CEffectTiming timing = EffectTimingNow(effect, life);
  if (!timing.shown) return;
  const CFrameCoords coords = FrameTexCoords(effect, timing.frame);
  const CColor colour = PlainColor(effect);
  CEffectQuad quad;
  quad.fog = QuadFog(effect, pass);
  if (effect.additive) RenderSetAdditiveBlend();
  float e[4];
  ExtentsAt(effect, timing.p, e);
  const CProjectedQuad projected = ProjectFacingQuad(e, effect.depthOffset);
  for (i32 i = 0; i < 4; ++i)
    for (i32 c = 0; c < 3; ++c) quad.corners[i][c] = projected.corners[i][c];
  quad.left = coords.left, quad.right = coords.right, quad.bottom = coords.bottom, quad.top = coords.top;
  quad.red = colour.red, quad.green = colour.green, quad.blue = colour.blue;
  quad.alpha = EffectAlpha(effect, timing, life);
  // Nothing is drawn yet: the quad carries projected corners, texture cell and colour, so later
  // changes to the world matrix do not move it.
  terrainEffects->QueueBatchQuad(effect.texture, ObjectFrameCode, quad);
  if (effect.additive) RenderDisableBlend();
}

void DrawSmoke(CSpecialEffect& effect, CGeneric* object, i32 pass) {
  FaceCamera();
  BindEffectTexture(effect.texture, ObjectFrameCode);
  const CEffectLife life = LifeOf(object);
  const CEffectTiming timing = EffectTimingNow(effect, life);
  if (!timing.shown) return;
  float fog = 255.0f;
  // LitColor also writes fog. The next line keeps that value only for pass 0 without additive
  // blending.
  const CColor lit = LitColor(effect, CurrentWorldMatrix.m[3][0], CurrentWorldMatrix.m[3][1], fog);
  if (pass != 0 || effect.additive) fog = 255.0f;
  float e[4];
  ExtentsAt(effect, timing.p, e);
  const CProjectedQuad quad = ProjectFacingQuad(e, effect.depthOffset);
  DrawQuadNow(quad, FrameTexCoords(effect, timing.frame), WithAlpha(lit, EffectAlpha(effect, timing, life)), fog,
              effect.additive != 0);
}

void DrawFlatExplosion(CSpecialEffect& effect, CGeneric* object, i32 pass) {
  BindEffectTexture(effect.texture, ObjectFrameCode);
  const CEffectLife life = LifeOf(object);
  const CEffectTiming timing = EffectTimingNow(effect, life);
  if (!timing.shown) return;
  float e[4];
  ExtentsAt(effect, timing.p, e);
  // The depth offset serves twice: 0.25 raises the quad to z = 0.25 in its own frame and also
  // pulls its depth by 0.005.
  const CProjectedQuad quad = ProjectFlatQuad(e, effect.depthOffset, effect.depthOffset);
  // Seen from below as well; the culling mode is left as it is for the next routine.
  RenderSetCullMode(1);
  DrawQuadNow(quad, FrameTexCoords(effect, timing.frame),
              WithAlpha(PlainColor(effect), EffectAlpha(effect, timing, life)), QuadFog(effect, pass),
              effect.additive != 0);
}

// FaceCamera is not called, because LayDecal needs the object's own rotation to turn the decal on
// the ground.
void DrawMappedDecal(CSpecialEffect& effect, CGeneric* object) {
  const CEffectLife life = LifeOf(object);
  const CEffectTiming timing = EffectTimingNow(effect, life);
  if (!timing.shown) return;
  BindEffectTexture(effect.texture, u32(timing.frame));
  LayDecal(effect, object, timing, life);
}

void DrawBloodDecal(CSpecialEffect& effect, CGeneric* object) {
  const CEffectLife life = LifeOf(object);
  const CEffectTiming timing = EffectTimingNow(effect, life);
  if (!timing.shown) return;
  u32 image = 0;
  // The order matters: the object is tested before its class is asked, and the class before the
  // cast. Other objects, or none, show image 0.
  if (object && effect.texture && IsOfClass(object->GetClassId(), kClassMapObject)) {
    auto* mapObject = static_cast<CMapObject*>(object);
    // -1 means not chosen yet. The choice is stored in the object, so the stain does not change
    // its image from frame to frame.
    if (mapObject->imageChoice == -1) {
      const u32 images = effect.texture->countA;
      // With 4 images a draw of 16384 gives about 2.00006 and so image 2, while 32767 gives 4,
      // which is held to 3.
      const i32 choice = i32(float(CrtRand()) * kRandomScale * float(images));
      // The generator's top value would pick one past the last image.
      mapObject->imageChoice = std::clamp(choice, 0, images > 0 ? i32(images) - 1 : 0);
    }
    image = u32(mapObject->imageChoice);
  }
  BindEffectTexture(effect.texture, image);
  LayDecal(effect, object, timing, life);
}
