// The frame's cell batches: every visible cell as two triangles of its kind and tile texture,
// the cells that touch water as underwater ground plus a flat water quad.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "render/debug_text.h"
#include "terrain/lighting_vectors.h"
#include "terrain/terrain_batch_sets.h"
#include "terrain/terrain_console.h"
#include "terrain/terrain_core.h"
#include "terrain/terrain_vertex.h"
#include "terrain/tile_orientation.h"
#include "terrain/visibility_map.h"

namespace {

constexpr u32 kTileIndexMask = 0x1FF;
constexpr u32 kCellDiagonal = 0x8000;

// The corners (0 (x, y), 1 (x+1, y), 2 (x, y+1), 3 (x+1, y+1)) of the two triangles.
constexpr u32 kSplitOnDiagonal[6] = {0, 1, 2, 2, 1, 3};
constexpr u32 kSplitOtherwise[6] = {0, 1, 3, 0, 3, 2};

u32 ChannelByte(float value) { return u32(std::clamp(value * 255.0f, 0.0f, 255.0f)); }

u32 PackLight(const CCellLight& light) {
  return ChannelByte(light.brightness) << 24 | ChannelByte(light.r) << 16 | ChannelByte(light.g) << 8 |
         ChannelByte(light.b);
}

float WaterAt(i32 at) { return float(WaterSurfaceAt(at)); }

struct CCellCorners {
  TerrainVertex vertex[4];
  i32 index[4] = {};  // into the level maps
};

void BuildCorners(i32 x, i32 y, u32 attribute, CCellCorners& corners) {
  const float* tile = TileOrientationTable[TileOrientationOf(attribute)];
  for (u32 c = 0; c < 4; ++c) {
    const i32 px = x + i32(c & 1);
    const i32 py = y + i32(c >> 1);
    const i32 at = CellIndex(px, py);
    const i32 table = px * kTerrainGridSize + py;
    TerrainVertex& v = corners.vertex[c];
    v.x = float(px);
    v.y = float(py);
    v.z = float(cellMaps.altitude[at]) / 256.0f;
    v.colour = PackLight(CTerrainX::cellLights[at]);
    std::memcpy(v.lighting[0], LightingVectors.first[table], sizeof v.lighting[0]);
    std::memcpy(v.lighting[1], LightingVectors.second[table], sizeof v.lighting[1]);
    std::memcpy(v.lighting[2], LightingVectors.third[table], sizeof v.lighting[2]);
    v.u = tile[2 * c];
    v.v = tile[2 * c + 1];
    v.s = float(c & 1);
    v.t = float(c >> 1);
    corners.index[c] = at;
  }
}

void AddSix(const CCellCorners& corners, u32 attribute, u32 kind) {
  const u32* split = (attribute & kCellDiagonal) != 0 ? kSplitOnDiagonal : kSplitOtherwise;
  CTerrainBatch::Record six[6];
  for (u32 i = 0; i < 6; ++i) std::memcpy(six[i].words, &corners.vertex[split[i]], sizeof(TerrainVertex));
  TerrainBatchSet.AddCellQuad(six, attribute & kTileIndexMask, kind);
}

// The ground under water with its depth factor and depth limit, then the water quad.
void AddWaterCell(i32 x, i32 y, u32 attribute, CCellCorners& corners) {
  const float* shading = CTerrainX::UnderwaterShading();  // scale, exponent, offset
  const float limit = float(UnderwaterDepthLimit);
  for (u32 c = 0; c < 4; ++c) {
    TerrainVertex& v = corners.vertex[c];
    const float water = WaterAt(corners.index[c]);
    const float altitude = float(cellMaps.altitude[corners.index[c]]);
    const float depth = std::max(water - altitude, 0.0f);
    const float f = std::clamp(std::pow(depth, shading[1]) * shading[0] + shading[2], 0.0f, 1.0f);
    v.underwater = 1.0f - f;
    if (altitude + limit < water) v.z = (water - limit) / 256.0f;
  }
  AddSix(corners, attribute, kUnderwaterKind);

  const u32 tiling = std::max(WaterTextureTiling, 1u);
  const float step = 1.0f / float(tiling);
  const float surface = WaterAt(corners.index[0]) / 256.0f;
  CTerrainBatch::Record quad[4];
  for (u32 c = 0; c < 4; ++c) {
    TerrainVertex v;
    v.x = float(x + i32(c & 1));
    v.y = float(y + i32(c >> 1));
    v.z = surface;
    v.colour = ChannelByte(CTerrainX::cellLights[corners.index[c]].brightness) << 24;
    v.u = float(u32(x) % tiling) * step + ((c & 1) != 0 ? step : 0.0f);
    v.v = float(u32(y) % tiling) * step + ((c >> 1) != 0 ? step : 0.0f);
    std::memcpy(quad[c].words, &v, sizeof v);
  }
  TerrainBatchSet.AddCellQuad(quad, attribute & kTileIndexMask, kWaterKind);
}

bool AnyCornerTranslucent(const CCellCorners& corners) {
  for (const TerrainVertex& v : corners.vertex) {
    if ((v.colour >> 24) < BlendAlphaThreshold) return true;
  }
  return false;
}

}  // namespace

void CTerrainX::BuildCellBatches() {
  const i32 right = currentWorld != nullptr ? currentWorld->rect.x1 : kMapSize;
  const i32 bottom = currentWorld != nullptr ? currentWorld->rect.y1 : kMapSize;
  const CVisibleArea area = visibleArea;
  const i32 yFirst = std::max(area.y0 - 1, 0);
  const i32 yLast = std::min({area.y1, 254, bottom - 2});
  const i32 xFirst = std::max(area.x0 - 1, 1);
  const i32 xLast = std::min({area.x1, 254, right - 2});
  CCellCorners corners;
  for (i32 y = yFirst; y <= yLast; ++y) {
    for (i32 x = xFirst; x <= xLast; ++x) {
      if (!VisibilityMap.Drawn(x, y)) continue;
      const u32 attribute = cellMaps.tileChoice[CellIndex(x, y)];
      BuildCorners(x, y, attribute, corners);
      if (CTerrainX::IsNearWater(x, y) != 0) {
        AddWaterCell(x, y, attribute, corners);
      } else {
        AddSix(corners, attribute, AnyCornerTranslucent(corners) ? kBlendedKind : kTerrainKind);
      }
    }
  }
  DebugTextPrintAt(13, 27, "Num TBuffers: >%d<", i32(TerrainBatchSet.BatchCount(kTerrainKind)));
  DebugTextPrintAt(13, 28, "Num UWBuffers:>%d<", i32(TerrainBatchSet.BatchCount(kUnderwaterKind)));
  DebugTextPrintAt(13, 29, "Num WBuffers: >%d<", i32(TerrainBatchSet.BatchCount(kWaterKind)));
  TerrainBatchSet.UploadAll();
}
