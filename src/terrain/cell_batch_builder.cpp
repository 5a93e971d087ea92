// The frame's cell batches: every visible cell as two triangles of its kind and tile texture,
// the cells that touch water as underwater ground plus a flat water quad.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <vector>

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

// A grid point's fields, the same in the four cells around it: made once a frame per point,
// with its underwater depth factor and lowered height made when a cell by water first asks.
struct CGridPoint {
  TerrainVertex vertex;  // without the cell's u, v, s and t
  i32 at = 0;            // into the level maps
  bool depthMade = false;
  float underwater = 0.0f;
  float underwaterZ = 0.0f;
};

void MakeGridPoint(i32 px, i32 py, CGridPoint& point) {
  const i32 at = CellIndex(px, py);
  const i32 table = px * kTerrainGridSize + py;
  point = CGridPoint();
  TerrainVertex& v = point.vertex;
  v.x = float(px);
  v.y = float(py);
  v.z = float(cellMaps.altitude[at]) / 256.0f;
  v.colour = PackLight(CTerrainX::cellLights[at]);
  std::memcpy(v.lighting[0], LightingVectors.first[table], sizeof v.lighting[0]);
  std::memcpy(v.lighting[1], LightingVectors.second[table], sizeof v.lighting[1]);
  std::memcpy(v.lighting[2], LightingVectors.third[table], sizeof v.lighting[2]);
  point.at = at;
}

void MakeUnderwaterDepth(CGridPoint& point) {
  const float* shading = CTerrainX::UnderwaterShading();  // scale, exponent, offset
  const float limit = float(UnderwaterDepthLimit);
  const float water = WaterAt(point.at);
  const float altitude = float(cellMaps.altitude[point.at]);
  const float depth = std::max(water - altitude, 0.0f);
  const float f = std::clamp(std::pow(depth, shading[1]) * shading[0] + shading[2], 0.0f, 1.0f);
  point.underwater = 1.0f - f;
  point.underwaterZ = altitude + limit < water ? (water - limit) / 256.0f : point.vertex.z;
  point.depthMade = true;
}

// The frame's grid rows: the points of the cell row's top and bottom edges, and whether the
// cells of the rows above, at and below it lie under water.
class CGridRows {
 public:
  // Columns xFirst to xLast of cells, so points xFirst to xLast + 1; no row yet.
  void Start(i32 xFirst, i32 xLast) {
    first = xFirst;
    count = xLast - xFirst + 2;
    for (auto& row : points) row.resize(size_t(count));
    for (auto& row : wet) row.resize(size_t(count + 2));
    row = kNoRow;
  }
  // On to cell row y; from the row before it only the new edge is made.
  void MoveTo(i32 y) {
    if (row != kNoRow && y == row + 1) {
      std::swap(points[0], points[1]);
      std::rotate(std::begin(wet), std::begin(wet) + 1, std::end(wet));
    } else {
      FillPoints(points[0], y);
      FillWet(wet[0], y - 1);
      FillWet(wet[1], y);
    }
    FillPoints(points[1], y + 1);
    FillWet(wet[2], y + 1);
    row = y;
  }
  // Corner c of cell x: 0 (x, y), 1 (x+1, y), 2 (x, y+1), 3 (x+1, y+1).
  CGridPoint& Corner(i32 x, u32 c) { return points[c >> 1][size_t(x - first + i32(c & 1))]; }
  // A cell of the 3 x 3 around (x, y) under water, as CTerrainX::IsNearWater.
  bool NearWater(i32 x) const {
    const size_t at = size_t(x - first);  // wet rows start at column first - 1
    for (const auto& row : wet)
      if ((row[at] | row[at + 1] | row[at + 2]) != 0) return true;
    return false;
  }

 private:
  void FillPoints(std::vector<CGridPoint>& row, i32 py) {
    for (i32 i = 0; i < count; ++i) MakeGridPoint(first + i, py, row[size_t(i)]);
  }
  void FillWet(std::vector<u8>& row, i32 py) {
    if (py < 0 || py >= kMapSize) {
      std::fill(row.begin(), row.end(), u8(0));
      return;
    }
    for (i32 i = 0; i < count + 2; ++i) {
      const i32 px = first - 1 + i;
      bool under = false;
      if (px >= 0 && px < kMapSize) {
        const i32 at = CellIndex(px, py);
        under = WaterSurfaceAt(at) > cellMaps.altitude[at];
      }
      row[size_t(i)] = under ? 1 : 0;
    }
  }

  static constexpr i32 kNoRow = -1000;
  i32 first = 0;
  i32 count = 0;
  i32 row = kNoRow;
  std::vector<CGridPoint> points[2];
  std::vector<u8> wet[3];
};

// A cell's four grid points, corner c at (x + (c & 1), y + (c >> 1)), and its tile's
// coordinates at them.
struct CCellCorners {
  CGridPoint* point[4] = {};
  const float* tile = nullptr;
};

