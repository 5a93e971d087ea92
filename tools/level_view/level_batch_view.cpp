/*
 * Draws the level's terrain through the shared TerrainBatchSet, with two small shaders that output
 * just a transformed position and a ready-made colour. Build turns each cell of the first world's
 * rectangle into two triangles, with heights and tiles from cellMaps and the shading already
 * worked into the vertex colours. Draw uploads those batches, hands the camera's matrix to the
 * vertex shader and draws them. Build therefore has to run before Draw, and again when the maps
 * change, while a camera move needs only another Draw.
 */
#include "level_view/level_batch_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "level_view/level_view_shading.h"
#include "platform/shader_asm.h"
#include "render/render_device.h"
#include "render/render_state.h"
#include "terrain/terrain_batch_sets.h"
#include "terrain/terrain_core.h"
#include "terrain/tile_orientation.h"

namespace level_view {

namespace gfx = platform::gfx;

namespace {

// The four dot products multiply the position by c0 to c3, which Draw fills with the matrix
// columns. Only registers 0 and 2 are read; the rest of the vertex is declared to match the layout
// of the batch.
constexpr const char* kBatchVertexShader =
    "vs.1.1\ndp4 oPos.x, v0, c0\ndp4 oPos.y, v0, c1\ndp4 oPos.z, v0, c2\ndp4 oPos.w, v0, c3\nmov oD0, v2\n";
constexpr const char* kBatchPixelShader = "ps.1.1\nmov r0, v0\n";
// Every field of the 88-byte cell vertex in order.
constexpr u32 kBatchDeclaration[] = {
    gfx::DeclStream(0),
    gfx::DeclRegister(0, gfx::kDeclFloat3),  // position
    gfx::DeclRegister(1, gfx::kDeclFloat3),  // reserved
    gfx::DeclRegister(2, gfx::kDeclColor),
    gfx::DeclRegister(3, gfx::kDeclFloat3),  // the three lighting vectors
    gfx::DeclRegister(4, gfx::kDeclFloat3),
    gfx::DeclRegister(5, gfx::kDeclFloat3),
    gfx::DeclRegister(6, gfx::kDeclFloat2),  // tile u, v
    gfx::DeclRegister(7, gfx::kDeclFloat2),  // underwater factor, reserved
    gfx::DeclRegister(8, gfx::kDeclFloat2),  // corner offsets s, t
    gfx::kDeclEnd,
};
// One tile choice word holds both values: 0x8005 means tile index 5 with the diagonal flag set.
constexpr u32 kTileIndexMask = 0x1FF;
constexpr u32 kDiagonalBit = 0x8000;

// Offsets are in bytes from the start of the record, and memcpy stores the float's bits without
// reading the words through a pointer of another type.
void PutFloat(CTerrainBatch::Record& record, u32 offset, float value) {
  std::memcpy(reinterpret_cast<u8*>(record.words) + offset, &value, 4);
}
void PutWord(CTerrainBatch::Record& record, u32 offset, u32 value) {
  std::memcpy(reinterpret_cast<u8*>(record.words) + offset, &value, 4);
}

// Bit 0 of corner steps in x and bit 1 in y, so corner 2 of cell (5, 7) is the point (5, 8). Map
// reads are clamped to the last row and column, but the position is not: a cell on the map's edge
// keeps its full size and repeats the edge's height and normal.
CTerrainBatch::Record Corner(i32 x, i32 y, u32 corner, u32 orientation, const float base[3]) {
  CTerrainBatch::Record record{};
  const i32 gx = std::min(x + i32(corner & 1), kMapSize - 1);
  const i32 gy = std::min(y + i32(corner >> 1), kMapSize - 1);
  PutFloat(record, 0, float(x + i32(corner & 1)));
  PutFloat(record, 4, float(y + i32(corner >> 1)));
  // Altitudes are stored in 256ths of a unit, so 384 becomes 1.5.
  PutFloat(record, 8, float(cellMaps.altitude[CellIndex(gx, gy)]) / 256.0f);
  float normal[3];
  CTerrainX::ComputePointNormal(&normal[0], &normal[1], &normal[2], gx, gy);
  // The offsets follow the declaration: two three-float fields end at byte 24, the colour and the
  // three lighting vectors end at 64, and the corner offsets take 80 to 87. Fields not written
  // stay zero from the record's initialisation.
  PutWord(record, 24, ShadedColour(base, normal));
  PutFloat(record, 64, TileOrientationTable[orientation][2 * corner]);
  PutFloat(record, 68, TileOrientationTable[orientation][2 * corner + 1]);
  PutFloat(record, 80, float(corner & 1));
  PutFloat(record, 84, float(corner >> 1));
  return record;
}

}  // namespace

// A handle of 0 means that the shader was never made. The handles belong to the render device, so
// the view should be destroyed while that device still exists.
CBatchView::~CBatchView() {
  if (renderDevice == nullptr) return;
  if (vertexShader != 0) renderDevice->DeleteVertexShader(vertexShader);
  if (pixelShader != 0) renderDevice->DeletePixelShader(pixelShader);
}

u32 CBatchView::Build() {
  // Emptying this kind first makes a second Build replace the cells instead of adding them again;
  // without a world the kind is left empty.
  TerrainBatchSet.ResetKind(kTerrainKind);
  if (worlds[0] == nullptr) return 0;
  const CCellRect rect = worlds[0]->rect;
  u32 cells = 0;
  // The cell's square split along the diagonal its flag chooses.
  static constexpr u32 kSplitOnFlag[6] = {0, 1, 3, 0, 3, 2};
  // The flagged order shares corners 0 and 3 between its triangles, this one corners 1 and 2. All
  // four triangles turn the same way, which has to stay so for culling to treat them alike.
  static constexpr u32 kSplitOtherwise[6] = {0, 1, 2, 1, 3, 2};
  // The rectangle's upper ends are not included: x0 = 2 and x1 = 5 cover the columns 2, 3 and 4.
  for (i32 y = rect.y0; y < rect.y1; ++y) {
    for (i32 x = rect.x0; x < rect.x1; ++x) {
      const u32 attribute = cellMaps.tileChoice[CellIndex(x, y)];
      const float* base = TileBaseColour(cellMaps.tile[CellIndex(x, y)]);
      CTerrainBatch::Record corners[4];
      for (u32 c = 0; c < 4; ++c) corners[c] = Corner(x, y, c, TileOrientationOf(attribute), base);
      const u32* order = (attribute & kDiagonalBit) != 0 ? kSplitOnFlag : kSplitOtherwise;
      CTerrainBatch::Record six[6];
      for (u32 i = 0; i < 6; ++i) six[i] = corners[order[i]];
      TerrainBatchSet.AddCellQuad(six, attribute & kTileIndexMask, kTerrainKind);
      ++cells;
    }
  }
  return cells;
}

bool CBatchView::MakeShaders() {
  // Draw calls this each time, so shaders that exist already are kept and assembly happens only
  // while one is missing.
  if (vertexShader != 0 && pixelShader != 0) return true;
  std::vector<u32> vertex, pixel;
  if (!gfx::AssembleShader(kBatchVertexShader, {}, gfx::ShaderStage::kAny, vertex).Ok() ||
      !gfx::AssembleShader(kBatchPixelShader, {}, gfx::ShaderStage::kAny, pixel).Ok()) {
    return false;
  }
  return renderDevice->CreateVertexShader(kBatchDeclaration, vertex.data(), &vertexShader, 0) == gfx::kGfxOk &&
         renderDevice->CreatePixelShader(pixel.data(), &pixelShader) == gfx::kGfxOk;
}

u32 CBatchView::Draw() {
  if (renderDevice == nullptr || !MakeShaders()) return 0;
  TerrainBatchSet.UploadAll();
  // Row vectors times the matrix: each register holds one column.
  const gfx::GfxMatrix& m = cameraMatrices.viewProjection;
  float columns[4][4];
  // The indices are swapped on purpose: columns[3] collects m[0][3] to m[3][3], which lands in c3
  // and yields the output's w. A straight copy would transform by the transposed matrix.
  for (u32 j = 0; j < 4; ++j)
    for (u32 i = 0; i < 4; ++i) columns[j][i] = m.m[i][j];
  renderDevice->SetVertexShaderConstant(0, columns, 4);
  renderDevice->SetVertexShader(vertexShader);
  renderDevice->SetPixelShader(pixelShader);
  renderDevice->SetRenderState(gfx::kRsZEnable, 1);
  renderDevice->SetRenderState(gfx::kRsZWriteEnable, 1);
  const u32 batches = TerrainBatchSet.InUse(kTerrainKind);
  TerrainBatchSet.DrawAll(0);
  // The pixel shader is unbound again so that it does not stay active for whatever is drawn next.
  renderDevice->SetPixelShader(0);
  return batches;
}

}  // namespace level_view
