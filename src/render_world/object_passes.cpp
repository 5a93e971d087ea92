/*
 * Draws the map objects of a frame in separate passes: the visible ones with their weapons and
 * status markers, their lights, and the transparent ones. The first pass also finds the object
 * under the cursor by testing each drawn mesh's box on the screen. The passes hand placement, side
 * colour and light to the meshes through shared globals, which are set again for each object
 * before it renders. Drawing changes those globals, so the order of saving, drawing and restoring
 * matters throughout.
 */
#include "render_world/object_passes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "mesh/camera.h"
#include "mesh/drawing_state.h"
#include "mesh/drawn_object.h"
#include "mesh/mesh.h"
#include "mesh/mesh_grid_fit.h"
#include "mesh/mesh_object.h"
#include "mesh/mounted_parts.h"
#include "objects/map_object.h"
#include "platform/gfx_device.h"
#include "render/engine_setup.h"
#include "render/render_device.h"
#include "render/render_state_slots.h"
#include "render/texture_cache.h"
#include "render_world/engine_resources.h"
#include "render_world/viewed_side.h"
#include "render_world/visible_objects.h"

i32 CursorInView = 0;
u32 ViewTextureCount = 0;

namespace {

constexpr u32 kMarkerSlot = 55;
constexpr i32 kWeaponMounts = 4;
constexpr float kBehindEyeX = -9999.0f;  // a projected point behind the eye lies at -10000
constexpr u16 kScreamBits = 0x101;

// The pick so far. The candidate is the caller's reference and is written directly, while
// bestDepth is the distance that a later hit has to beat.
struct CPickState {
  CRefPtr<CGeneric>* candidate = nullptr;
  float bestDepth = 10000.0f;
  float eye[3] = {};
  bool active = false;
};

i32 MeshRender(CMesh* mesh, CGeneric* object, i32 variant) {
  if (!mesh) return 0;
  return mesh->Render(mesh, object, variant, 0, 1);
}

// The box's screen rectangle holds the cursor; a corner behind the eye counts as no hit.
bool IsBoxUnderCursor(CMesh& mesh, const CMatrix& world) {
  // The cast to CMeshObject below relies on this test.
  if (mesh.kind != kMeshKindObject) return false;
  const float top = GetMeshTopHeight(static_cast<CMeshObject&>(mesh));
  // Extents are distances from the origin in 1/256 units, with the negative side negated here:
  // extents[3] = 128 puts the lower x edge at -0.5.
  const float xs[2] = {-float(mesh.extents[3]) / 256.0f, float(mesh.extents[2]) / 256.0f};
  const float ys[2] = {-float(mesh.extents[0]) / 256.0f, float(mesh.extents[1]) / 256.0f};
  const float zs[2] = {0.0f, top};
  float left = 1e30f, right = -1e30f, upper = 1e30f, lower = -1e30f;
  for (const float x : xs)
    for (const float y : ys)
      for (const float z : zs) {
        float p[3];
        for (i32 c = 0; c < 3; ++c)
          p[c] = x * world.m[0][c] + y * world.m[1][c] + z * world.m[2][c] + world.m[3][c];
        CCamera::ProjectWorldPoint(p[0], p[1], p[2]);
        // One corner behind the eye has no usable screen position and would spoil the rectangle,
        // so the whole box is given up.
        if (p[0] <= kBehindEyeX) return false;
        left = std::min(left, p[0]), right = std::max(right, p[0]);
        upper = std::min(upper, p[1]), lower = std::max(lower, p[1]);
      }
  return CursorPosition[0] >= left && CursorPosition[0] <= right && CursorPosition[1] >= upper &&
         CursorPosition[1] <= lower;
}

void TestPick(CPickState& pick, CGeneric& owner, CMesh* mesh, const CMatrix& world) {
  if (!pick.active || !mesh || !IsBoxUnderCursor(*mesh, world)) return;
  float d2 = 0.0f;
  // The depth is measured from the eye to the mesh's origin, not to the nearest part of its box.
  for (i32 c = 0; c < 3; ++c) d2 += (world.m[3][c] - pick.eye[c]) * (world.m[3][c] - pick.eye[c]);
  const float depth = std::sqrt(d2);
  // An empty candidate takes the first hit at any distance. After that only a strictly nearer one
  // wins, so on a tie the earlier hit stays.
  if (pick.candidate->Get() && !(depth < pick.bestDepth)) return;
  pick.candidate->Reset(&owner);
  pick.bestDepth = depth;
}

struct CWeaponPick {
  CPickState* pick = nullptr;
  CGeneric* owner = nullptr;
};

// A hit on a mounted weapon picks the object that carries it; the weapon passed in is ignored.
void TestWeaponPick(void* context, CGeneric&, CMesh* mesh, const CMatrix& placed, i32) {
  auto* weaponPick = static_cast<CWeaponPick*>(context);
  TestPick(*weaponPick->pick, *weaponPick->owner, mesh, placed);
}

// Draws a status mesh at the object's position, moved to the marker slot when the first mesh
// defines one. The slot's offset is turned by the matrix that is current on entry.
void DrawMarker(CMesh* marker, CGeneric& object, CMesh* first, u32 frameCode) {
  if (!marker) return;
  float at[3] = {float(object.position.x) / 256.0f, float(object.position.y) / 256.0f,
                 float(object.position.z & kObjectHeightMask) / 256.0f};
  i16 slot[3] = {};
  if (first && first->GetSlotPosition(kMarkerSlot, 0, slot) && slot[0] != kUndefinedSlot) {
    const CMeshSlot& s = first->slots[kMarkerSlot];
    const float p[3] = {float(s.x) / 256.0f, float(s.y) / 256.0f, float(s.z) / 256.0f};
    for (i32 c = 0; c < 3; ++c)
      at[c] += p[0] * CurrentWorldMatrix.m[0][c] + p[1] * CurrentWorldMatrix.m[1][c] +
               p[2] * CurrentWorldMatrix.m[2][c];
  }
  // Has to come after the offset is worked out, since it replaces the matrix used there. The
  // position is then overwritten, so only the turning is taken from this call.
  SetObjectWorldMatrix(object);
  for (i32 c = 0; c < 3; ++c) CurrentWorldMatrix.m[3][c] = at[c];
  ObjectFrameCode = frameCode;
  marker->Render(marker, nullptr, 0, 0, 1);
}

// Binds the side colour texture and then blocks further binding, so that the meshes drawn next
// keep it instead of their own textures. DrawVisibleObject lifts the block before it draws the
// markers.
void BindSideColorTexture() {
  SuppressTextureBinding = 0;
  if (CTexture* texture = SideColorDebugTexture.Get()) texture->Bind(ObjectFrameCode);
  SuppressTextureBinding = 1;
}

void DrawVisibleObject(CPickState& pick, CGeneric& object, u16 ownBit, u16 viewerFriends) {
  const CDetailChoice choice = ChooseDetailVariant(object, pick.eye);
  // The detail choice decides which mesh is drawn as the body, but mount points and the marker
  // slot are taken from mesh 0. Both therefore receive the frame counters.
  CMesh* first = DrawnMesh(object, 0);
  CopyFrameWords(object, first);
  CopyFrameWords(object, choice.mesh);
  const u32 id = object.GetClassId();
  // Squads are placed without the object's turning, and their rotor angle is cleared so that the
  // previous object's does not carry over.
  if (HasClass(id, kClassHumanSquad)) {
    SetObjectWorldMatrixUnturned(object);
    ObjectRotorAngle = 0;
  } else {
    SetObjectWorldMatrix(object, ForcedObjectDirection);
    ObjectRotorAngle = object.GetRotorAngle();
  }
  const u32 sideColour = ViewedSideColour(object, ResolveViewedSide(object, viewerFriends));
  const u32 frameCode = MakeObjectFrameCode(object, sideColour);
  ObjectFrameCode = frameCode;
  if (ShowSideColorTexture) BindSideColorTexture();
  // Keeps what lies above the low four bits: a level of 0x35 gives mode 3.
  ObjectDrawingMode = u32(object.lightsLevel >> 4);
  // Drawing a weapon moves the current matrix, so the object's own placement is kept and put back
  // before every weapon and again before the body.
  const CMatrix placed = CurrentWorldMatrix;
  for (i32 k = 0; k < kWeaponMounts; ++k) {
    CGeneric* weapon = object.GetWeapon(k);
    if (!weapon || !first) continue;
    CurrentWorldMatrix = placed;
    CWeaponPick weaponPick{&pick, &object};
    DrawMountedWeapon(*weapon, first->slotPointsA[k], choice.variant, 0, TestWeaponPick, &weaponPick);
  }
  CurrentWorldMatrix = placed;
  MeshRender(choice.mesh, &object, choice.variant);
  // Tested with the saved placement, because rendering may have left another matrix current.
  TestPick(pick, object, choice.mesh, placed);
  // Keeps a light colour set while drawing this object from tinting the next one.
  ResetObjectLightColor();
  // The markers need their own textures, so the block on binding ends here.
  SuppressTextureBinding = 0;
  auto* mapObject = dynamic_cast<CMapObject*>(&object);
  if (mapObject && mapObject->IsHeardBy(ownBit) && mapObject->ShowsNoiseMarker())
    DrawMarker(StatusMeshes[kNoiseStatusMesh].Get(), object, first, frameCode);
  // Either of the two bits is enough to show the marker.
  if (HasClass(id, kClassOwnedObject) && (object.GetScreamFlags() & kScreamBits))
    DrawMarker(StatusMeshes[kScreamStatusMesh].Get(), object, first, frameCode);
}

// A shorter form of the visible pass: no weapons, markers or picking, and the object's own side
// colour in place of the one the viewer would see.
void DrawTransparentObject(CGeneric& object, const float eye[3]) {
  const CDetailChoice choice = ChooseDetailVariant(object, eye);
  CopyFrameWords(object, DrawnMesh(object, 0));
  CopyFrameWords(object, choice.mesh);
  SetObjectWorldMatrix(object, ForcedObjectDirection);
  ObjectRotorAngle = object.GetRotorAngle();
  ObjectFrameCode = MakeObjectFrameCode(object, object.GetSideColor());
  ObjectDrawingMode = u32(object.lightsLevel >> 4);
  MeshRender(choice.mesh, &object, choice.variant);
  ResetObjectLightColor();
}

void SetDeviceState(u32 state, u32 value) {
  if (renderDevice) renderDevice->SetRenderState(state, value);
}

}  // namespace

