// The preview camera and view, the model's placement by its pivot, the mounted weapons and the
// effect banner, and the borrowed view state given back.
#include "render_world/mesh_preview.h"

#include <cmath>

#include "core/base_objects.h"
#include "gamedata/worlds.h"
#include "mesh/camera.h"
#include "mesh/camera_settings.h"
#include "mesh/drawing_state.h"
#include "mesh/mesh.h"
#include "mesh/mounted_parts.h"
#include "platform/gfx_device.h"
#include "render/render_device.h"
#include "render/render_driver.h"
#include "render/render_state.h"
#include "render/render_state_slots.h"
#include "render/texture_cache.h"
#include "render_world/object_passes.h"

u32 PreviewFrameWords[2] = {};

namespace {

constexpr u32 kPreviewPassFlags = 1;  // the interface bit alone
constexpr u8 kMountDirection = 64;
constexpr float kPreviewCentre = 16.0f;

// What EndMeshPreview needs to undo a preview. A savedView of -1 means that there is no view to
// select again.
struct CPreviewState {
  bool open = false;
  i32 savedView = -1;
  i32 savedViewAngleAuto = 0;
  // A model was drawn: the viewport, the pass flags and the fog are the preview's until its end.
  bool deviceTaken = false;
};
CPreviewState preview;

void SetFrames(CMesh* mesh) {
  // Each word carries two 16-bit counters: 0x00050003 gives 3 to the first and 5 to the second.
  mesh->currentFrames[0] = u16(PreviewFrameWords[0]);
  mesh->currentFrames[1] = u16(PreviewFrameWords[0] >> 16);
  mesh->currentFrames[2] = u16(PreviewFrameWords[1]);
  mesh->currentFrames[3] = u16(PreviewFrameWords[1] >> 16);
}

void SetPreviewDeviceState(u32 state, u32 value) {
  if (renderDevice) renderDevice->SetRenderState(state, value);
}

// Sets the frame counters on every call, because they are stored in the mesh itself and not passed
// to Render.
i32 RenderPreviewPart(CMesh* mesh) {
  SetFrames(mesh);
  return mesh->Render(mesh, nullptr, 0, 1, 1);
}

// On a mount point of the matrix the caller pushed, facing the parent's way.
i32 DrawMounted(CMesh* mesh, const float mount[3]) {
  ApplyLocalTransform(AxesFromAngles(kMountDirection, 0, 0), mount);
  ObjectDirection = kMountDirection;
  ObjectPitch = 0;
  ObjectBarrelAngle = 0;
  return RenderPreviewPart(mesh);
}

// Turns the model by the pose and shifts it so that its pivot, not its origin, lands on the
// preview centre plus the offset. The shift turns the pivot by yaw alone: a pivot of (256, 0) is
// one unit out, so at yaw 0 the origin goes to x = 15, and at a quarter turn to y = 15.
void PlaceModel(CMesh& main, const CPreviewPose& pose) {
  i16 pivot[3] = {};
  float sx = 0.0f, sy = 0.0f;
  if (main.GetSlotPosition(kPreviewPivotSlot, 0, pivot) && pivot[0] != kUndefinedSlot)
    sx = float(pivot[0]), sy = float(pivot[1]);
  const float c = std::cos(pose.yaw), s = std::sin(pose.yaw);
  CurrentWorldMatrix = AxesFromRadians(pose.yaw, -pose.pitch, pose.roll);
  CurrentWorldMatrix.m[3][0] = kPreviewCentre + pose.offsetX - (sx * c - sy * s) / 256.0f;
  CurrentWorldMatrix.m[3][1] = kPreviewCentre + pose.offsetY - (sx * s + sy * c) / 256.0f;
  CurrentWorldMatrix.m[3][2] = 0.0f;
  CurrentWorldMatrix.m[3][3] = 1.0f;
  // The cast to a signed integer comes first because converting a negative float straight to
  // unsigned is undefined. The mask then wraps the angle: -1 becomes 255.
  ObjectDirection = u32(i32(pose.yaw * kAngleToByte)) & 255;
  ObjectPitch = u32(i32(pose.pitch * kAngleToByte)) & 255;
  ObjectBarrelAngle = 0;
}

void DrawBanner(CMesh& main, const i32 rect[4], u32 bannerColour) {
  // GetTexture hands over a reference, which the Release at the end gives back.
  CTexture* texture = main.GetTexture();
  if (!texture) return;
  // With culling off the quad shows whichever way its corners wind.
  RenderSetCullMode(platform::gfx::kCullNone);
  texture->Bind(ObjectFrameCode, 0x1000, 0);
  float left = 0.0f, right = 0.0f, bottom = 0.0f, top = 0.0f;
  main.GetFrameTexCoords(nullptr, left, right, bottom, top);
  const float depth = deviceCaps.alwaysDepthAvailable ? 0.001f : 0.5f;
  // The rectangle is stored as left, top, right, bottom, while the call takes left, right, top,
  // bottom; the texture edges follow that same order.
  if (RenderDriver.RenderDrawQuad)
    RenderDriver.RenderDrawQuad(float(rect[0]), float(rect[2]), float(rect[1]), float(rect[3]), left, right, top,
                                bottom, bannerColour, depth);
  texture->Release();
}

}  // namespace

bool BeginMeshPreview() {
  if (preview.open) {
    DebugTrace("BeginMeshPreview: a preview is open already\n");
    return false;
  }
  // Only the view index and the automatic view angle are saved here. The viewport, the pass flags
  // and the fog are not saved: EndMeshPreview sets them to fixed values.
  preview.open = true;
  preview.savedView = CurrentViewIndex;
  preview.savedViewAngleAuto = GetViewAngleAuto();
  return true;
}

