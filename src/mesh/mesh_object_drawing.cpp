// A mesh object drawn for a game object: its batch, its crew in their seats, the glow of its
// head lights and omni lights, and those lights added to the terrain's light map.
#include <cmath>
#include <cstring>

#include "core/random.h"
#include "mesh/camera.h"
#include "mesh/drawing_state.h"
#include "mesh/drawn_object.h"
#include "mesh/light_textures.h"
#include "mesh/mesh_console.h"
#include "mesh/mesh_lights.h"
#include "mesh/mesh_object.h"
#include "mesh/mesh_texture_folders.h"
#include "mesh/mounted_parts.h"
#include "mesh/node_walk.h"
#include "mesh/terrain_lights.h"
#include "objects/generic.h"
#include "render/color_values.h"
#include "render/engine_settings.h"
#include "render/float_to_int.h"
#include "render/render_state.h"
#include "render/render_state_slots.h"
#include "render/render_driver.h"
#include "render/texcoord_scale.h"
#include "render/texture_cache.h"


namespace {

constexpr i32 kFirstCrewSeatSlot = 4;
constexpr u32 kAnchorSlot = 54;
// One bit per seat, moved up to where the seat flags start; a node that shares no bit with it
// carries no crew.
constexpr u32 kAnySeatBits = ((1u << kNodeSeatCount) - 1) * kNodeFirstSeat;
// The low four bits of lightsLevel switch the head lights, the high four the omni lights.
constexpr u8 kHeadLightBits = 0x0F;
constexpr u8 kOmniLightBits = 0xF0;
constexpr float kFlareHalfSize = 0.0625f;

// Head light record fields.
constexpr i32 kLightLength = 6, kLightDirection = 7, kLightSpread = 8, kLightTilt = 10,
              kLightIntensity = 11, kOmniRadius = 6;

// The record keeps its direction as the bits of an integer.
u8 LightDirection(const float* light) {
  u32 direction = 0;
  // Copies the bits instead of converting the float's value; the low byte is then the angle, with
  // 256 steps to a full turn.
  std::memcpy(&direction, light + kLightDirection, sizeof direction);
  return u8(direction);
}

bool IsTunnelView() { return CurrentCamera.layer != 0; }
bool IsSlotDefined(const CMesh& mesh, i32 slot) { return mesh.slots[slot].x != kUndefinedSlot; }

// Moves the current world matrix to the member's seat and sets the angle globals its mesh is drawn
// with. The caller must have pushed the matrix, and p may be changed in place. The 64 added to the
// direction is a quarter turn.
void SeatMember(CGeneric& object, CGeneric& member, CMesh* mesh, i16 p[3], bool squad) {
  const u8 direction = u8(member.angles.values[0] + 64);
  if (object.AnchorsCrew() && mesh) {
    i16 anchor[3];
    // Subtracting the mesh's own anchor puts that anchor, rather than the mesh origin, on the
    // seat. Without the slot p stays as it is.
    if (mesh->GetSlotPosition(kAnchorSlot, direction, anchor))
      for (i32 c = 0; c < 3; ++c) p[c] = i16(p[c] - anchor[c]);
  }
  ObjectDirection = direction;
  float at[3];
  CMatrix axes;
  if (squad) {
    i16 offsets[3];
    member.GetSquadOffsets(offsets);
    // Positions are in 1/256 cell, so p[0] = 512 with offsets[1] = 128 gives 1.5 cells. The squad
    // offsets swap axes: the second is taken from x and the first added to y.
    at[0] = float(p[0] - offsets[1]) / 256.0f;
    at[1] = float(p[1] + offsets[0]) / 256.0f;
    at[2] = float(p[2] + offsets[2]) / 256.0f;
    ObjectPitch = member.angles.values[1];
    ObjectBarrelAngle = 0;
    axes = AxesFromAngles(direction, u8(-i32(member.angles.values[1])), member.angles.values[2]);
  } else {
    for (i32 c = 0; c < 3; ++c) at[c] = float(p[c]) / 256.0f;
    ObjectPitch = 0;
    // Outside a squad the second angle turns the barrel and leaves the body level; for a squad
    // member the same angle pitches the whole body.
    ObjectBarrelAngle = member.angles.values[1];
    ObjectRotorAngle = member.GetRotorAngle();
    axes = AxesFromAngles(direction, 0, 0);
  }
  ApplyLocalTransform(axes, at);
}

// Draws the members whose seat bits this node carries, and sets drawn to 1 without ever clearing
// it, so the result adds up over several nodes. The drawing mode, frame code and world matrix are
// put back afterwards for the carrier's remaining nodes.
void DrawCrewAtNode(CMeshObject& carrier, const CMeshNode& node, CGeneric& object, i32 variant,
                    i32 pass, i32& drawn) {
  const u32 savedMode = ObjectDrawingMode;
  ObjectDrawingMode = 0;
  const bool squad = HasClass(object.GetClassId(), kClassHumanSquad);
  for (i32 seat = 0; seat < kNodeSeatCount; ++seat) {
    if (!(node.flags & (kNodeFirstSeat << seat))) continue;
    CGeneric* member = object.GetCrewMember(seat);
    if (!member) continue;
    const u32 savedCode = ObjectFrameCode;
    // Side colour starts at bit 12 and damage level at bit 24: colour 3 with damage 2 gives
    // 0x2003000.
    ObjectFrameCode = ((member->GetSideColor() | DamageLevel(*member) << 12) << 12);
    PushWorldMatrix();
    CMesh* mesh = DrawnMesh(*member, variant);
    const CMeshSlot& slot = carrier.slots[kFirstCrewSeatSlot + seat];
    i16 p[3] = {slot.x, slot.y, slot.z};
    // Seating and frame words must come before Render, which draws with the matrix and globals
    // they set.
    SeatMember(object, *member, mesh, p, squad);
    CopyFrameWords(*member, mesh);
    if (mesh && mesh->Render(mesh, member, variant, pass, 1)) drawn = 1;
    // Kept because the member's Render and each weapon may move the current matrix; every weapon
    // has to start from the seat again.
    const CMatrix seated = CurrentWorldMatrix;
    for (i32 k = 0; k < 4 && mesh; ++k) {
      CGeneric* weapon = member->GetWeapon(k);
      if (!weapon) continue;
      CurrentWorldMatrix = seated;
      if (DrawMountedWeapon(*weapon, mesh->slotPointsA[k], variant, pass, nullptr, nullptr)) drawn = 1;
    }
    PopWorldMatrices(1);
    ObjectFrameCode = savedCode;
  }
  ObjectDrawingMode = savedMode;
}

// CurrentWorldMatrix raised by the root's translation key z along its third axis.
CMatrix LiftedByRootKey(const CMeshObject& mesh) {
  CMatrix m = CurrentWorldMatrix;
  const CMeshNode& root = mesh.rootNode;
  const i32 keys = root.translationKeys.GetSize();
  if (keys == 0) return m;
  const u32 frame = mesh.currentFrames[1];
  // A frame past the end uses the last key, so a short track holds its final height.
  const float z = root.translationKeys[frame < u32(keys) ? i32(frame) : keys - 1].z;
  for (i32 c = 0; c < 3; ++c) m.m[3][c] += z * m.m[2][c];
  return m;
}

// Makes m the world matrix for Project; it must run before any point of that object is projected,
// as the combined matrix is rebuilt here.
void ToObjectWorld(const CMatrix& m) {
  for (i32 r = 0; r < 4; ++r)
    for (i32 c = 0; c < 4; ++c) cameraMatrices.world.m[r][c] = m.m[r][c];
  CCamera::BuildWorldViewProjection();
}

void Project(float p[3]) { CCamera::ProjectPoint(p[0], p[1], p[2]); }

void DrawTriangle(const float* p0, const float* rgb, float u0, float v0, const float* p1, float u1,
                  float v1, const float* p2, float u2, float v2) {
  if (RenderDriver.RenderDrawTriangle)
    RenderDriver.RenderDrawTriangle(p0, rgb, u0, v0, p1, rgb, u1, v1, p2, rgb, u2, v2);
}

void BindImage0(CTexture* texture) {
  // Without a texture the earlier binding stays in place.
  if (texture) texture->Bind(0, 0x1000, 0);
}

// Draws a square glow at a point given in the object's axes, turned to the viewer. It leaves the
// flare's own matrix as the camera's world matrix, so a caller that projects more points must set
// its matrix again.
void DrawFlare(const CMatrix& axes, const float* at, const float* colour) {
  CMatrix m = axes;
  for (i32 c = 0; c < 3; ++c)
    m.m[3][c] += at[0] * axes.m[0][c] + at[1] * axes.m[1][c] + at[2] * axes.m[2][c];
  // The position is already in the translation row, so the viewer-facing axes turn the square
  // about its own centre.
  m.MultiplyAffine(ViewerFacingAxes(CameraNodeView()));
  ToObjectWorld(m);
  float corners[4][3] = {{0, -kFlareHalfSize, -kFlareHalfSize},
                         {0, kFlareHalfSize, -kFlareHalfSize},
                         {0, kFlareHalfSize, kFlareHalfSize},
                         {0, -kFlareHalfSize, kFlareHalfSize}};
  for (auto& corner : corners) {
    Project(corner);
    // Shifting the depth after projection changes how the flare sorts against the mesh without
    // moving it on the screen.
    corner[2] -= CurrentCamera.modelViewScale * flareDepthFactor;
  }
  const float k = TexCoordScale;
  const float scale = flareColorFactor * ColorFullValue;
  const float tinted[3] = {colour[0] * scale, colour[1] * scale, colour[2] * scale};
  const float white[3] = {ColorFullValue, ColorFullValue, ColorFullValue};
  RenderSetDepthWrite(0);
  // Two passes over the same square: the light's colour with the first texture, then white with
  // the second. The comparison below is between addresses, not colours.
  for (const float* rgb : {tinted, white}) {
    BindImage0(rgb == tinted ? LightTexture : Light2Texture);
    DrawTriangle(corners[0], rgb, 0, 0, corners[1], k, 0, corners[2], k, k);
    DrawTriangle(corners[0], rgb, 0, 0, corners[2], k, k, corners[3], 0, k);
  }
  RenderSetDepthWrite(1);
}

// Draws the beam as one triangle from the light at p to a base edge a-b. The points are in the
// object's axes, so ToObjectWorld must have been called with them.
void DrawCone(const float* light, const float* p, float length) {
  const u8 delta = LightDirection(light);
  const float spread = light[kLightSpread];
  const float tilt = light[kLightTilt];
  float a[3], b[3];
  // For a shallow tilt the base lies ahead along the light's direction, with s at right angles to
  // it. Direction 0, length 4, spread 0.25 and tilt 0.5 put the corners at (4, 1, 2) and (4, -1,
  // 2) from the apex.
  if (tilt * tilt < 1.0f) {
    const float f[2] = {length * Cosine(delta), -length * Sine(delta)};
    const float s[2] = {length * spread * Sine(delta), length * spread * Cosine(delta)};
    for (i32 c = 0; c < 2; ++c) a[c] = p[c] + f[c] + s[c], b[c] = p[c] + f[c] - s[c];
    a[2] = b[2] = p[2] + length * tilt;
  } else {
    // For a steep tilt the base lies length below the light and its centre shifts by length /
    // tilt: direction 0, length 4 and tilt -2 give 2 ahead and 4 down. The edge is turned by the
    // camera's yaw, not by the light's direction alone, so its width follows the view.
    const float centre[2] = {p[0] - Cosine(delta) * length / tilt, p[1] + Sine(delta) * length / tilt};
    const u8 e = u8(ObjectDirection - delta - u32(CurrentCamera.yawByte));
    const float s[2] = {spread * length * Cosine(e), -spread * length * Sine(e)};
    for (i32 c = 0; c < 2; ++c) a[c] = centre[c] + s[c], b[c] = centre[c] - s[c];
    a[2] = b[2] = p[2] - length;
  }
  // Project overwrites its argument, and p may point into the light record itself, so the apex is
  // copied first.
  float apex[3] = {p[0], p[1], p[2]};
  Project(apex), Project(a), Project(b);
  float rgb[3];
  CTexture* texture;
  if (processorExtensionSwitch) {
    for (i32 c = 0; c < 3; ++c) rgb[c] = light[3 + c] * headLightConeColorFactor * ColorFullValue;
    texture = HeadLightTexture;
  } else {
    rgb[0] = rgb[1] = rgb[2] = ColorFullValue;
    texture = HeadLightAlphaTexture;
  }
  BindImage0(texture);
  RenderSetAdditiveBlend();
  RenderSetDepthWrite(0);
  // The texture coordinates run from -0.25 to 1.25 of the image, so the address mode is changed
  // for this triangle and set back after it.
  RenderSetTextureAddress(0);
  const float k = TexCoordScale;
  DrawTriangle(apex, rgb, k, 0, a, -0.25f * k, 0.25f * k, b, 0.75f * k, 1.25f * k);
  RenderSetTextureAddress(1);
  RenderSetDepthWrite(1);
  RenderDisableBlend();
}

// True when the light points into the half circle towards the viewer, both ends included. With
// object and light at 0, a camera yaw of 128 gives 0 and passes, while a yaw of 0 gives 128 and
// fails.
bool FacesCamera(const float* light) {
  const u8 away = u8(ObjectDirection - LightDirection(light) - u32(CurrentCamera.yawByte) - 128u);
  return away <= 64 || away >= 192;
}

}  // namespace

