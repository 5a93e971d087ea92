// The colour map's texels, the slope factors, the shade texture build and the level's
// terrain shading served to the level model.
#include "terrain/colour_map.h"

#include <algorithm>
#include <cmath>

#include "gamedata/cell_map_services.h"
#include "gamedata/cell_maps.h"
#include "gamedata/worlds.h"
#include "terrain/surface_textures.h"
#include "terrain/terrain_core.h"

float SlopeFactors[256 * 256] = {};

namespace {

constexpr u32 kShadeTileMask = 0x1FF;
constexpr u32 kShadeOpaque = 0xFF000000;
// The sun along (-1, -1, 1) / sqrt(3), written through c = 1 / sqrt(0.75).
const float kSunScale = 1.0f / std::sqrt(0.75f);
constexpr float kShadeFloor = 0.2f;

i32 ShadeOnMap(i32 v) { return std::clamp(v, 0, kMapSize - 1); }
float Height(i32 x, i32 y) { return float(cellMaps.altitude[CellIndex(ShadeOnMap(x), ShadeOnMap(y))]); }
bool UnderWater(i32 x, i32 y) {
  const i32 at = CellIndex(ShadeOnMap(x), ShadeOnMap(y));
  return cellMaps.altitude[at] < WaterSurfaceAt(at);
}

// The last texel of the image a frame code picks (the smallest level of a mip-mapped one);
// opaque black when the texture has no such image or it holds no pixels.
u32 LastTexel(CTexture& texture, u32 code) {
  const u32 index = texture.ImageIndex(code);
  if (index >= u32(texture.images.GetSize())) return kShadeOpaque;
  const CTextureImage* image = texture.images[i32(index)];
  if (image == nullptr || image->BytesPerPixel() != 4 || image->pixels.size() < 4) return kShadeOpaque;
  u32 texel = 0;
  std::memcpy(&texel, image->pixels.data() + (image->pixels.size() / 4 - 1) * 4, 4);
  return texel;
}

u32 Shaded(u32 colour, float shade) {
  auto channel = [&](u32 shift) { return u32(float((colour >> shift) & 0xFF) * shade) << shift; };
  return kShadeOpaque | channel(16) | channel(8) | channel(0);
}

CCellRect LevelRect(const CLevelMaps& level) { return ClampToMap(level.rect); }

// The shade of cell (x, y) of the level whose rectangle on the map is r.
float ShadeInRect(const CCellRect& r, i32 x, i32 y) {
  const i32 right = x + 1 >= r.x1 ? x : x + 1, left = x - 1 < r.x0 ? x : x - 1;
  const i32 down = y + 1 >= r.y1 ? y : y + 1, up = y - 1 < r.y0 ? y : y - 1;
  const float lit = 128.0f + (Height(right, y) - Height(left, y)) / 2.0f + (Height(x, down) - Height(x, up)) / 2.0f;
  const float shade = kShadeFloor + SlopeFactors[CellIndex(ShadeOnMap(x), ShadeOnMap(y))] * kSunScale * lit;
  return std::clamp(shade, 0.0f, 1.0f);
}

}  // namespace

float colour_map::CellShade(const CLevelMaps& level, i32 x, i32 y) { return ShadeInRect(LevelRect(level), x, y); }

