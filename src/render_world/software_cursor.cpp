// Drawing the software cursor's layers and the magnifier.
#include "render_world/software_cursor.h"

#include <algorithm>
#include <vector>

#include "gamedata/session_state.h"
#include "mesh/camera.h"
#include "render/engine_settings.h"
#include "render/engine_setup.h"
#include "render/render_driver.h"
#include "render/texcoord_scale.h"
#include "render_world/engine_switches.h"
#include "render_world/frame_interface.h"
#include "terrain/terrain_core.h"
#include "ui/input_system.h"

// Draws the mouse cursor as a stack of animated quads, and before it an optional enlarged copy of
// the pixels around the mouse. DrawSoftwareCursor settles one 32-bit code, from the interface, the
// game view or the override, and splits it into bytes, passing them as image numbers to
// DrawCursorLayer. That reads the hot spot and timing stored with the image, picks a quarter
// through CursorFrameAt and emits two triangles. The layers share this texture, so without one no
// layer is drawn, though the hover and magnifier steps still run.
CTextureRef CursorTexture;

namespace {

constexpr float kCursorDepth = 0.0005f;
constexpr i32 kMagnifiedSide = 32;

struct CCursorImageRecord {
  float hotX = 0.0f;
  float hotY = 0.0f;
  bool pingPong = false;
  u32 frameSteps = 1;
};

CCursorImageRecord ReadCursorRecord(const CTextureImage* image) {
  CCursorImageRecord record;
  // Without an image the defaults put the hot spot at the top-left corner and advance one frame
  // per counter step.
  if (!image) return record;
  record.hotX = float(i32(image->values[0]));
  record.hotY = float(32 - i32(image->values[1]));
  record.pingPong = image->values[2] != 0;
  // A stored 0 becomes 1 because DrawCursorLayer divides by this value.
  record.frameSteps = image->values[3] ? image->values[3] : 1;
  return record;
}

float Truncated(float value) { return float(i32(value)); }

// The 32 x 32 block at (left, top) enlarged zoom times with its corner at (x, y).
void DrawMagnifiedBlock(i32 left, i32 top, float x, float y, i32 zoom) {
  CTextureRef block;
  block.Attach(CTexture::Create(kMagnifiedSide, kMagnifiedSide, 1, 0, nullptr, -1));
  if (!block || block->images.GetSize() == 0 || !block->images[0]) return;
  if (RenderDriver.RenderCaptureBackBuffer && i32(screenMetrics.width) > left && i32(screenMetrics.height) > top) {
    block->BeginEdit();
    // The block may start 31 pixels before the edge; its last row and column stay black
    // rather than reading past the back buffer.
    const i32 right = std::min(left + kMagnifiedSide - 1, i32(screenMetrics.width) - 1);
    const i32 bottom = std::min(top + kMagnifiedSide - 1, i32(screenMetrics.height) - 1);
    std::vector<u32> pixels(std::size_t(kMagnifiedSide) * kMagnifiedSide, 0u);
    std::vector<u32> rows(std::size_t(right - left + 1) * std::size_t(bottom - top + 1), 0u);
    RenderDriver.RenderCaptureBackBuffer(left, top, right, bottom, rows.data());
    const i32 width = right - left + 1;
    // The captured rows are packed at the clipped width, while the block always has 32 pixels to a
    // row. With a width of 31, the second row starts at index 31 in rows but at 32 in pixels, so
    // one straight copy would skew the picture.
    for (i32 y = 0; y <= bottom - top; ++y)
      for (i32 x = 0; x < width; ++x) pixels[std::size_t(y * kMagnifiedSide + x)] = rows[std::size_t(y * width + x)];
    std::copy(pixels.begin(), pixels.end(), block->images[0]->Pixels32());
    block->EndEdit(0);
  }
  block->Bind(0);
  if (RenderDriver.RenderSetFiltering) RenderDriver.RenderSetFiltering(0);
  const float scale = 1.0f / float(zoom);
  const float u0 = textureAdjust.uvLeft[0] * scale;
  const float u1 = textureAdjust.uvRight[0] * scale + 1.0f;
  const float side = float(kMagnifiedSide * zoom);
  if (RenderDriver.RenderDrawQuad)
    RenderDriver.RenderDrawQuad(x, x + side, y, y + side, u0, u1, u0, u1, 0xFFFFFFFFu, kCursorDepth);
  if (RenderDriver.RenderSetFiltering) RenderDriver.RenderSetFiltering(1);
}

}  // namespace

i32 SetCursorTexture(const char* name) {
  CursorTexture.Attach(CTexture::GetByName(name, 1, nullptr));
  return CursorTexture ? 1 : 0;
}

// Steps 0 to 5 in ping-pong order give quarters 0, 1, 2, 3, 2, 1, so neither end is shown twice
// running when the cycle repeats.
u32 CursorFrameAt(u32 t, bool pingPong) {
  if (!pingPong) return t & 3u;
  const u32 r = t % 6u;
  return r == 4 ? 2u : r == 5 ? 1u : r;
}

void MagnifierBlockCorner(float x, float y, i32* left, i32* top) {
  // On a screen 1024 wide the largest left is 993, which lets the block hang one column over the
  // edge. The inner max with 0 keeps the clamp's bounds in order on a screen smaller than the
  // block.
  const i32 maxX = i32(screenMetrics.width) - (kMagnifiedSide - 1);
  const i32 maxY = i32(screenMetrics.height) - (kMagnifiedSide - 1);
  *left = std::clamp(i32(x), 0, std::max(maxX, 0));
  *top = std::clamp(i32(y), 0, std::max(maxY, 0));
}