// Draws the mesh's own nodes first, then walks them again to seat the crew. The result speaks for
// crew and weapons alone: a mesh that drew just its batch answers 0. Without an object the crew is
// skipped.
i32 CMeshObject::Render(CMesh*, CGeneric* object, i32 variant, i32 pass, i32) {
  if (nodeBatch) {
    nodeBatch->Animate(*this, 0);
    nodeBatch->Draw(*this);
  }
  AddMeshRootTranslation(*this);
  i32 drawn = 0;
  WalkNodeTransforms(*this, CameraNodeView(), [&](const CMeshNode& node) {
    if (object && (node.flags & kAnySeatBits)) DrawCrewAtNode(*this, node, *object, variant, pass, drawn);
    return true;
  });
  return drawn;
}

void CMeshObject::DrawHeadLightCones(CGeneric* object) {
  if (!object || !(object->lightsLevel & kHeadLightBits)) return;
  const CMatrix axes = LiftedByRootKey(*this);
  for (i32 i = 0; i < kMeshHeadLights; ++i) {
    if (!(object->lightsLevel & (1 << i)) || !IsSlotDefined(*this, kFirstHeadLightSlot + i)) continue;
    const float* light = headLights[i];
    const float length = IsTunnelView() ? light[kLightLength] / 4.0f : light[kLightLength];
    // Set again for each light, because the flare of the previous one left its own matrix behind.
    ToObjectWorld(axes);
    DrawCone(light, light, length);
    const float tilt = light[kLightTilt];
    // A steep light, or one turned away from the viewer, shows its cone without a flare.
    if (tilt * tilt < 1.0f && FacesCamera(light)) DrawFlare(axes, light, light + 3);
  }
}

