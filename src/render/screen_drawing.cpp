/*
 * Builds pre-transformed vertices in pixels and draws them straight from memory with one indexed
 * call. Both rectangle functions fill four corners, colour them and share a single draw helper;
 * the sprite gives all corners one colour, while the quad lights each corner from screenLights.
 * The mesh function checks its input and then fills a buffer of its own. Only the sprite sets the
 * stage states, so the others draw with those in force. The counters advance before the device is
 * checked, so they move without a device too.
 */
#include "render/screen_drawing.h"

#include "render/float_to_int.h"
#include "render/render_device.h"
#include "render/screen_vertex.h"

using namespace platform::gfx;

ScreenLight screenLights[4];

namespace {

// Corners run (x0,y0), (x1,y0), (x0,y1), (x1,y1). Both triangles share the edge 1-2 and wind the
// same way, so a cull mode keeps or drops both halves together.
constexpr u16 kQuadIndices[6] = {2, 1, 0, 3, 1, 2};

// Alpha and green stay in place: 0x80112233 becomes 0x80332211. Applying it twice gives the first
// value back.
u32 SwapRedAndBlue(u32 colour) {
  return (colour & 0xFF00FF00) | ((colour & 0xFF) << 16) | ((colour >> 16) & 0xFF);
}

// Leaves diffuse to the caller and rhw at its default of 1.
void FillCorners(ScreenVertex (&corners)[4], float x0, float x1, float y0, float y1, float tu0, float tu1, float tv0,
                 float tv1, float z) {
  const float xs[4] = {x0, x1, x0, x1};
  const float ys[4] = {y0, y0, y1, y1};
  const float us[4] = {tu0, tu1, tu0, tu1};
  const float vs[4] = {tv0, tv0, tv1, tv1};
  for (int i = 0; i < 4; ++i) {
    corners[i].x = xs[i];
    corners[i].y = ys[i];
    corners[i].z = z;
    corners[i].specular = kUnfoggedSpecular;
    corners[i].u = us[i];
    corners[i].v = vs[i];
  }
}

// Uses renderDevice unchecked, so callers return first when it is null.
void DrawCorners(const ScreenVertex (&corners)[4]) {
  LastRenderResult = renderDevice->SetVertexShader(kScreenVertexFormat);
  LastRenderResult = renderDevice->DrawIndexedPrimitiveUP(kPrimitiveTriangleList, 0, 4, 2, kQuadIndices,
                                                          kFormatIndex16, corners, sizeof(ScreenVertex));
}

float Clamped(float value) { return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value; }

}  // namespace

void RenderDrawSprite(float x0, float x1, float y0, float y1, float tu0, float tu1, float tv0, float tv1, u32 colour,
                      float z) {
  const u32 diffuse = SwapRedAndBlue(colour);
  TrianglesSubmitted += 2;
  TrianglesDrawn += 2;
  if (renderDevice == nullptr) return;
  ScreenVertex corners[4];
  FillCorners(corners, x0, x1, y0, y1, tu0, tu1, tv0, tv1, z);
  for (ScreenVertex& corner : corners) corner.diffuse = diffuse;
  SetTriangleState();
  DrawCorners(corners);
}

// Width and height must not be zero, since positions are divided by them. Alpha passes through
// unlit.
u32 LitCornerColour(u32 deviceColour, float x, float y, float width, float height) {
  const float X = x / width;
  const float Y = y / height;
  float factor[3] = {screenLights[2].colour[0], screenLights[2].colour[1], screenLights[2].colour[2]};
  for (int k : {0, 1, 3}) {
    const ScreenLight& light = screenLights[k];
    const float dx = light.x - X;
    const float dy = light.y - Y;
    // Falls off with the squared distance; the small term keeps the division finite at the light
    // itself. Radius 0.1 gives about 0.99 at distance 0.1 and 100 at the centre.
    const float intensity = light.radius * light.radius / (dx * dx + dy * dy + 0.0001f);
    for (int c = 0; c < 3; ++c) factor[c] += light.colour[c] * intensity;
  }
  const u32 red = (deviceColour >> 16) & 0xFF;
  const u32 green = (deviceColour >> 8) & 0xFF;
  const u32 blue = deviceColour & 0xFF;
  // Clamping the factors to 1 keeps each product within its byte; factor 0.5 on 255 gives 127.
  return (deviceColour & 0xFF000000) | u32(TruncateToInt(Clamped(factor[0]) * float(red))) << 16 |
         u32(TruncateToInt(Clamped(factor[1]) * float(green))) << 8 |
         u32(TruncateToInt(Clamped(factor[2]) * float(blue)));
}

void RenderDrawQuad(float x0, float x1, float y0, float y1, float tu0, float tu1, float tv0, float tv1, u32 colour,
                    float z) {
  ScreenVertex corners[4];
  FillCorners(corners, x0, x1, y0, y1, tu0, tu1, tv0, tv1, z);
  const u32 deviceColour = SwapRedAndBlue(colour);
  const float width = float(deviceScreen.width);
  const float height = float(deviceScreen.height);
  for (ScreenVertex& corner : corners) {
    // The test is on the whole caller colour, so white with an alpha below 0xFF is lit.
    corner.diffuse =
        colour == 0xFFFFFFFF ? 0xFFFFFFFF : LitCornerColour(deviceColour, corner.x, corner.y, width, height);
  }
  TrianglesSubmitted += 2;
  TrianglesDrawn += 2;
  if (renderDevice == nullptr) return;
  DrawCorners(corners);
}

void RenderDrawIndexedTriangles(const float* xy, const float* uv, u32 vertexCount, u32 triangleCount,
                                const u16* indices, float z) {
  // Must come before the fill, as meshBuffer has a fixed size. A refused mesh leaves the counters
  // alone.
  if (vertexCount > kMaxIndexedScreenVertices) return;
  // An index past the vertices given would read beyond the buffer's filled part.
  for (u32 i = 0; i < triangleCount * 3; ++i)
    if (indices[i] >= vertexCount) return;
  static ScreenVertex meshBuffer[kMaxIndexedScreenVertices];
  for (u32 i = 0; i < vertexCount; ++i) {
    // Coordinates are interleaved pairs: vertex 3 reads elements 6 and 7 of xy and uv.
    meshBuffer[i] = ScreenVertex{xy[2 * i], xy[2 * i + 1], z, 1.0f, 0xFFFFFFFF, kUnfoggedSpecular, uv[2 * i], uv[2 * i + 1]};
  }
  TrianglesSubmitted += triangleCount;
  TrianglesDrawn += triangleCount;
  if (renderDevice == nullptr) return;
  LastRenderResult = renderDevice->SetVertexShader(kScreenVertexFormat);
  LastRenderResult = renderDevice->DrawIndexedPrimitiveUP(kPrimitiveTriangleList, 0, vertexCount, triangleCount,
                                                          indices, kFormatIndex16, meshBuffer, sizeof(ScreenVertex));
}