void DrawCursorLayer(float x, float y, float w, float h, u32 image, bool oneShot) {
  CTexture* texture = CursorTexture.Get();
  if (!texture || !RenderDriver.RenderDrawTriangleRgba) return;
  texture->Bind(image);
  const u32 index = texture->ImageIndex(image);
  const CCursorImageRecord record =
      ReadCursorRecord(index < u32(texture->images.GetSize()) ? texture->images[i32(index)] : nullptr);
  // Hot spots are in 1/32 of the drawn size: with hotX 8 and w 64 the left edge lies 16 pixels
  // left of x.
  const float left = Truncated(x - record.hotX * w / 32.0f);
  const float right = Truncated(x + w - record.hotX * w / 32.0f);
  const float top = Truncated(y - record.hotY * h / 32.0f);
  const float bottom = Truncated(y + (32.0f - record.hotY) * h / 32.0f);
  u32 t = FrameAnimationCounter / record.frameSteps;
  if (oneShot) {
    t = frameInterface->GetTimeSinceStoredTick() / record.frameSteps;
    // Ping-pong runs through step 6, which is quarter 0 again, so the one-shot ends on the frame
    // it began with.
    if (record.pingPong ? t > 6 : t >= 4) return;
  }
  const u32 f = CursorFrameAt(t, record.pingPong);
  const float half = 0.5f * TexCoordScale;
  const float ou = textureAdjust.uvLeft[1];
  const float ov = textureAdjust.uvRight[1];
  // Bit 0 of the quarter picks the column and bit 1 the row, so quarter 2 is column 0, row 1. The
  // 1/64 inset on each side keeps sampling away from the neighbouring quarters.
  const float column = float(f & 1u);
  const float row = float((f >> 1) & 1u);
  const float u0 = ou + half * column + 1.0f / 64.0f;
  const float u1 = (column + 1.0f) * half + ov - 1.0f / 64.0f;
  const float v0 = ou + half * row + 1.0f / 64.0f;
  const float v1 = (row + 1.0f) * half + ov - 1.0f / 64.0f;
  const CColor white{255.0f, 255.0f, 255.0f, 255.0f};
  const float lt[3] = {left, top, kCursorDepth};
  const float rt[3] = {right, top, kCursorDepth};
  const float lb[3] = {left, bottom, kCursorDepth};
  const float rb[3] = {right, bottom, kCursorDepth};
  RenderDriver.RenderDrawTriangleRgba(lt, &white, u0, v0, rt, &white, u1, v0, lb, &white, u0, v1);
  RenderDriver.RenderDrawTriangleRgba(lb, &white, u0, v1, rt, &white, u1, v0, rb, &white, u1, v1);
}

void DrawSoftwareCursor(CGeneric* picked) {
  u32 code = frameInterface->GetCursorCode();
  if (code < kFirstGameCursorCode) {
    if (sessionState->GameMode() < kGameModeFrontEnd && frameInterface->HasLocalInterface())
      frameInterface->ClearHover();
  } else {
    const CCursorCell& cell = CTerrainX::CursorCell();
    code = frameInterface->GetGameCursorCode(picked, cell.x, cell.y);
  }
  // Tested only after the code is chosen, so the hover is still cleared while the cursor is
  // hidden.
  if (frameInterface->GetInterfaceFlags() & kInterfaceHidesCursor) return;
  // A screen 1024 wide gives a 48 pixel cursor; a nonzero CursorSize replaces that with its own
  // pixel count.
  float w = float(screenMetrics.width / 2) * 0.09375f;
  if (CursorSize != 0) w = float(CursorSize);
  const float h = w;
  CursorPosition[0] = float(InputCursorPos.x / 8);
  CursorPosition[1] = float(InputCursorPos.y / 8);
  // Comes before the layers, so the captured pixels do not include the cursor drawn by this call.
  // The second block is taken one pixel lower.
  if (CursorMagnifier >= 1 && CursorMagnifier <= 4) {
    i32 left = 0, top = 0;
    MagnifierBlockCorner(CursorPosition[0], CursorPosition[1], &left, &top);
    DrawMagnifiedBlock(left, top, 200.0f, 100.0f, CursorMagnifier);
    MagnifierBlockCorner(CursorPosition[0], CursorPosition[1] + 1.0f, &left, &top);
    DrawMagnifiedBlock(left, top, 400.0f, 100.0f, CursorMagnifier);
  }
  if (CursorOverride >= 0) code = u32(CursorOverride);
  DrawCursorLayer(CursorPosition[0], CursorPosition[1], w, h, code & 0xFFu, false);
  // Code 0x00000503 draws image 3, then image 5 over it. Image 0 can be shown only through the
  // lowest byte, as 0 in a higher byte means no layer.
  for (u32 b = 1; b <= 2; ++b) {
    const u32 image = (code >> (8 * b)) & 0xFFu;
    if (image) DrawCursorLayer(CursorPosition[0], CursorPosition[1], w, h, image, false);
  }
  if (const u32 image = code >> 24) DrawCursorLayer(CursorPosition[0], CursorPosition[1], w, h, image, true);
}