void CMeshObject::DrawOmniFlares(CGeneric* object) {
  if (!object || !(object->lightsLevel & kOmniLightBits)) return;
  const CMatrix axes = LiftedByRootKey(*this);
  for (i32 i = 0; i < kMeshOmniLights; ++i) {
    // Switch bits start at 0x10, so light 2 is tested with 0x40.
    if (!(object->lightsLevel & (0x10 << i)) || !IsSlotDefined(*this, kFirstOmniLightSlot + i)) continue;
    DrawFlare(axes, omniLights[i], omniLights[i] + 3);
  }
}

// Adds each lit head light to the terrain lights at the spot it shines on, in map units of 1/256
// cell, rather than at the lamp. A length of 2 reaches 512 units, or 256 in the tunnel view.
void CMeshObject::ProjectHeadLights(CGeneric* object) {
  if (!object || !(object->lightsLevel & kHeadLightBits)) return;
  const u8 d = object->angles.values[0];
  const i32 x0 = object->position.x, y0 = object->position.y;
  const bool tunnel = IsTunnelView();
  for (i32 i = 0; i < kMeshHeadLights; ++i) {
    if (!(object->lightsLevel & (1 << i)) || !IsSlotDefined(*this, kFirstHeadLightSlot + i)) continue;
    const float* light = headLights[i];
    const float reach = 256.0f * light[kLightLength] * (tunnel ? 0.5f : 1.0f);
    const u8 e = u8(d - LightDirection(light) - 64);
    const float x = light[0], y = light[1];
    // The lamp's offset is turned by the object's direction and added to the reach. With both
    // directions 0, a lamp at x = 1 and length 2 lands 768 units towards negative y. Each term is
    // truncated by itself, so joining them could shift the spot by a unit.
    const i32 gx = x0 + TruncateToInt(Cosine(e) * reach) - TruncateToInt(-256.0f * y * Cosine(d)) -
                   TruncateToInt(-256.0f * x * Sine(d));
    const i32 gy = y0 + TruncateToInt(Sine(e) * reach) - TruncateToInt(-256.0f * y * Sine(d)) -
                   TruncateToInt(256.0f * x * Cosine(d));
    const float intensity = headLightProjectionFactor * light[kLightIntensity];
    if (tunnel)
      terrainLights->AddTunnelHeadLight(gx, gy, light + 3, intensity);
    else
      terrainLights->AddGroundLight(gx, gy, light + 3, intensity);
  }
}

void CMeshObject::ProjectOmniLights(CGeneric* object) {
  if (!object || !(object->lightsLevel & kOmniLightBits)) return;
  const u8 d = object->angles.values[0];
  const i32 x0 = object->position.x, y0 = object->position.y;
  for (i32 i = 0; i < kMeshOmniLights; ++i) {
    if (!(object->lightsLevel & (0x10 << i)) || !IsSlotDefined(*this, kFirstOmniLightSlot + i)) continue;
    const float* light = omniLights[i];
    const float x = light[0], y = light[1];
    // The same turn of the lamp's offset as for head lights, but without a reach: the glow lies
    // around the lamp itself. At direction 0 a lamp at x = 1 gives y0 - 256.
    const i32 gx = x0 + TruncateToInt(256.0f * y * Cosine(d)) - TruncateToInt(-256.0f * x * Sine(d));
    const i32 gy = y0 + TruncateToInt(-256.0f * x * Cosine(d)) - TruncateToInt(-256.0f * y * Sine(d));
    terrainLights->AddGroundLight(gx, gy, light + 3, omniProjectionFactor * light[kOmniRadius]);
  }
}