void FindCorners(CGridRows& rows, i32 x, u32 attribute, CCellCorners& corners) {
  corners.tile = TileOrientationTable[TileOrientationOf(attribute)];
  for (u32 c = 0; c < 4; ++c) corners.point[c] = &rows.Corner(x, c);
}

template <class T>
void PutField(CTerrainBatch::Record& record, std::size_t offset, const T& value) {
  std::memcpy(reinterpret_cast<u8*>(record.words) + offset, &value, sizeof value);
}

// The two triangles' corners written straight into the batch: each its grid point with the
// cell's tile coordinates and corner offsets, under water with the depth factor and height.
void AddSix(const CCellCorners& corners, u32 attribute, u32 kind) {
  CTerrainBatch::Record* six = TerrainBatchSet.AppendCellQuad(attribute & kTileIndexMask, kind);
  if (six == nullptr) return;
  const u32* split = (attribute & kCellDiagonal) != 0 ? kSplitOnDiagonal : kSplitOtherwise;
  const bool underwater = kind == kUnderwaterKind;
  for (u32 i = 0; i < 6; ++i) {
    const u32 c = split[i];
    const CGridPoint& point = *corners.point[c];
    CTerrainBatch::Record& record = six[i];
    std::memcpy(record.words, &point.vertex, sizeof(TerrainVertex));
    PutField(record, offsetof(TerrainVertex, u), corners.tile[2 * c]);
    PutField(record, offsetof(TerrainVertex, v), corners.tile[2 * c + 1]);
    PutField(record, offsetof(TerrainVertex, s), float(c & 1));
    PutField(record, offsetof(TerrainVertex, t), float(c >> 1));
    if (underwater) {
      PutField(record, offsetof(TerrainVertex, underwater), point.underwater);
      PutField(record, offsetof(TerrainVertex, z), point.underwaterZ);
    }
  }
}

// The ground under water with its depth factor and depth limit, then the water quad.
void AddWaterCell(i32 x, i32 y, u32 attribute, const CCellCorners& corners) {
  for (CGridPoint* point : corners.point)
    if (!point->depthMade) MakeUnderwaterDepth(*point);
  AddSix(corners, attribute, kUnderwaterKind);

  CTerrainBatch::Record* quad = TerrainBatchSet.AppendCellQuad(attribute & kTileIndexMask, kWaterKind);
  if (quad == nullptr) return;
  const u32 tiling = std::max(WaterTextureTiling, 1u);
  const float step = 1.0f / float(tiling);
  const float surface = WaterAt(corners.point[0]->at) / 256.0f;
  for (u32 c = 0; c < 4; ++c) {
    TerrainVertex v;
    v.x = float(x + i32(c & 1));
    v.y = float(y + i32(c >> 1));
    v.z = surface;
    v.colour = ChannelByte(CTerrainX::cellLights[corners.point[c]->at].brightness) << 24;
    v.u = float(u32(x) % tiling) * step + ((c & 1) != 0 ? step : 0.0f);
    v.v = float(u32(y) % tiling) * step + ((c >> 1) != 0 ? step : 0.0f);
    std::memcpy(quad[c].words, &v, sizeof v);
  }
}

bool AnyCornerTranslucent(const CCellCorners& corners) {
  for (const CGridPoint* point : corners.point) {
    if ((point->vertex.colour >> 24) < BlendAlphaThreshold) return true;
  }
  return false;
}

CGridRows gridRows;

}  // namespace

void CTerrainX::BuildCellBatches() {
  // The frame's cells replace the last frame's, also where no render path drew and emptied
  // them: kept, they would pile up frame after frame.
  for (u32 kind : {kTerrainKind, kUnderwaterKind, kWaterKind, kBlendedKind}) TerrainBatchSet.ResetKind(kind);
  const i32 right = currentWorld != nullptr ? currentWorld->rect.x1 : kMapSize;
  const i32 bottom = currentWorld != nullptr ? currentWorld->rect.y1 : kMapSize;
  const CVisibleArea area = visibleArea;
  const i32 yFirst = std::max(area.y0 - 1, 0);
  const i32 yLast = std::min({area.y1, 254, bottom - 2});
  const i32 xFirst = std::max(area.x0 - 1, 1);
  const i32 xLast = std::min({area.x1, 254, right - 2});
  CCellCorners corners;
  if (xFirst <= xLast) gridRows.Start(xFirst, xLast);
  for (i32 y = yFirst; y <= yLast && xFirst <= xLast; ++y) {
    gridRows.MoveTo(y);
    for (i32 x = xFirst; x <= xLast; ++x) {
      if (!VisibilityMap.Drawn(x, y)) continue;
      const u32 attribute = cellMaps.tileChoice[CellIndex(x, y)];
      FindCorners(gridRows, x, attribute, corners);
      if (gridRows.NearWater(x)) {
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
