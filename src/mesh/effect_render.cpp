// Drawing a special effect for the object that shows it: the routine of its type, the model of
// a "ScaleableObject", the children at their moving offsets, the effect's light on the terrain,
// the texture cell of its frame and the points of attached effects.
#include "core/base_objects.h"
#include "gamedata/class_ids.h"
#include "mesh/drawing_state.h"
#include "mesh/effect_beams.h"
#include "mesh/effect_drawing.h"
#include "mesh/effect_quads.h"
#include "mesh/special_effect.h"
#include "mesh/terrain_lights.h"
#include "objects/map_object.h"
#include "render/render_state_slots.h"
#include "render/texture_cache.h"

namespace {

void DrawScaledModel(CSpecialEffect& effect, CGeneric* object, i32 pass) {
  (void)pass;
  // Looked up at the first drawing and then kept in the effect. While no model is found, each
  // drawing asks again.
  if (!effect.mesh && !effect.meshName.IsEmpty()) effect.mesh = CMesh::GetByName(effect.meshName.Text(), -1);
  // An effect in its place would draw itself again without end.
  if (!effect.mesh || effect.mesh->kind == kMeshKindEffect) return;
  const CEffectTiming timing = EffectTimingNow(effect, LifeOf(object));
  if (!timing.shown) return;
  const u32 savedFrameCode = ObjectFrameCode;
  // The model reads its image from this global while it is drawn. It is put back at the end
  // because the effects drawn afterwards bind their textures by it.
  ObjectFrameCode = u32(timing.frame);
  BindEffectTexture(effect.texture, u32(timing.frame));
  // A blend of the two scales: from 1 to 3, with q = 0.75 and p = 0.25, the scale is 0.75 + 0.75 =
  // 1.5.
  const float scale = effect.scaleStart * timing.q + effect.scaleEnd * timing.p;
  for (i32 r = 0; r < 3; ++r)
    for (i32 c = 0; c < 3; ++c) CurrentWorldMatrix.m[r][c] *= scale;
  RenderSetTextureAddress(0);
  RenderSetDepthWrite(0);
  if (effect.additive) RenderSetAdditiveBlend();
  // Every part of the model is drawn with the effect's texture.
  SuppressTextureBinding = 1;
  effect.mesh->Render(effect.mesh, object, 0, 0, 1);
  if (effect.additive) RenderDisableBlend();
  RenderSetDepthWrite(1);
  RenderSetTextureAddress(1);
  // Left set, it would keep later models from binding their own textures.
  SuppressTextureBinding = 0;
  ObjectFrameCode = savedFrameCode;
}

void DrawByType(CSpecialEffect& effect, CGeneric* object, i32 pass) {
  switch (effect.effectType) {
    case kEffectExplosion:
      return DrawExplosion(effect, object, pass);
    case kEffectFlatExplosion:
      return DrawFlatExplosion(effect, object, pass);
    case kEffectSmoke:
      return DrawSmoke(effect, object, pass);
    case kEffectTrack:
    case kEffectMappedExplosion:
      return DrawMappedDecal(effect, object);
    case kEffectBlood:
      return DrawBloodDecal(effect, object);
    case kEffectLaser:
    case kEffectLaserWall:
      return DrawLaser(effect, object);
    case kEffectElectricalCannon:
      return DrawElectricalCannon(effect, object);
    case kEffectLighting:
      return DrawLightning(effect, object);
    case kEffectScaleableObject:
      return DrawScaledModel(effect, object, pass);
    // Types without a routine, kEffectKilwater among them, draw nothing of their own here, but
    // Render still goes on to their children. The wake is drawn by DrawPoint.
    default:
      return;
  }
}

// Children sit in the frame the parent's drawing left; a parent not shown now places them
// at their start offsets.
void DrawChildren(CSpecialEffect& effect, CGeneric* object, i32 variant, i32 pass) {
  CEffectTiming timing = EffectTimingNow(effect, LifeOf(object));
  if (!timing.shown) timing.p = 0.0f, timing.q = 1.0f;
  for (CSpecialEffect* child : effect.children) {
    // Each push is paired with one pop, also on the path where the push fails; a new way out of
    // this loop needs the pop too.
    if (!PushWorldMatrix()) {
      // Deeper than the matrix stack: not drawn, said once for the definition.
      if (!effect.tracedStackDepth)
        DebugTrace("\nEffect %s: children nested deeper than %d levels are not drawn", effect.name.Text(),
                   kMatrixStackSize);
      // Set after the first message, so the trace is not written again in each frame.
      effect.tracedStackDepth = true;
      PopWorldMatrices(1);
      continue;
    }
    float o[3];
    // The offset moves from position to position2 with the parent's life: from z = 0 to z = 2, p =
    // q = 0.5 gives 1.
    for (i32 c = 0; c < 3; ++c) o[c] = child->position[c] * timing.q + child->position2[c] * timing.p;
    for (i32 c = 0; c < 3; ++c)
      CurrentWorldMatrix.m[3][c] +=
          o[0] * CurrentWorldMatrix.m[0][c] + o[1] * CurrentWorldMatrix.m[1][c] + o[2] * CurrentWorldMatrix.m[2][c];
    // The child draws its own children in turn, one matrix level deeper, and the pop below gives
    // the next child the parent's frame again.
    child->Render(child, object, variant, pass, 1);
    PopWorldMatrices(1);
  }
}

}  // namespace