float ObjectLightColor[3] = {1.0f, 1.0f, 1.0f};
float DefaultObjectLightColor[3] = {1.0f, 1.0f, 1.0f};

void ResetObjectLightColor() {
  for (i32 c = 0; c < 3; ++c) ObjectLightColor[c] = DefaultObjectLightColor[c];
}

void SortFarToNear(CGeneric** objects, i32 count, const float eye[3]) {
  struct CKeyed {
    float d2;
    CGeneric* object;
  };
  // Kept between calls, so a frame that needs no more room than earlier ones does not allocate.
  // Each thread has its own.
  thread_local std::vector<CKeyed> keyed;
  keyed.resize(size_t(count));
  for (i32 i = 0; i < count; ++i) {
    const CMapPos& p = objects[i]->position;
    const float dx = float(p.x) / 256.0f - eye[0];
    const float dy = float(p.y) / 256.0f - eye[1];
    const float dz = float(p.z) / 256.0f - eye[2];
    // Squared distances sort in the same order as real ones, so no root is taken.
    keyed[size_t(i)] = {dx * dx + dy * dy + dz * dz, objects[i]};
  }
  // The stable sort keeps objects at equal distance in their incoming order, so they do not swap
  // places for no reason.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const CKeyed& a, const CKeyed& b) { return a.d2 > b.d2; });
  for (i32 i = 0; i < count; ++i) objects[i] = keyed[size_t(i)].object;
}

