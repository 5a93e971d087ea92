// The mesh viewer's scene: a rigid mesh drawn through its batch and the shader effects of the
// file system's "shaders\" folder, from a fixed camera that frames it, on a GL device offscreen
// or on a window; transparent parts through the transparency queue. The picture of
// tools/mesh_view, its goldens and its benchmarks.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"
#include "platform/window.h"
#include "render/display_device_list.h"
#include "data_writers/png_image.h"

class CMeshObject;
class CRigidMeshBatch;

namespace mesh_view {

inline constexpr u32 kViewWidth = 320;
inline constexpr u32 kViewHeight = 240;
inline constexpr u32 kViewBackground = 0xFF304050;

// Registers the project's own effect files of data/demo/shaders as "shaders\\*.sha" in the
// file system, for the goldens and benchmarks.
void MountProjectEffects();

// The effect slot a part draws with in the object passes: 0-3 by its texture, 14 when it is
// transparent (through the queue).
u32 PartEffectSlot(const CRigidMeshBatch& batch, i32 part);
// One line for each part whose effect cannot draw, naming the part, its texture and the file.
std::vector<std::string> UndrawableParts(const CRigidMeshBatch& batch);

// The light, colours and camera of the view, the camera looking down at the parts' bounds
// after an Animate.
void PlaceViewCamera(const CRigidMeshBatch& batch);

class CMeshView {
 public:
  CMeshView() = default;
  ~CMeshView();
  CMeshView(const CMeshView&) = delete;
  CMeshView& operator=(const CMeshView&) = delete;

  // Makes the GL device (software rendering), offscreen for window 0, else on the window, which
  // loads the effects; false with a reason.
  bool Start(platform::WindowHandle window = 0);
  const std::string& FailureReason() const { return reason; }

  // The mesh's rigid batch rebuilt on the device; false for a mesh without one (skinned).
  bool Show(CMeshObject& mesh);
  // One frame in the pass given by RenderPassFlags; with capture the picture is kept. The
  // triangles the frame counted.
  u32 DrawFrame(u32 passFlags, bool capture = true);
  testing_support::RgbImage Capture() const;
  CRigidMeshBatch* Batch() const;
  // The triangles the last frame queued as transparent.
  u32 Queued() const { return queued; }

 private:
  void Pose(CRigidMeshBatch& batch);

  CMeshObject* mesh = nullptr;
  GfxSystemFactory previousFactory = nullptr;
  bool device = false;
  platform::WindowHandle window = 0;
  std::vector<u32> pixels;
  u32 queued = 0;
  std::string reason;
};

}  // namespace mesh_view