void SetPreviewLighting(u32 objectColour, u32 sunColour, float dirX, float dirY, float dirZ) {
  // Takes one byte per component, lowest first, and divides by 256: 0x00804020 gives 0.125, 0.25
  // and 0.5, and a full byte stays just below 1.
  for (i32 c = 0; c < 3; ++c) {
    ObjectLightColor[c] = float(objectColour >> (8 * c) & 0xFF) / 256.0f;
    // The default is set too, because ResetObjectLightColor copies it back over the current colour
    // and would otherwise undo this one.
    DefaultObjectLightColor[c] = ObjectLightColor[c];
    sceneLight.diffuse[c] = float(sunColour >> (8 * c) & 0xFF) / 256.0f;
  }
  sceneLight.direction[0] = dirX;
  sceneLight.direction[1] = dirY;
  sceneLight.direction[2] = dirZ;
}

i32 DrawMeshPreview(const CPreviewMeshSet& meshes, const i32 rect[4], const CPreviewPose& pose, u32 sideColour,
                    u32 frameByte, u32 bannerColour) {
  CMesh* main = meshes.main;
  // Leaves before any state is touched, so there is nothing new to give back.
  if (!main) return 1;
  using namespace platform::gfx;
  RenderPassFlags = kPreviewPassFlags;
  SetPreviewDeviceState(kRsFogEnable, 0);
  // The side colour sits above the low 12 bits: colour 3 with frame byte 5 gives 0x3005.
  ObjectFrameCode = sideColour << 12 | frameByte;
  SetViewAngleAuto(0);
  CCamera camera;
  camera.world = -1;
  camera.snapHeight = 1;
  CCamera::SetPosition(camera, kPreviewCentre, kPreviewCentre, pose.distance, pose.cameraYaw, pose.cameraPitch, 1);
  // The scale falls as the camera moves away: a distance of 10 gives 0.01. Zero is caught to avoid
  // dividing by it.
  camera.modelViewScale = pose.distance != 0.0f ? 1.0f / (pose.distance * 10.0f) : 0.0f;
  CCameraView view;
  CCamera::SetViewRect(view, rect, 0);
  PlaceModel(*main, pose);
  SetFrames(main);
  CCamera::Assign(CurrentCamera, camera);
  CurrentView = view;
  // The preview's view has no index of its own; EndMeshPreview selects the saved one again.
  CurrentViewIndex = -1;
  // The meshes draw through the camera matrices as they stand.
  CCamera::BuildViewProjection();
  RenderSetViewport(rect, 0.0f, 1.0f);
  i32 drawn = main->Render(main, nullptr, 0, 1, 1) != 0;
  for (u32 k = 0; k < kPreviewMounts; ++k) {
    CMesh* weapon = meshes.weapon[k];
    if (!weapon) continue;
    // Each mount starts from the main model's matrix. The inner push keeps the weapon's own
    // placement on top of that, so the sub-weapon hangs on the weapon's mount point and moves with
    // it. Pushes and pops must stay paired, or the next weapon and later attachments would start
    // from the wrong matrix.
    PushWorldMatrix();
    if (DrawMounted(weapon, main->slotPointsA[k])) drawn = 1;
    if (CMesh* sub = meshes.subweapon[k]) {
      PushWorldMatrix();
      if (DrawMounted(sub, weapon->slotPointsA[0])) drawn = 1;
      PopWorldMatrices(1);
    }
    PopWorldMatrices(1);
  }
  DrawBanner(*main, rect, bannerColour);
  // The attachments drawn after the model still go through this rectangle, as interface parts
  // without fog: given back at the preview's end, they would land scaled over the whole screen
  // and fogged black.
  preview.deviceTaken = true;
  CurrentCamera.followedObject.Release();
  return drawn;
}

// Builds on the model placement that DrawMeshPreview put in CurrentWorldMatrix, so it has to come
// after that call and before the matrix is used for something else.
bool DrawPreviewAttachment(CMesh* mesh, float yaw, float pitch, float roll, float x, float y, float z) {
  if (!mesh) return false;
  PushWorldMatrix();
  // Moves the origin along the model's own axes, which are the first three matrix rows: x = 2 adds
  // twice row 0. Only row 3 is written, so the axes stay intact during the loop.
  for (i32 c = 0; c < 3; ++c)
    CurrentWorldMatrix.m[3][c] += x * CurrentWorldMatrix.m[0][c] + y * CurrentWorldMatrix.m[1][c] +
                                  z * CurrentWorldMatrix.m[2][c];
  const float origin[3] = {0.0f, 0.0f, 0.0f};
  ApplyLocalTransform(AxesFromRadians(yaw + 3.1415925f * 0.5f, -pitch, roll), origin);
  const i32 r = RenderPreviewPart(mesh);
  PopWorldMatrices(1);
  return r != 0;
}

void EndMeshPreview() {
  // A preview that drew no main mesh never took the device state, so there is none to put back.
  if (preview.deviceTaken) {
    const i32 whole[4] = {0, 0, i32(deviceScreen.width), i32(deviceScreen.height)};
    RenderSetViewport(whole, 0.0f, 1.0f);
    RenderPassFlags = kPassFlagsOutsideFrame;
    SetPreviewDeviceState(platform::gfx::kRsFogEnable, 1);
  }
  RenderSetDepthWrite(1);
  if (preview.savedView >= 0) {
    // The current world is held across SelectView and put back, so that ending a preview cannot
    // leave another world current.
    CLevel* keep = currentWorld;
    if (CCamera::SelectView(preview.savedView) == 1) CCamera::BuildViewProjection();
    currentWorld = keep;
  }
  SetViewAngleAuto(preview.savedViewAngleAuto);
  // Clears the open flag, which lets the next BeginMeshPreview succeed.
  preview = CPreviewState();
}