bool FillColourMap(const CLevelMaps& level, i32 x0, i32 y0, i32 x1, i32 y1, u32* texels) {
  CTexture* tiles = SurfaceTextures.tiles.Get();
  CTexture* water = SurfaceTextures.water.Get();
  if (tiles == nullptr || water == nullptr || texels == nullptr) return false;
  const CCellRect r = LevelRect(level);
  const u32 waterColour = LastTexel(*water, 0) | kShadeOpaque;
  x0 = std::max(x0, r.x0);
  y0 = std::max(y0, r.y0);
  x1 = std::min(x1, r.x1);
  y1 = std::min(y1, r.y1);
  // Each tile's colour is looked up once; the texels are written row by row, as they lie.
  u32 tileColours[kShadeTileMask + 1];
  bool tileKnown[kShadeTileMask + 1] = {};
  for (i32 y = y0; y < y1; ++y) {
    for (i32 x = x0; x < x1; ++x) {
      const i32 right = x + 1 >= r.x1 ? x : x + 1, down = y + 1 >= r.y1 ? y : y + 1;
      u32 texel = waterColour;
      if (!(UnderWater(x, y) && UnderWater(right, y) && UnderWater(x, down) && UnderWater(right, down))) {
        const u32 tile = cellMaps.tileChoice[CellIndex(x, y)] & kShadeTileMask;
        if (!tileKnown[tile]) {
          tileColours[tile] = LastTexel(*tiles, tile);
          tileKnown[tile] = true;
        }
        texel = Shaded(tileColours[tile], ShadeInRect(r, x, y));
      }
      const i32 column = x - r.x0, row = y - r.y0;
      if (column < kColourMapSide && row < kColourMapSide) texels[row * kColourMapSide + column] = texel;
    }
  }
  return true;
}

void CTerrainX::RecomputeShading(CLevelMaps& level, const CCellRect& rect, i32 flag) {
  if (flag != 0) return;
  const CCellRect L = LevelRect(level);
  i32 xs = std::max(rect.x0 + 1, L.x0 + 1), xe = std::min(rect.x1 - 1, L.x1 - 1);
  i32 ys = std::max(rect.y0 + 1, L.y0 + 1), ye = std::min(rect.y1 - 1, L.y1 - 1);
  auto zeroColumn = [&](i32 x) {
    for (i32 y = ys; y <= ye; ++y) SlopeFactors[CellIndex(x, y)] = 0.0f;
  };
  auto zeroRow = [&](i32 y) {
    for (i32 x = xs; x <= xe; ++x) SlopeFactors[CellIndex(x, y)] = 0.0f;
  };
  // The level's edge lines have no neighbour on one side: factor 0.
  if (xs == L.x0 + 1) zeroColumn(xs++);
  if (xe == L.x1 - 1) zeroColumn(xe--);
  if (ys == L.y0 + 1) zeroRow(ys++);
  if (ye == L.y1 - 1) zeroRow(ye--);
  for (i32 y = ys; y < ye; ++y) {
    for (i32 x = xs; x < xe; ++x) {
      const float dx = Height(x + 1, y) - Height(x - 1, y);
      const float dy = Height(x, y + 1) - Height(x, y - 1);
      SlopeFactors[CellIndex(x, y)] = 1.0f / std::sqrt(dx * dx + dy * dy + 65536.0f);
    }
  }
}

bool CTerrainX::BuildShadeTexture(CLevelMaps& level, CRefPtr<CTexture>& holder) {
  holder.Release();
  if (!SurfaceTextures.tiles || !SurfaceTextures.water) return false;
  holder.Attach(CTexture::Create(kColourMapSide, kColourMapSide, 1, 0, nullptr, -1));
  if (!holder) return false;
  return RefreshShadeTexture(level, LevelRect(level), holder);
}

bool CTerrainX::RefreshShadeTexture(CLevelMaps& level, const CCellRect& rect, CRefPtr<CTexture>& holder) {
  CRefPtr<CTexture> texture(holder.Get());
  const i32 image = texture ? i32(texture->ImageIndex(0)) : -1;
  if (image < 0 || image >= texture->images.GetSize() || texture->images[image] == nullptr ||
      texture->images[image]->pixels.size() < std::size_t(kColourMapSide * kColourMapSide * 4)) {
    return false;
  }
  texture->BeginEdit();
  const bool filled = FillColourMap(level, rect.x0, rect.y0, rect.x1, rect.y1, texture->images[image]->Pixels32());
  // The renderer makes the driver texture again from the new texels at its next use.
  texture->EndEdit(image);
  return filled;
}
