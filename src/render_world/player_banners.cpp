// The banner texture's images by player number, and the compass.
#include "render_world/player_banners.h"

#include <cstring>

#include "core/file_system.h"
#include "core/resource_strings.h"
#include "core/random.h"
#include "gamedata/race_table.h"
#include "gamedata/record_entry.h"
#include "players/global_player.h"
#include "render/engine_settings.h"
#include "render/render_device.h"
#include "render/render_driver.h"
#include "render/texcoord_scale.h"

// Keeps the shared banner texture filled by player number and draws the compass. Loading runs from
// a player's race through RaceBannerPath to CopyBannerImage; clearing goes to ClearBannerImage,
// which also zeroes the images of a new texture. Both writers look up their image with BannerImage
// and do nothing when it returns null, so CreatePlayerBannerTexture has to come before the first
// load. Pixel writes stand between BeginEdit and EndEdit. The compass uses none of this state and
// draws a texture of the caller's.
CTextureRef PlayerBannerTexture;

namespace {

constexpr u32 kBannerPixels = kBannerSide * kBannerSide;

// The size test matters because the writers touch a full 32 * 32 * 4 = 4096 bytes: a shorter pixel
// buffer counts as no image.
CTextureImage* BannerImage(i32 n) {
  CTexture* banner = PlayerBannerTexture.Get();
  if (!banner || n < 0 || n >= kBannerImageCount || n >= banner->images.GetSize()) return nullptr;
  CTextureImage* image = banner->images[n];
  return image && image->pixels.size() >= kBannerPixels * 4 ? image : nullptr;
}

bool IsBannerShaped(CTextureImage* image) {
  return image && image->width == kBannerSide && image->height == kBannerSide && image->BytesPerPixel() == 4 &&
         image->pixels.size() >= kBannerPixels * 4;
}

float OverlayDepth() { return deviceCaps.alwaysDepthAvailable ? 0.001f : 0.5f; }

}  // namespace

void CreatePlayerBannerTexture() {
  PlayerBannerTexture.Attach(CTexture::Create(kBannerSide, kBannerSide, kBannerImageCount, 0, kBannerTextureName, -1));
  if (!PlayerBannerTexture) return;
  PlayerBannerTexture->SetDimensions(1, kBannerImageCount, 1, 1);
  for (i32 n = 0; n < kBannerImageCount; ++n) ClearBannerImage(n);
}

void ClearBannerImage(i32 n) {
  CTextureImage* image = BannerImage(n);
  if (!image) return;
  PlayerBannerTexture->BeginEdit();
  std::memset(image->pixels.data(), 0, kBannerPixels * 4);
  PlayerBannerTexture->EndEdit(n);
}

void CopyBannerImage(const char* textureName, i32 n) {
  if (!BannerImage(n)) return;
  CTextureRef source;
  source.Attach(CTexture::GetByName(textureName, 1, nullptr));
  if (!source) return;
  CTextureImage* from = source->images.GetSize() > 0 ? source->images[0] : nullptr;
  // A source without images gives null here and, like one of the wrong shape, clears the player's
  // image instead of leaving an old banner in it.
  if (!IsBannerShaped(from)) {
    ClearBannerImage(n);
    return;
  }
  PlayerBannerTexture->BeginEdit();
  source->BeginEdit();
  std::memcpy(BannerImage(n)->pixels.data(), from->pixels.data(), kBannerPixels * 4);
  source->EndEdit(0);
  PlayerBannerTexture->EndEdit(n);
}

CNarrowString RaceBannerPath(i32 race) {
  const CRecordEntry* record = GetRaceRecord(race);
  const char* file = record ? record->GetString(kValueRaceBanner) : nullptr;
  CNarrowString path;
  // The name comes from the parameter files: it must stay inside "Textures".
  if (!file || !*file || !IsConfinedName(file)) return path;
  // The file name goes in as an argument of "%s", so a percent sign in it is not read as a format.
  MakeResourcePath(path, kResourceTextures, "%s", file);
  return path;
}

void LoadPlayerBanner(const CGlobalPlayer& player) {
  const CNarrowString path = RaceBannerPath(i32(player.race));
  if (!path.IsEmpty()) CopyBannerImage(path.Text(), player.playerNumber);
}

void ClearPlayerBanner(const CGlobalPlayer& player) { ClearBannerImage(player.playerNumber); }

void DrawCompass(float x1, float y1, float x2, float y2, u8 direction, CTexture* texture) {
  if (!texture || !RenderDriver.RenderDrawTriangle) return;
  const float hw = (x2 - x1) / 2.0f;
  const float hh = (y2 - y1) / 2.0f;
  const float cx = x1 + hw;
  const float cy = y1 + hh;
  const float z = OverlayDepth();
  const float white[3] = {255.0f, 255.0f, 255.0f};
  const float t0 = textureAdjust.uvLeft[1] / 64.0f;
  const float t1 = (textureAdjust.uvRight[1] / 64.0f + 1.0f) * TexCoordScale;
  const float o1 = textureAdjust.xyLeft[1];
  const float o2 = textureAdjust.xyRight[1];
  // Corners left-top, right-top, left-bottom, right-bottom as offsets from the centre.
  const float offsets[4][2] = {{-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}};
  const float uv[4][2] = {{t0, t0}, {t1, t0}, {t0, t1}, {t1, t1}};
  auto drawSquare = [&](float c, float s) {
    float p[4][3];
    for (i32 k = 0; k < 4; ++k) {
      const float x = offsets[k][0];
      const float y = offsets[k][1];
      // The adjustment follows the corner's unturned side, so a corner keeps it at any direction.
      // With c 0 and s 1 the left-top corner (-hw, -hh) lands at (-hh, hw), a quarter turn
      // anticlockwise on the screen.
      p[k][0] = cx + c * x + s * y + (x < 0.0f ? o1 : o2);
      p[k][1] = cy - s * x + c * y + (y < 0.0f ? o1 : o2);
      p[k][2] = z;
    }
    RenderDriver.RenderDrawTriangle(p[0], white, uv[0][0], uv[0][1], p[1], white, uv[1][0], uv[1][1], p[2], white,
                                    uv[2][0], uv[2][1]);
    // Shares the edge between corners 1 and 2 and runs in the same turning order as the first
    // triangle.
    RenderDriver.RenderDrawTriangle(p[2], white, uv[2][0], uv[2][1], p[1], white, uv[1][0], uv[1][1], p[3], white,
                                    uv[3][0], uv[3][1]);
  };
  texture->Bind(0, kFullTextureQuality, 0);
  drawSquare(1.0f, 0.0f);
  // The image number starts at bit 12 of the frame code, so this selects image 1 for the turned
  // square.
  texture->Bind(1u << 12, kFullTextureQuality, 0);
  drawSquare(Cosine(direction), Sine(direction));
}
