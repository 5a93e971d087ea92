// The eight triangle variants share one path; they differ in counting, winding, depth and
// colour packing.
#include "render/screen_triangles.h"

#include "render/float_to_int.h"
#include "render/render_device.h"
#include "render/render_engine.h"

using namespace platform::gfx;

// Counts only the variants that ask for it, and does so before culling. TrianglesDrawn counts
// every triangle that passes the tests, so it can exceed this one.
u32 TrianglesSubmitted = 0;
u32 TrianglesDrawn = 0;
CServiceSlot<IWorldTransforms> worldTransforms("world transforms");

// Uses renderDevice unchecked; callers make sure there is one.
void SetTriangleState() {
  IGfxDevice* d = renderDevice;
  d->SetRenderState(kRsColorVertex, 1);
  d->SetTextureStageState(0, kTssColorOp, kTopModulate);
  d->SetTextureStageState(0, kTssColorArg1, kTaTexture);
  d->SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
  d->SetTextureStageState(0, kTssAlphaOp, kTopModulate);
  d->SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
  d->SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
  d->SetTextureStageState(1, kTssColorOp, kTopDisable);
  d->SetTextureStageState(1, kTssAlphaOp, kTopDisable);
  d->SetTextureStageState(2, kTssColorOp, kTopDisable);
  d->SetTextureStageState(2, kTssAlphaOp, kTopDisable);
}

// NaN compares false and so stays on screen.
bool ScreenPositionOffScreen(const float* p) {
  // The limits themselves still count as on screen. With a width of 640, x may reach 840, while
  // the y limits do not follow the screen height.
  return p[0] < -2000.0f || p[0] > GetScreenWidth() + 200.0f || p[1] < -2000.0f || p[1] > 2000.0f ||
         p[2] < 0.0f || p[2] > 1.0f;
}

// Needs a device. When the service answers false, the transforms already on the device stay as
// they are.
void SetCameraTransforms() {
  GfxMatrix world, view, projection;
  if (!worldTransforms->CurrentTransforms(&world.m[0][0], &view.m[0][0], &projection.m[0][0])) return;
  renderDevice->SetTransform(kTransformWorld, &world);
  renderDevice->SetTransform(kTransformView, &view);
  renderDevice->SetTransform(kTransformProjection, &projection);
}