void DrawVisibleObjects(CRefPtr<CGeneric>* pick) {
  CPickState state;
  state.candidate = pick;
  CCamera::GetEyePosition(state.eye[0], state.eye[1], state.eye[2]);
  state.active = pick && PickObjects && CursorInView;
  // The box test projects corners to the screen and needs the camera matrices to be current.
  if (state.active) CCamera::BuildViewProjection();
  const u16 ownBit = objectPassViewer->LocalPlayerBit();
  const u16 viewerFriends = LocalViewerFriends();
  const i32 count = VisibleObjects.GetSize();
  // Leaves before the address of element 0 is taken, which an empty list does not have.
  if (count == 0) return;
  // Sorts the shared list itself, so a later DrawObjectLights walks it in this order too.
  SortFarToNear(&VisibleObjects[0], count, state.eye);
  for (i32 i = 0; i < count; ++i) {
    CGeneric& object = *VisibleObjects[i];
    auto* mapObject = dynamic_cast<CMapObject*>(&object);
    // A copy per object lets unpickable ones be drawn with picking off. The candidate pointer is
    // shared, but the best depth is not and has to be carried back below.
    CPickState objectPick = state;
    objectPick.active = state.active && mapObject && mapObject->IsPickable();
    DrawVisibleObject(objectPick, object, ownBit, viewerFriends);
    state.bestDepth = objectPick.bestDepth;
    // Looked at after every object, so the table gains room between objects and not only once per
    // frame.
    if (EngineTextureTable.GetSize() < kTextureTableHeadroom)
      EngineTextureTable.SetSize(EngineTextureTable.GetSize() + kTextureTableHeadroom);
  }
}

