/*
 * Finds the sprite offsets with which the device reproduces a texture most exactly.
 * CalibrateTextureOffsets draws a grid of pattern sprites, one for each pairing of filter mode and
 * offset variant, captures the back buffer, scores the sprites against the pattern's texels and
 * writes the winners to textureAdjust. Drawing and scoring share the sprite number k, so both must
 * walk modes and variants in the same order. textureCalibrationPending stays set until a
 * measurement succeeds or the screen proves too small.
 */
#include "render/texture_calibration.h"

#include <vector>

#include "core/trace_log.h"
#include "platform/threads.h"
#include "render/engine_settings.h"
#include "render/engine_setup.h"
#include "render/measured_texture_adjust.h"
#include "render/render_driver.h"
#include "render/render_engine.h"
#include "render/texture_cache.h"

void (*textureCalibrationWait)(u32 milliseconds) = platform::Sleep;

namespace {

constexpr u32 kWhite = 0xFFFFFFFF;
constexpr u32 kBlack = 0xFF000000;
constexpr u32 kPauseMs = 1000;
constexpr u32 kFilterModes = 2;
// Lies between the largest real error, 32 * 32 * 3 * 248 * 248 = 188,940,288, and kSpilled, so a
// spilled sprite can never win. If all of them spill, winner stays 0 and index 0 of both candidate
// tables is used.
constexpr u64 kNoMatchYet = 0x00FFFFFFFFFFFFFFull;
constexpr u64 kSpilled = ~0ull;

u32 Field(u32 variant, u32 which) { return (variant >> (3 * which)) & 7; }

CTexture* MakePatternTexture() {
  CTexture* texture = CTexture::Create(kCalibrationSide, kCalibrationSide, 1, 0, nullptr, -1);
  texture->BeginEdit();
  u32* texels = texture->images[0]->Pixels32();
  for (u32 r = 0; r < kCalibrationSide; ++r)
    for (u32 c = 0; c < kCalibrationSide; ++c) texels[r * kCalibrationSide + c] = CalibrationPatternTexel(r, c);
  texture->EndEdit(0);
  return texture;
}

// False when the frame could not begin.
bool DrawTestPicture(CTexture* test, u32 width, u32 height) {
  ++RenderFrameNumber;
  const CColor black{0.0f, 0.0f, 0.0f, 1.0f};
  if (RenderDriver.RenderBeginFrame(&black, 1) == 0) return false;
  RenderDriver.RenderUnbindTexture(nullptr);
  // Blackens the whole screen first, because VariantError takes any lit pixel beside a sprite for
  // a spill.
  RenderDriver.RenderDrawSprite(0.0f, float(width), 0.0f, float(height), 0, 0, 0, 0, kBlack, 0.001f);
  // Runs on across the modes: sprites 0 to 80 belong to mode 0, sprites 81 to 161 to mode 1.
  u32 k = 0;
  for (u32 p = 0; p < kFilterModes; ++p) {
    RenderDriver.RenderSetFiltering(p);
    for (u32 n = 0; n < kCalibrationVariantCount; ++n, ++k) {
      const u32 i = CalibrationVariantNumber(n);
      i32 x = 0, y = 0;
      CalibrationSpriteCorner(k, &x, &y);
      const float xyLeft = kCalibrationXyCandidates[Field(i, 0)];
      const float xyRight = kCalibrationXyCandidates[Field(i, 1)];
      const float uvLeft = kCalibrationUvCandidates[Field(i, 2)];
      const float uvRight = kCalibrationUvCandidates[Field(i, 3)];
      test->Bind(0, kFullTextureQuality, 0);
      // The left offsets serve the top edge as well and the right offsets the bottom edge, so four
      // fields describe all the sides.
      RenderDriver.RenderDrawSprite(float(x) + xyLeft, float(x + 32) + xyRight, float(y) + xyLeft,
                                    float(y + 32) + xyRight, uvLeft, 1.0f + uvRight, uvLeft, 1.0f + uvRight, kWhite,
                                    0.001f);
    }
  }
  RenderDriver.RenderEndFrame(0);
  RenderDriver.RenderClearBatchCache();
  // The pause lets a visible device settle; a back buffer nobody sees has nothing to wait for.
  if (DeviceShowsFrames()) textureCalibrationWait(kPauseMs);
  return true;
}

// Sums the squared differences of the three colour bytes over the sprite's 32 x 32 pixels, then
// looks at the one-pixel border around it. The border is read without a bounds check, which relies
// on the grid's margins and the minimum screen size.
u64 VariantError(const std::vector<u32>& captured, u32 width, i32 x, i32 y, const u32* reference) {
  u64 error = 0;
  for (u32 r = 0; r < kCalibrationSide; ++r) {
    for (u32 c = 0; c < kCalibrationSide; ++c) {
      const u32 pixel = captured[size_t(y + i32(r)) * width + size_t(x) + c];
      const u32 texel = reference[r * kCalibrationSide + c];
      for (u32 shift : {0u, 8u, 16u}) {
        // Only the upper five bits count, so values within the same step of 8 are equal. A white
        // texel captured as black adds 3 * 248 * 248 = 184,512.
        const i64 d = i64((pixel >> shift) & 0xF8) - i64((texel >> shift) & 0xF8);
        error += u64(d * d);
      }
    }
  }
  // A pixel is lit once a colour byte reaches 16; darker noise is let through.
  auto lit = [&](i32 px, i32 py) { return (captured[size_t(py) * width + size_t(px)] & 0x00F0F0F0) != 0; };
  for (i32 r = 0; r < i32(kCalibrationSide) && error != kSpilled; ++r) {
    if (lit(x - 1, y + r) || lit(x + 32, y + r) || lit(x + r, y - 1) || lit(x + r, y + 32)) error = kSpilled;
  }
  return error;
}

void MeasureWinners(const std::vector<u32>& captured, u32 width, CTexture* reference) {
  reference->BeginEdit();
  const u32* texels = reference->images[0]->Pixels32();
  u32 k = 0;
  for (u32 p = 0; p < kFilterModes; ++p) {
    u64 best = kNoMatchYet;
    u32 winner = 0;
    for (u32 n = 0; n < kCalibrationVariantCount; ++n, ++k) {
      const u32 i = CalibrationVariantNumber(n);
      i32 x = 0, y = 0;
      CalibrationSpriteCorner(k, &x, &y);
      const u64 error = VariantError(captured, width, x, y, texels);
      // On equal errors the earlier variant stays the winner.
      if (error < best) {
        best = error;
        winner = i;
      }
    }
    textureAdjust.xyLeft[p] = kCalibrationXyCandidates[Field(winner, 0)];
    textureAdjust.xyRight[p] = kCalibrationXyCandidates[Field(winner, 1)];
    textureAdjust.uvLeft[p] = kCalibrationUvCandidates[Field(winner, 2)];
    textureAdjust.uvRight[p] = kCalibrationUvCandidates[Field(winner, 3)];
  }
  reference->EndEdit(0);
}

}  // namespace