namespace {

// Borrows the caller's position, which must stay valid until DrawTriangle returns.
struct Corner {
  const float* p = nullptr;
  u32 diffuse = 0;
  u32 specular = 0;
  float u = 0.0f;
  float v = 0.0f;
};

// The entry points fill this by position as {counts, culled, world}, so reordering the fields
// would silently change what each of them does.
struct Variant {
  bool counts = false;
  bool culled = false;
  bool world = false;
};

// Does not clamp. Colour values must lie in 0..255, or the packing below carries them into the
// neighbouring channels.
u32 Channel(float value) { return u32(TruncateToInt(value)); }

// Subtracting 256 from red borrows from the top byte, which sets alpha to 0xFF in unsigned
// arithmetic: (255, 128, 0) gives 0xFFFF8000.
u32 Opaque(const float* rgb) {
  return ((Channel(rgb[0]) - 256u) * 256u + Channel(rgb[1])) * 256u + Channel(rgb[2]);
}

// Packs by multiplying and adding: alpha 128, red 255, green 0, blue 16 gives 0x80FF0010.
u32 Argb(const CColor* c) {
  return ((Channel(c->alpha) * 256u + Channel(c->red)) * 256u + Channel(c->green)) * 256u + Channel(c->blue);
}

// The fog value travels in the top byte of specular; 255 gives the same value as
// kUnfoggedSpecular. Bits above the byte are shifted out, so 256 would become 0.
u32 FogByte(float fog) { return Channel(fog) << 24; }

// Compares the two halves of the cross product of consecutive edges. With y pointing down, (0,0),
// (10,0), (10,10) compares 0 < 100 and is dropped as clockwise. A triangle without area compares
// equal and is kept.
bool WoundAway(const float* p0, const float* p1, const float* p2) {
  return (p1[1] - p0[1]) * (p2[0] - p1[0]) < (p2[1] - p1[1]) * (p1[0] - p0[0]);
}

// The shared path of all variants: count, cull, reject, build the records, then draw. Both tests
// work on the caller's positions, before any rounding or depth mapping.
void DrawTriangle(const Variant& variant, const Corner (&corners)[3]) {
  if (variant.counts) ++TrianglesSubmitted;
  if (variant.culled && WoundAway(corners[0].p, corners[1].p, corners[2].p)) return;
  // One corner out of range drops the whole triangle; nothing is clipped here.
  for (const Corner& corner : corners)
    if (ScreenPositionOffScreen(corner.p)) return;
  // Counted before the device check, so the statistics move even when nothing can be drawn.
  ++TrianglesDrawn;
  ScreenVertex records[3];
  // Swaps the second and third corners, which reverses the winding on the device. A triangle that
  // WoundAway kept as counter-clockwise therefore arrives clockwise.
  static constexpr int kRecordOf[3] = {0, 2, 1};
  for (int i = 0; i < 3; ++i) {
    const Corner& corner = corners[i];
    ScreenVertex& vertex = records[kRecordOf[i]];
    // World triangles keep their positions exactly, without whole-pixel rounding or the depth
    // mapping.
    if (variant.world) {
      vertex.x = corner.p[0];
      vertex.y = corner.p[1];
      vertex.z = corner.p[2];
    } else {
      // Drops the fraction, so 100.7 becomes 100 and the corner lands on a whole pixel.
      vertex.x = float(TruncateToInt(corner.p[0]));
      vertex.y = float(TruncateToInt(corner.p[1]));
      // Maps depth into the current range; the range test above has already seen the unmapped
      // value.
      vertex.z = corner.p[2] * depthMapping.scale + depthMapping.offset;
    }
    vertex.diffuse = corner.diffuse;
    vertex.specular = corner.specular;
    vertex.u = corner.u;
    vertex.v = corner.v;
  }
  if (renderDevice == nullptr) return;
  SetTriangleState();
  // Only world triangles send the camera's matrices, and they do so for each triangle drawn.
  if (variant.world) SetCameraTransforms();
  LastRenderResult = renderDevice->SetVertexShader(kScreenVertexFormat);
  LastRenderResult = renderDevice->DrawPrimitiveUP(kPrimitiveTriangleList, 1, records, sizeof(ScreenVertex));
}

// Three-channel colours have no alpha of their own, so the diffuse comes out opaque.
Corner Rgb(const float* p, const float* rgb, float u, float v, u32 specular) {
  return {p, Opaque(rgb), specular, u, v};
}

Corner Rgba(const float* p, const CColor* c, float u, float v, u32 specular) {
  return {p, Argb(c), specular, u, v};
}

}  // namespace

void RenderDrawTriangle(const float* p0, const float* rgb0, float u0, float v0, const float* p1, const float* rgb1,
                        float u1, float v1, const float* p2, const float* rgb2, float u2, float v2) {
  DrawTriangle({true, false, false}, {Rgb(p0, rgb0, u0, v0, kUnfoggedSpecular), Rgb(p1, rgb1, u1, v1, kUnfoggedSpecular),
                                      Rgb(p2, rgb2, u2, v2, kUnfoggedSpecular)});
}

void RenderDrawTriangleFog(const float* p0, const float* rgb0, float u0, float v0, float fog0, const float* p1,
                           const float* rgb1, float u1, float v1, float fog1, const float* p2, const float* rgb2,
                           float u2, float v2, float fog2) {
  // With counting off, only TrianglesDrawn advances, and only for a triangle that passes the
  // tests.
  DrawTriangle({false, false, false}, {Rgb(p0, rgb0, u0, v0, FogByte(fog0)), Rgb(p1, rgb1, u1, v1, FogByte(fog1)),
                                       Rgb(p2, rgb2, u2, v2, FogByte(fog2))});
}