void DrawObjectLights() {
  // A zero MeshSpots turns off both the light cones and the flares.
  if (!MeshSpots) return;
  for (i32 i = 0; i < VisibleObjects.GetSize(); ++i) {
    CGeneric& object = *VisibleObjects[i];
    CMesh* first = DrawnMesh(object, 0);
    if (!first) continue;
    // The earlier pass left some other object's matrix and frame counters behind, so both are set
    // again.
    SetObjectWorldMatrix(object);
    CopyFrameWords(object, first);
    first->DrawHeadLightCones(&object);
    first->DrawOmniFlares(&object);
  }
}

void DrawTransparentObjects() {
  if (!ShowTransparentObjects) return;
  float eye[3];
  CCamera::GetEyePosition(eye[0], eye[1], eye[2]);
  const i32 count = TransparentObjects.GetSize();
  if (count == 0) return;
  // Without sorting, the objects are drawn in list order.
  if (SortTransparentObjects) SortFarToNear(&TransparentObjects[0], count, eye);
  auto drawAll = [&] {
    for (i32 i = 0; i < count; ++i) DrawTransparentObject(*TransparentObjects[i], eye);
  };
  using namespace platform::gfx;
  constexpr u32 kAllChannels = kColorWriteRed | kColorWriteGreen | kColorWriteBlue | kColorWriteAlpha;
  if (!TwoPassTransparency) {
    // Transparent surfaces must not hide one another by depth, so depth writing is off while they
    // draw and on again for what follows.
    RenderSetDepthWrite(0);
    drawAll();
    RenderSetDepthWrite(1);
    return;
  }
  // The first of two passes blends the colours without touching the depth buffer.
  RenderSetDepthWrite(0);
  SetDeviceState(kRsColorWriteEnable, kAllChannels);
  drawAll();
  // The second pass draws the same objects again for their depth alone. Colour writing is off, and
  // the alpha test with a reference of 1 drops pixels whose alpha is 0, so the holes in a texture
  // leave no depth. It has to come second, since depth written earlier would hide transparent
  // surfaces from the colour pass.
  RenderSetDepthWrite(1);
  SetDeviceState(kRsAlphaRef, 1);
  SetDeviceState(kRsAlphaFunc, kCmpGreaterEqual);
  SetDeviceState(kRsAlphaTestEnable, 1);
  SetDeviceState(kRsColorWriteEnable, 0);
  drawAll();
  RenderSetDepthWrite(1);
  // Colour writing must come back on, or whatever is drawn next would not show.
  SetDeviceState(kRsColorWriteEnable, kAllChannels);
  SetDeviceState(kRsAlphaTestEnable, 0);
}