u32 CalibrationVariantNumber(u32 n) {
  // For n = 50 the base-3 digits, lowest first, are 2, 1, 2, 1, giving 2 + 8 + 128 + 512 = 650;
  // Field takes them apart again.
  return (n % 3) | ((n / 3) % 3) << 3 | ((n / 9) % 3) << 6 | ((n / 27) % 3) << 9;
}

// A white left column, a white 8 x 8 corner and a three-texel triangle in each 4 x 4 cell make the
// picture lopsided, so a shifted or stretched copy differs from it. Row 9, column 10 has
// remainders 1 and 2 and is white; row 10, column 10 has 2 and 2 and is black.
u32 CalibrationPatternTexel(u32 row, u32 column) {
  if (column == 0 || (row < 8 && column < 8)) return kWhite;
  const u32 r = row % 4;
  const u32 c = column % 4;
  return r != 0 && c != 0 && r + c < 4 ? kWhite : kBlack;
}

// Sprites of 32 pixels sit 40 apart, starting at 2. The last column begins at 602 and the last row
// at 402, so the borders checked for spills reach x = 634 and y = 434, just inside the minimum
// screen of 635 x 435.
void CalibrationSpriteCorner(u32 k, i32* x, i32* y) {
  *x = i32(k % 16) * 40 + 2;
  *y = i32(k / 16) * 40 + 2;
}

void CalibrateTextureOffsets() {
  if (textureCalibrationPending == 0) return;
  const u32 width = screenMetrics.width;
  const u32 height = screenMetrics.height;
  if (width < kCalibrationMinWidth || height < kCalibrationMinHeight) {
    WriteTraceLog("Texture offsets not measured: the screen of %u x %u is smaller than %u x %u\n", width, height,
                  kCalibrationMinWidth, kCalibrationMinHeight);
    textureCalibrationPending = 0;
    return;
  }
  // The pending mark stays set here, as it does when a frame cannot begin, so the next call tries
  // again.
  if (RenderDriver.RenderBeginFrame == nullptr) return;
  CTexture* test = MakePatternTexture();
  CTexture* reference = MakePatternTexture();
  bool drawn = true;
  for (int pass = 0; pass < 2 && drawn; ++pass) drawn = DrawTestPicture(test, width, height);
  if (drawn) {
    std::vector<u32> captured(size_t(width) * height, 0);
    RenderDriver.RenderCaptureBackBuffer(0, 0, i32(width) - 1, i32(height) - 1, captured.data());
    MeasureWinners(captured, width, reference);
    RenderDriver.RenderSetFiltering(1);
    textureCalibrationPending = 0;
    // Only a shown device made the pauses that a later start is spared.
    if (DeviceShowsFrames()) KeepMeasuredTextureAdjust();
  }
  // Reached whether or not the drawing worked: these are the only references, and dropping them
  // also takes both textures out of the cache.
  test->Release();
  reference->Release();
}