void RenderDrawTriangleFogAlpha(const float* p0, const float* rgb0, float u0, float v0, float fog0,
                                const float* p1, const float* rgb1, float u1, float v1, float fog1,
                                const float* p2, const float* rgb2, float u2, float v2, float fog2, float alpha) {
  Corner corners[3] = {Rgb(p0, rgb0, u0, v0, FogByte(fog0)), Rgb(p1, rgb1, u1, v1, FogByte(fog1)),
                       Rgb(p2, rgb2, u2, v2, FogByte(fog2))};
  // Rgb leaves alpha at 0xFF, so the mask simply puts the shared alpha in its place: alpha 128
  // turns 0xFF204060 into 0x80204060.
  const u32 alphaMask = FogByte(alpha) | 0x00FFFFFF;
  for (Corner& corner : corners) corner.diffuse &= alphaMask;
  DrawTriangle({true, false, false}, corners);
}

void RenderDrawTriangleFogCulled(const float* p0, const float* rgb0, float u0, float v0, float fog0,
                                 const float* p1, const float* rgb1, float u1, float v1, float fog1,
                                 const float* p2, const float* rgb2, float u2, float v2, float fog2) {
  // Submitted is counted before the winding test, so culled triangles show as the gap between the
  // two counters.
  DrawTriangle({true, true, false}, {Rgb(p0, rgb0, u0, v0, FogByte(fog0)), Rgb(p1, rgb1, u1, v1, FogByte(fog1)),
                                     Rgb(p2, rgb2, u2, v2, FogByte(fog2))});
}

void RenderDrawTriangleRgba(const float* p0, const CColor* c0, float u0, float v0, const float* p1,
                            const CColor* c1, float u1, float v1, const float* p2, const CColor* c2, float u2,
                            float v2) {
  // Alpha comes from each corner's own colour, so it can vary across the triangle.
  DrawTriangle({false, false, false}, {Rgba(p0, c0, u0, v0, kUnfoggedSpecular), Rgba(p1, c1, u1, v1, kUnfoggedSpecular),
                                       Rgba(p2, c2, u2, v2, kUnfoggedSpecular)});
}

void RenderDrawWorldTriangle(const float* p0, const CColor* c0, float u0, float v0, float fog0, const float* p1,
                             const CColor* c1, float u1, float v1, float fog1, const float* p2, const CColor* c2,
                             float u2, float v2, float fog2) {
  // The only variant with the world flag. Its positions still go through the same range test as
  // screen positions.
  DrawTriangle({false, false, true}, {Rgba(p0, c0, u0, v0, FogByte(fog0)), Rgba(p1, c1, u1, v1, FogByte(fog1)),
                                      Rgba(p2, c2, u2, v2, FogByte(fog2))});
}

void RenderDrawTriangleRgbaFogCulled(const float* p0, const CColor* c0, float u0, float v0, float fog0,
                                     const float* p1, const CColor* c1, float u1, float v1, float fog1,
                                     const float* p2, const CColor* c2, float u2, float v2, float fog2) {
  DrawTriangle({true, true, false}, {Rgba(p0, c0, u0, v0, FogByte(fog0)), Rgba(p1, c1, u1, v1, FogByte(fog1)),
                                     Rgba(p2, c2, u2, v2, FogByte(fog2))});
}

void RenderDrawTriangleSpecular(const float* p0, const CColor* c0, const float* s0, float u0, float v0,
                                float fog0, const float* p1, const CColor* c1, const float* s1, float u1, float v1,
                                float fog1, const float* p2, const CColor* c2, const float* s2, float u2, float v2,
                                float fog2) {
  // Specular colour fills the low three bytes and fog the top one: (16, 32, 48) with fog 255 gives
  // 0xFF102030. The OR relies on the channels staying within 0..255.
  auto specular = [](const float* s, float fog) {
    return ((Channel(s[0]) * 256u + Channel(s[1])) * 256u + Channel(s[2])) | FogByte(fog);
  };
  DrawTriangle({true, false, false}, {Rgba(p0, c0, u0, v0, specular(s0, fog0)), Rgba(p1, c1, u1, v1, specular(s1, fog1)),
                                      Rgba(p2, c2, u2, v2, specular(s2, fog2))});
}
