/*
 * Turns a mesh object into a small picture with one flat colour per node. The node walk yields
 * triangles in view space, PoseTriangles scales and centres them to the picture, and DrawPose
 * renders them on a device made for this one frame and reads the pixels back. The walk and the
 * device both depend on global state (world matrix, matrix stack, object angles, device factory),
 * which is saved before use and put back afterwards.
 */
#include "mesh_pack/mesh_pose.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>

#include "core/base_objects.h"
#include "mesh/drawing_state.h"
#include "mesh/mesh_object.h"
#include "mesh/node_walk.h"
#include "platform/gfx_device.h"
#include "render/display_device_list.h"
#include "render/flat_triangles.h"
#include "render/render_device.h"
#include "render/render_driver.h"

namespace gfx = platform::gfx;

namespace mesh_pack {

namespace {

// Given out in the order of the walk and repeated after the eighth, so the ninth node has the
// first colour again.
constexpr u32 kNodeColours[] = {0xFFE05050, 0xFF50C060, 0xFF5080E0, 0xFFE0C040, 0xFFC060D0, 0xFF40C8C8,
                                0xFFF09030, 0xFFA0A0A0};
// The camera looks down at 35 degrees from a heading of 30 degrees.
constexpr float kYaw = 0.5235988f;
constexpr float kPitch = 0.6108652f;
// The share of the picture that the pose may fill in its tighter direction: 256 of 320 pixels
// across, or 192 of 240 down.
constexpr float kFill = 0.8f;

// x runs to the right and y upward; depth grows toward the eye, so of two points on one vertical
// line the higher has the larger depth.
struct CViewPoint {
  float x = 0;
  float y = 0;
  float depth = 0;
};

// Turns the point about the vertical axis, then tilts it. Nothing is divided by depth, so size
// does not change with distance. The point (0, 0, 1) gives x 0, y 0.82 and depth 0.57.
CViewPoint ToView(const float p[3]) {
  const float cy = std::cos(kYaw), sy = std::sin(kYaw);
  const float cp = std::cos(kPitch), sp = std::sin(kPitch);
  const float right = p[0] * cy - p[1] * sy;
  const float forward = p[0] * sy + p[1] * cy;
  return {right, p[2] * cp - forward * sp, forward * cp + p[2] * sp};
}

struct CPoseTriangle {
  CViewPoint corner[3] = {};
  u32 colour = 0;
};

std::vector<CPoseTriangle> WalkedTriangles(CMeshObject& mesh) {
  std::vector<CPoseTriangle> triangles;
  // The walk works on these globals, so they are copied here and restored after it. A return added
  // in between would leave them changed for later drawing.
  const CMatrix savedMatrix = CurrentWorldMatrix;
  const CMatrixStack savedStack = MatrixStack;
  const u32 saved[4] = {ObjectDirection, ObjectPitch, ObjectBarrelAngle, ObjectRotorAngle};
  // The pose is the object's at rest: facing 0, barrels level, rotors at their start.
  ObjectDirection = ObjectPitch = ObjectBarrelAngle = ObjectRotorAngle = 0;
  CurrentWorldMatrix = CMatrix::Identity();
  ClearMatrixStack();
  AddMeshRootTranslation(mesh);
  u32 index = 0;
  WalkNodeTransforms(mesh, kLogicNodeView, [&](const CMeshNode& node) {
    const u32 colour = kNodeColours[index++ % (sizeof kNodeColours / sizeof kNodeColours[0])];
    const CMatrix& m = CurrentWorldMatrix;
    const u32 used = u32(UsedVertexCount(node));
    for (const CMeshTriangle& triangle : node.triangles) {
      CPoseTriangle out;
      out.colour = colour;
      bool inside = true;
      for (i32 k = 0; k < 3; ++k) {
        // One corner outside the used vertices drops the whole triangle: with 12 used, index 12 is
        // already too high.
        if (triangle.corner[k] >= used) inside = false;
        if (!inside) break;
        const CMeshVec3& p = node[triangle.corner[k]].position;
        float world[3];
        // The point is a row vector: rows 0 to 2 of the matrix turn and scale it, and row 3 is the
        // translation.
        for (i32 c = 0; c < 3; ++c) world[c] = p.x * m.m[0][c] + p.y * m.m[1][c] + p.z * m.m[2][c] + m.m[3][c];
        out.corner[k] = ToView(world);
      }
      if (inside) triangles.push_back(out);
    }
    return true;
  });
  CurrentWorldMatrix = savedMatrix;
  MatrixStack = savedStack;
  ObjectDirection = saved[0], ObjectPitch = saved[1], ObjectBarrelAngle = saved[2], ObjectRotorAngle = saved[3];
  return triangles;
}

}  // namespace

std::vector<ScreenVertex> PoseTriangles(CMeshObject& mesh) {
  const std::vector<CPoseTriangle> triangles = WalkedTriangles(mesh);
  // The bounds start inside out, so the first point sets both ends. Without triangles they stay
  // so, the spans below fall back to their minimum and the result is empty.
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  for (const CPoseTriangle& t : triangles)
    for (const CViewPoint& p : t.corner) {
      const float v[3] = {p.x, p.y, p.depth};
      for (i32 i = 0; i < 3; ++i) lo[i] = std::min(lo[i], v[i]), hi[i] = std::max(hi[i], v[i]);
    }
  // The minimum keeps a pose that is flat in one direction from dividing by zero.
  const float spanX = std::max(hi[0] - lo[0], 1e-3f), spanY = std::max(hi[1] - lo[1], 1e-3f);
  // The smaller ratio wins, so both directions fit. A pose 4 wide and 1 high has ratios 80 and
  // 240, which gives 64 pixels per unit and a width of 256.
  const float scale = kFill * std::min(float(kPoseWidth) / spanX, float(kPoseHeight) / spanY);
  const float depthSpan = std::max(hi[2] - lo[2], 1e-3f);
  std::vector<ScreenVertex> vertices;
  for (const CPoseTriangle& t : triangles)
    for (const CViewPoint& p : t.corner) {
      ScreenVertex v;
      v.x = float(kPoseWidth) * 0.5f + (p.x - (lo[0] + hi[0]) * 0.5f) * scale;
      // Subtracted because screen rows count downward while the view's y points up.
      v.y = float(kPoseHeight) * 0.5f - (p.y - (lo[1] + hi[1]) * 0.5f) * scale;
      // Nearer (larger depth toward the eye) draws in front.
      v.z = 0.1f + 0.8f * (hi[2] - p.depth) / depthSpan;
      v.diffuse = t.colour;
      v.specular = kUnfoggedSpecular;
      vertices.push_back(v);
    }
  return vertices;
}

bool DrawPose(CMeshObject& mesh, testing_support::RgbImage& out, std::string& reason) {
  const std::vector<ScreenVertex> vertices = PoseTriangles(mesh);
  // The last argument 0 keeps a value the user has already set. It has to come before the device
  // is created to have an effect on it.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  const GfxSystemFactory previous = gfxSystemFactory;
  gfxSystemFactory = gfx::CreateGlGfxSystem;
  if (!CreateRenderDeviceOfSize(kPoseWidth, kPoseHeight, 0)) {
    gfxSystemFactory = previous;
    reason = "no GL device: " + gfx::GlUnavailableReason();
    return false;
  }
  CColor background;
  // The channels stay in the range 0 to 255: 0xFF203040 gives red 32, green 48 and blue 64.
  background.red = float((kPoseBackground >> 16) & 255);
  background.green = float((kPoseBackground >> 8) & 255);
  background.blue = float(kPoseBackground & 255);
  background.alpha = 255.0f;
  std::vector<u32> pixels(size_t(kPoseWidth) * kPoseHeight, 0);
  const bool drawn = RenderDriver.RenderBeginFrame(&background, 1) != 0;
  if (drawn) {
    DrawFlatTriangles(vertices);
    // Takes the first and last pixel, 319 and 239 for the far corner, and runs before the frame
    // ends. The pixels lie in our own memory, so they outlast the device.
    RenderDriver.RenderCaptureBackBuffer(0, 0, i32(kPoseWidth) - 1, i32(kPoseHeight) - 1, pixels.data());
    RenderDriver.RenderEndFrame(0);
  }
  // Released and restored before drawn is tested, so a frame that could not begin is cleaned up in
  // the same way.
  RenderReleaseDevice(0);
  gfxSystemFactory = previous;
  if (!drawn) {
    reason = "the frame could not begin";
    return false;
  }
  out = testing_support::ImageOfPixels(pixels, kPoseWidth, kPoseHeight);
  return true;
}

}  // namespace mesh_pack
