#include "mesh_view/mesh_view_scene.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/file_system.h"
#include "mesh/drawing_state.h"
#include "mesh/mesh_object.h"
#include "mesh/rigid_mesh_batch.h"
#include "platform/gfx_device.h"
#include "platform/gfx_math.h"
#include "render/color_values.h"
#include "render/display_device_list.h"
#include "render/flat_triangles.h"
#include "render/render_device.h"
#include "render/render_driver.h"
#include "render/render_state.h"
#include "render/screen_vertex.h"
#include "render/shader_effects.h"
#include "render/transparency_queue.h"
#include "support/source_tree.h"

namespace mesh_view {

namespace gfx = platform::gfx;

namespace {

// The camera looks down at 35 degrees from a heading of 30 degrees off the x axis's far side.
constexpr float kYaw = 0.5235988f;
constexpr float kPitch = 0.6108652f;
constexpr float kFieldOfView = 0.7853982f;
constexpr float kFrame = 0.9f;  // the bounding sphere's share of the view's height
constexpr float kUnitBound = 1e-3f;

void Transformed(const float p[3], const CMatrix& m, float out[3]) {
  for (i32 c = 0; c < 3; ++c) out[c] = p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + m.m[3][c];
}

template <class Buffer>
void Extend(const Buffer& buffer, const CBatchPart& part, float lo[3], float hi[3]) {
  for (u32 i = 0; i < part.vertexCount; ++i) {
    const i32 at = i32(part.baseVertex + i);
    if (at >= buffer.vertices.GetSize()) break;
    RigidVertex v;
    std::memcpy(&v, buffer.vertices[at].words, sizeof v);
    const float p[3] = {v.x, v.y, v.z};
    float w[3];
    Transformed(p, part.transform, w);
    for (i32 c = 0; c < 3; ++c) lo[c] = std::min(lo[c], w[c]), hi[c] = std::max(hi[c], w[c]);
  }
}

void SetTheViewLight() {
  const float direction[3] = {0.35f, -0.55f, 0.76f};
  const float length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
  for (i32 i = 0; i < 3; ++i) {
    sceneLight.direction[i] = direction[i] / length;
    sceneLight.ambient[i] = sceneLight.ambientCopy[i] = 0.35f;
    sceneLight.diffuse[i] = 0.75f;
    environmentState.specularColor[i] = 1.0f;
    environmentState.fogColor[i] = 0.5f;
  }
  const float tree[3] = {0.45f, 0.7f, 0.45f};
  const float sky[3] = {0.6f, 0.7f, 0.9f};
  std::copy_n(tree, 3, environmentState.treeColor);
  std::copy_n(sky, 3, environmentState.skyColor);
}

}  // namespace

void MountProjectEffects() {
  std::string folder = "Z:" + testing_support::SourceTreePath("data/demo");
  for (char& c : folder)
    if (c == '/') c = '\\';
  FileSystem().AddPath(folder.c_str(), "shaders\\*.sha");
}

u32 PartEffectSlot(const CRigidMeshBatch& batch, i32 part) {
  const CTexture* texture = batch.parts[part].texture.Get();
  const u32 flags = texture != nullptr ? texture->renderFlags : 0;
  if ((flags & kTextureAlphaBlended) != 0) return kEffectTransparencies;
  return (HasSecondImageSet(texture) ? 1u : 0u) + ((flags & 0x02) != 0 ? 2u : 0u);
}

std::vector<std::string> UndrawableParts(const CRigidMeshBatch& batch) {
  std::vector<std::string> lines;
  for (i32 i = 0; i < batch.parts.GetSize(); ++i) {
    const u32 slot = PartEffectSlot(batch, i);
    const CShaderEffect* effect = ShaderEffects[slot].Get();
    if (effect != nullptr && effect->Drawable()) continue;
    const CTexture* texture = batch.parts[i].texture.Get();
    std::string name = "no texture";
    if (texture != nullptr) name = texture->GetShortName().IsEmpty() ? texture->GetName().Text() : texture->GetShortName().Text();
    const char* why = effect != nullptr && effect->HasEffect() ? "has no valid technique" : "did not load";
    lines.push_back("part " + std::to_string(i) + " (" + name + "): shaders\\" + ShaderEffectFileName(slot) + " " +
                    why);
  }
  return lines;
}

void PlaceViewCamera(const CRigidMeshBatch& batch) {
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  for (const CBatchPart& part : batch.parts) {
    if (HasSecondImageSet(part.texture.Get())) {
      Extend(*batch.bumpBuffer, part, lo, hi);
    } else {
      Extend(*batch.plainBuffer, part, lo, hi);
    }
  }
  if (lo[0] > hi[0]) {
    for (i32 c = 0; c < 3; ++c) lo[c] = -1.0f, hi[c] = 1.0f;
  }
  float centre[3], squared = 0.0f;
  for (i32 c = 0; c < 3; ++c) {
    centre[c] = (lo[c] + hi[c]) * 0.5f;
    squared += (hi[c] - lo[c]) * (hi[c] - lo[c]) * 0.25f;
  }
  const float radius = std::max(std::sqrt(squared), kUnitBound);
  const float distance = radius / (kFrame * std::sin(kFieldOfView * 0.5f));
  const gfx::GfxVector at{centre[0], centre[1], centre[2]};
  const gfx::GfxVector eye{centre[0] + distance * std::cos(kPitch) * std::cos(kYaw),
                           centre[1] - distance * std::cos(kPitch) * std::sin(kYaw),
                           centre[2] + distance * std::sin(kPitch)};
  const gfx::GfxVector up{0.0f, 0.0f, 1.0f};
  gfx::MatrixLookAtRH(&cameraMatrices.view, &eye, &at, &up);
  gfx::MatrixPerspectiveFovRH(&cameraMatrices.projection, kFieldOfView, float(kViewWidth) / float(kViewHeight),
                              distance - radius * 1.5f > 0.01f ? distance - radius * 1.5f : 0.01f,
                              distance + radius * 1.5f);
  gfx::MatrixMultiply(&cameraMatrices.viewProjection, &cameraMatrices.view, &cameraMatrices.projection);
  SetTheViewLight();
}

CMeshView::~CMeshView() {
  if (device) RenderReleaseDevice(0);
  if (previousFactory != nullptr) gfxSystemFactory = previousFactory;
}

bool CMeshView::Start(platform::WindowHandle onWindow) {
  window = onWindow;
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  previousFactory = gfxSystemFactory;
  gfxSystemFactory = gfx::CreateGlGfxSystem;
  device = CreateRenderDeviceOfSize(kViewWidth, kViewHeight, window) != 0;
  if (!device) reason = "no GL device: " + gfx::GlUnavailableReason();
  return device;
}

void CMeshView::Pose(CRigidMeshBatch& batch) {
  // At rest where the view stands: no object transform, angles 0.
  ObjectDirection = ObjectPitch = ObjectBarrelAngle = ObjectRotorAngle = 0;
  CurrentWorldMatrix = CMatrix::Identity();
  ClearMatrixStack();
  batch.Animate(*mesh, 0);
}

CRigidMeshBatch* CMeshView::Batch() const {
  return mesh != nullptr ? dynamic_cast<CRigidMeshBatch*>(mesh->nodeBatch.Get()) : nullptr;
}

bool CMeshView::Show(CMeshObject& shown) {
  mesh = &shown;
  if (!mesh->nodeBatch && !mesh->IsSkinned()) {
    CRefPtr<CMeshBatch> made;
    made.Attach(new CRigidMeshBatch);
    mesh->nodeBatch = made;
  }
  CRigidMeshBatch* batch = Batch();
  if (batch == nullptr) return false;
  batch->Build(*mesh);
  Pose(*batch);
  PlaceViewCamera(*batch);
  return true;
}

u32 CMeshView::DrawFrame(u32 passFlags, bool capture) {
  CRigidMeshBatch* batch = Batch();
  if (!device || batch == nullptr) return 0;
  CColor background;
  background.red = float((kViewBackground >> 16) & 255);
  background.green = float((kViewBackground >> 8) & 255);
  background.blue = float(kViewBackground & 255);
  background.alpha = 255.0f;
  if (RenderDriver.RenderBeginFrame(&background, 1) == 0) return 0;
  TrianglesDrawn = 0;
  RenderPassFlags = passFlags;
  TransparencyQueue.Clear();
  Pose(*batch);
  ObjectFrameCode = 0;
  batch->Draw(*mesh);
  queued = TransparencyQueue.QueuedTriangles();
  TransparencyQueue.Draw();
  TransparencyQueue.Clear();
  RenderPassFlags = kPassFlagsOutsideFrame;
  if (capture) {
    pixels.assign(size_t(kViewWidth) * kViewHeight, 0);
    RenderDriver.RenderCaptureBackBuffer(0, 0, i32(kViewWidth) - 1, i32(kViewHeight) - 1, pixels.data());
  }
  RenderDriver.RenderEndFrame(window != 0 ? 1 : 0);
  return TrianglesDrawn;
}

testing_support::RgbImage CMeshView::Capture() const {
  return testing_support::ImageOfPixels(pixels, kViewWidth, kViewHeight);
}

}  // namespace mesh_view
