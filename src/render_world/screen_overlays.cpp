// The logo fade and the texel test pattern.
#include "render_world/screen_overlays.h"

#include <cstdlib>

#include "render/engine_settings.h"
#include "render/engine_setup.h"
#include "render/render_driver.h"

// Draws the start-up logos and the texel test pattern, two overlays that share no state.
// DrawStartupLogos loads the textures it lacks, turns LogoCounter into a fade colour, draws the
// border and the tiles, then lowers the counter; it draws nothing once the counter is below 1.
// DrawTexelTestPattern builds its textures anew at each call and keeps them for the device. The
// two release functions drop the textures, and a later draw makes them again.
i32 LogoCounter = 0;
CTextureRef LogoTextures[kLogoCount];

namespace {

constexpr const char* kLogoNames[kLogoCount] = {"Textures\\logo1.tex", "Textures\\logo2.tex",
                                                 "Textures\\logo3.tex"};
constexpr float kLogoDepth = 0.001f;
constexpr float kTestDepth = 0.0005f;
constexpr u32 kLogoBlockWidth = 576;
constexpr u32 kLogoBlockHeight = 192;

// One coordinate pair serves both axes: 0 to 1 shows the whole image, 0 to 0 stretches a single
// corner texel over the sprite.
void Sprite(float x0, float x1, float y0, float y1, float u0, float u1, u32 colour) {
  if (RenderDriver.RenderDrawSprite) RenderDriver.RenderDrawSprite(x0, x1, y0, y1, u0, u1, u0, u1, colour, kLogoDepth);
}

void BindLogo(i32 k) {
  if (LogoTextures[k]) LogoTextures[k]->Bind(0);
  if (RenderDriver.RenderSetAlphaBlend) RenderDriver.RenderSetAlphaBlend();
}

// The pattern's textures live until the next pattern: a device that draws after the call
// returns would otherwise lose them.
CTextureRef texelTestTextures[5];

void TestQuad(i32 k, u32 side, float x0, float x1, float y0, float y1, float t0, float t1) {
  texelTestTextures[k].Attach(CreateTexelTestTexture(side));
  if (texelTestTextures[k]) texelTestTextures[k]->Bind(0);
  if (RenderDriver.RenderDrawQuad) RenderDriver.RenderDrawQuad(x0, x1, y0, y1, t0, t1, t0, t1, 0xFFFFFFFFu, kTestDepth);
}

}  // namespace

u32 LogoColorAt(i32 counter) {
  const i32 t = counter & 255;
  // Alpha is full while the counter is 64 to 192 and falls off on both sides: 255 gives d 127,
  // then 63, and alpha 3; 32 gives 96, then 32, and alpha 127.
  i32 d = std::abs(t - 128);
  d = (d > 64 ? d : 64) - 64;
  const u32 alpha = u32((1.0f - float(d) / 64.0f) * 255.0f);
  return alpha << 24 | 0xFFFFFFu;
}

void DrawStartupLogos() {
  if (LogoCounter < 1) {
    LogoCounter = 0;
    return;
  }
  for (i32 k = 0; k < kLogoCount; ++k)
    if (!LogoTextures[k]) LogoTextures[k].Attach(CTexture::GetByName(kLogoNames[k], 1, nullptr));
  const u32 width = screenMetrics.width;
  const u32 height = screenMetrics.height;
  const float ox = float((width - kLogoBlockWidth) / 2);
  const float oy = float((height - kLogoBlockHeight) / 2);
  const float w = float(width);
  const float h = float(height);
  const float bw = float(kLogoBlockWidth);
  const float bh = float(kLogoBlockHeight);
  const u32 colour = LogoColorAt(LogoCounter);
  BindLogo(0);
  // The side strips take the full height, the top and bottom strips just the width between them;
  // strips that overlapped would be blended twice in the corners.
  Sprite(0.0f, ox, 0.0f, h, 0.0f, 0.0f, colour);
  Sprite(ox + bw, w, 0.0f, h, 0.0f, 0.0f, colour);
  Sprite(ox, ox + bw, 0.0f, oy, 0.0f, 0.0f, colour);
  Sprite(ox, ox + bw, oy + bh, h, 0.0f, 0.0f, colour);
  for (i32 k = 0; k < kLogoCount; ++k) {
    BindLogo(k);
    const float x = ox + 192.0f * float(k);
    Sprite(x, x + 192.0f, oy, oy + bh, 0.0f, 1.0f, colour);
  }
  // From 255 the drawn values are 255, 251 and so on down to 3, which makes 64 frames; the next
  // value, -1, is set to 0 by the following call.
  LogoCounter -= 4;
}

void ReleaseLogoTextures() {
  for (CTextureRef& logo : LogoTextures) logo.Release();
}

CTexture* CreateTexelTestTexture(u32 side) {
  CTexture* texture = CTexture::Create(side, side, 1, 0, nullptr, -1);
  if (!texture || texture->images.GetSize() == 0 || !texture->images[0]) return texture;
  CTextureImage* image = texture->images[0];
  if (image->pixels.size() < std::size_t(side) * side * 4) return texture;
  u32* pixels = image->Pixels32();
  for (u32 y = 0; y < side; ++y)
    for (u32 x = 0; x < side; ++x) pixels[y * side + x] = (x & y & 1u) ? 0xFFFFFFFFu : 0xFF000000u;
  return texture;
}

void DrawTexelTestPattern() {
  const float a = textureAdjust.xyLeft[0];
  const float b = textureAdjust.xyRight[0];
  const float c = textureAdjust.uvLeft[0];
  const float d = textureAdjust.uvRight[0];
  if (RenderDriver.RenderUnbindTexture) RenderDriver.RenderUnbindTexture(nullptr);
  if (RenderDriver.RenderDrawQuad)
    RenderDriver.RenderDrawQuad(0.0f, b + 100.0f, 0.0f, 100.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0xFFFFFF00u, kTestDepth);
  TestQuad(0, 32, a, b + 32.0f, a, b + 32.0f, c, d + 1.0f);
  TestQuad(1, 32, a + 100.0f, b + 132.0f, a + 100.0f, b + 132.0f, c, d + 1.0f);
  // Twice the side halves the offsets, so the shift stays the same in texels.
  TestQuad(2, 64, a + 200.0f, b + 264.0f, a + 200.0f, b + 264.0f, c / 2.0f, d / 2.0f + 1.0f);
  // 128 pixels take coordinates 0 to 2, which repeats the 64 texels twice and keeps one texel per
  // pixel.
  TestQuad(3, 64, a + 400.0f, b + 528.0f, a + 200.0f, b + 328.0f, c / 2.0f, d / 2.0f + 2.0f);
  TestQuad(4, 128, a + 300.0f, b + 428.0f, a + 300.0f, b + 428.0f, c / 4.0f, d / 4.0f + 1.0f);
}

void ReleaseTexelTestTextures() {
  for (CTextureRef& texture : texelTestTextures) texture.Release();
}