i32 CSpecialEffect::Render(CMesh*, CGeneric* object, i32 variant, i32 pass, i32) {
  if (object && !object->IsShown()) return 0;
  // Must run before the children, which are placed in the matrix this leaves behind. A missing
  // object does not stop the drawing, but a hidden one stops the children as well.
  DrawByType(*this, object, pass);
  if (children.GetSize() > 0) DrawChildren(*this, object, variant, pass);
  return 0;
}

void CSpecialEffect::GetFrameTexCoords(CGeneric* object, float& left, float& right, float& bottom, float& top) {
  const CEffectTiming timing = EffectTimingNow(*this, LifeOf(object));
  // The four outputs are left untouched when the effect is not shown, so the caller has to fill
  // them beforehand.
  if (!timing.shown) return;
  const CFrameCoords coords = FrameTexCoords(*this, timing.frame);
  left = coords.left, right = coords.right, bottom = coords.bottom, top = coords.top;
}

void CSpecialEffect::GetStaticFrameTexCoords(float& left, float& right, float& bottom, float& top) {
  GetFrameTexCoords(nullptr, left, right, bottom, top);
}

void CSpecialEffect::ProjectOmniLights(CGeneric* object) {
  if (!object || !object->IsShown()) return;
  // A negative factor means no light now. The cases below test for it, but the children are still
  // visited, since each works out its own factor.
  const float f = LightFactor(*this, LifeOf(object));
  // Only the low 13 bits of the height are used: 8448 becomes 256.
  const i32 x = object->position.x, y = object->position.y, z = object->position.z & 0x1FFF;
  const float r = lightColor[0] * f, g = lightColor[1] * f, b = lightColor[2] * f;
  u16 link[3] = {0, 0, 0};
  switch (effectType) {
    case kEffectExplosion:
    case kEffectMappedExplosion:
    case kEffectFlatExplosion:
    case kEffectScaleableObject:
      if (f >= 0.0f) terrainLights->AddEffectLight(x, y, z + 256, r, g, b);
      break;
    case kEffectLaser:
    case kEffectLighting:
    case kEffectLaserWall:
      // The class is checked before the cast because only a map object has a link point.
      if (IsOfClass(object->GetClassId(), kClassMapObject)) static_cast<CMapObject*>(object)->GetLinkPoint(link);
      if (effectType == kEffectLaserWall)
        terrainLights->AddLineLight(x, y, link[0], link[1], lightColor[0], lightColor[1], lightColor[2]);
      else if (f >= 0.0f)
        terrainLights->AddLineLight(x, y, link[0], link[1], r, g, b);
      break;
    default:
      break;
  }
  // The same object is passed on, so a child's light starts from the object's position and not
  // from the child's offset.
  for (CSpecialEffect* child : children) child->ProjectOmniLights(object);
}

// Timed by the point's own life and not by an object's. CurrentWorldMatrix must already hold the
// place of the point; children are not drawn.
void CSpecialEffect::DrawPoint(const CGeneric::CEffectPoint& point) {
  const CEffectLife life = LifeOfPoint(point);
  const bool kilwater = effectType == kEffectKilwater;
  // A wake keeps the axes it was given, because it is drawn below as a flat quad at height 0.
  if (!kilwater) FaceCamera();
  BindEffectTexture(texture, ObjectFrameCode);
  const CEffectTiming timing = EffectTimingNow(*this, life);
  if (!timing.shown) return;
  float e[4];
  ExtentsAt(*this, timing.p, e);
  CColor colour;
  float fog = 255.0f;
  if (kilwater) {
    // A wake darkens the water it lies on.
  } else if (effectType == kEffectExplosion) {
    colour = PlainColor(*this);
    fog = 1.0f;
  } else {
    colour = LitColor(*this, CurrentWorldMatrix.m[3][0], CurrentWorldMatrix.m[3][1], fog);
  }
  // Has to follow the branches, since LitColor writes fog too.
  if (additive) fog = 255.0f;
  // Set last, because the branches above replace the whole colour, alpha included.
  colour.alpha = WindowAlpha(*this, timing.p);
  const CProjectedQuad quad = kilwater ? ProjectFlatQuad(e, 0.0f, depthOffset) : ProjectFacingQuad(e, depthOffset);
  DrawQuadNow(quad, FrameTexCoords(*this, timing.frame), colour, fog, additive != 0);
}
