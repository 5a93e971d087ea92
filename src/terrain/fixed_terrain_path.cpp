// The fixed-function terrain path: the chunk build at level start, the buffers, the
// per-frame chunk visibility and the draw through the device's lighting and two stages.
#include "terrain/fixed_terrain_path.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "mesh/camera.h"
#include "platform/gfx_math.h"
#include "render/render_device.h"
#include "render/render_state.h"
#include "terrain/surface_textures.h"
#include "terrain/terrain_core.h"

using namespace platform::gfx;

// Draws the ground without shaders, from chunks built once and recoloured as they are drawn.
// InitFixedPath sorts the world's cells into chunks, and BuildBuffers turns each chunk's cell
// records into index runs, one run per tile. In the frame, MarkVisibleChunks sets the visible bits
// that DrawFixedPath then tests, so it has to run first. The chunks and their visibility words are
// parallel arrays, both addressed by ChunkIndexOf.
CFixedPathChunks FixedPathChunks;

namespace {

constexpr u32 kChunkTextureDetail = 0x1000;
constexpr u32 kChunkDiagonalBit = 0x8000;
constexpr u32 kChunkTileMask = 0x1FF;

i32 ChunkOnMap(i32 v) { return std::clamp(v, 0, kMapSize - 1); }

// The position keeps the true grid point while height and normal come from the clamped one, so the
// far edge of the map still spans a full cell. An altitude of 384 becomes z = 1.5. The colour is
// left for RefreshColours.
CChunkVertex CornerVertex(i32 px, i32 py, const float* uv) {
  CChunkVertex vertex;
  vertex.x = float(px);
  vertex.y = float(py);
  vertex.z = float(cellMaps.altitude[CellIndex(ChunkOnMap(px), ChunkOnMap(py))]) / 256.0f;
  CTerrainX::ComputePointNormal(&vertex.nx, &vertex.ny, &vertex.nz, ChunkOnMap(px), ChunkOnMap(py));
  vertex.u = uv[0];
  vertex.v = uv[1];
  return vertex;
}

void AddCell(CTerrainChunk& chunk, i32 x, i32 y) {
  const u32 attribute = cellMaps.tileChoice[CellIndex(x, y)];
  // One table row holds four u, v pairs in corner order, hence the steps of 2 below.
  const float* uv = TileOrientationTable[TileOrientationOf(attribute)];
  // Corners (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1) and their texture pairs.
  const CChunkVertex corner[4] = {CornerVertex(x, y, uv), CornerVertex(x + 1, y, uv + 2),
                                  CornerVertex(x, y + 1, uv + 4), CornerVertex(x + 1, y + 1, uv + 6)};
  static constexpr u32 kAcross[6] = {0, 1, 2, 2, 1, 3};  // diagonal (x + 1, y) .. (x, y + 1)
  static constexpr u32 kAlong[6] = {0, 1, 3, 0, 3, 2};   // diagonal (x, y) .. (x + 1, y + 1)
  const u32* order = (attribute & kChunkDiagonalBit) != 0 ? kAcross : kAlong;
  CellRecord record;
  CTerrainChunkBatch& batch = *chunk.mainBatch;
  for (u32 i = 0; i < 6; ++i) {
    // The record keeps vertex numbers in mainBatch, not vertices, so the batch's vertices must
    // stay in place for as long as the record is used.
    record.corners[i] = u32(batch.AddUniqueVertex(CTerrainChunkBatch::Record::From(corner[order[i]])));
  }
  // The low nine bits are the tile and the top bit the diagonal: 0x8005 is tile 5 split from (x +
  // 1, y) to (x, y + 1).
  record.tile = attribute & kChunkTileMask;
  chunk.cellRecords.Add(record);
}

// The records sorted by tile into groups, their indices appended with each triangle reversed.
void GroupByTile(CCellRecordArray& records, CTileGroupArray& groups, CTileGroupArray& counts,
                 CTerrainChunkBatch& batch) {
  // The group lists are replaced but the indices are only appended, so the caller has to empty
  // batch.indices first.
  groups.SetSize(0);
  counts.SetSize(0);
  if (records.IsEmpty()) return;
  // Sorting brings equal tiles together, so comparing with the last group is enough below; being
  // stable, it keeps cells of one tile in the order they were added.
  std::stable_sort(records.begin(), records.end(), [](const CellRecord& a, const CellRecord& b) { return a.tile < b.tile; });
  static constexpr u32 kReversed[6] = {2, 1, 0, 5, 4, 3};
  for (const CellRecord& record : records) {
    // Tiles 3, 3, 7 give groups {3, 7}, counts {2, 1} and 18 indices.
    if (groups.IsEmpty() || groups[groups.GetSize() - 1] != record.tile) {
      groups.Add(record.tile);
      counts.Add(0);
    }
    ++counts[counts.GetSize() - 1];
    // Indices are 16 bits wide, so a batch's vertex numbers have to stay below 65536.
    for (u32 corner : kReversed) batch.indices.Add(u16(record.corners[corner]));
  }
}

void UploadBatch(CTerrainChunkBatch& batch) {
  if (batch.vertices.IsEmpty() || batch.indices.IsEmpty()) return;
  batch.Upload(kUsageWriteOnly, kPoolManaged, kUsageWriteOnly, kPoolManaged, 0, 0);
}

// Neither helper tests renderDevice; DrawFixedPath returns on a null device before anything here
// is reached.
void SetChunkState(u32 state, u32 value) { renderDevice->SetRenderState(state, value); }
void SetChunkStage(u32 stage, u32 type, u32 value) { renderDevice->SetTextureStageState(stage, type, value); }

// Colour and alpha alike: the texture, op, the second argument.
void SetStageOperation(u32 stage, u32 op, u32 second) {
  static constexpr u32 kStates[2][3] = {{kTssColorOp, kTssColorArg1, kTssColorArg2},
                                        {kTssAlphaOp, kTssAlphaArg1, kTssAlphaArg2}};
  for (const auto& states : kStates) {
    SetChunkStage(stage, states[0], op);
    SetChunkStage(stage, states[1], kTaTexture);
    SetChunkStage(stage, states[2], second);
  }
}

// Truncates rather than rounds, then clamps: 0.5 gives 127 and 1.2 gives 255.
u32 ColourByte(float value) { return u32(std::clamp(i32(value * 255.0f), 0, 255)); }

// The environment's sun as light 0, its ambient as the render state, a white material; the
// terrain lights' colour of each vertex adds as its emissive colour.
void SetLighting() {
  GfxLight sun;
  sun.type = kLightDirectional;
  sun.diffuse = {sceneLight.diffuse[0], sceneLight.diffuse[1], sceneLight.diffuse[2], 0.0f};
  sun.specular = {1.0f, 1.0f, 1.0f, 0.0f};
  // A directional light takes the direction in which its rays travel, so the scene's vector, which
  // points towards the sun, is negated.
  sun.direction = {-sceneLight.direction[0], -sceneLight.direction[1], -sceneLight.direction[2]};
  renderDevice->SetLight(0, &sun);
  renderDevice->LightEnable(0, true);
  const u32 ambient = 0xFF000000u | ColourByte(sceneLight.ambient[0]) << 16 | ColourByte(sceneLight.ambient[1]) << 8 |
                      ColourByte(sceneLight.ambient[2]);
  SetChunkState(kRsAmbient, ambient);
  GfxMaterial material;
  material.diffuse = material.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
  renderDevice->SetMaterial(&material);
  // Source 0 is the material and 1 the vertex colour: sun and ambient fall on plain white, and
  // only the emissive part varies by vertex.
  SetChunkState(kRsDiffuseMaterialSource, 0);
  SetChunkState(kRsAmbientMaterialSource, 0);
  SetChunkState(kRsEmissiveMaterialSource, 1);
}

// Stage 1 maps world x / 256 and y / 256 across the map from the camera-space position.
void SetShadeStage(const GfxMatrix& view) {
  CTexture* shade = CTerrainX::Textures().shade.Get();
  // Without a shade texture, stage 1 is switched off and the ground shows the lit tiles alone.
  if (shade == nullptr) {
    SetChunkStage(1, kTssColorOp, kTopDisable);
    SetChunkStage(1, kTssAlphaOp, kTopDisable);
    return;
  }
  shade->Bind(0, kChunkTextureDetail, 1);
  GfxMatrix inverse;
  float determinant = 0.0f;
  // A view matrix that can't be inverted falls back to the identity, so the draw still gets a
  // defined transform.
  if (MatrixInverse(&inverse, &determinant, &view) == nullptr) inverse = GfxMatrix();
  GfxMatrix scale;
  // The default matrix is the identity, so it is cleared first to leave only the x and y scale.
  for (auto& row : scale.m) std::fill_n(row, 4, 0.0f);
  scale.m[0][0] = scale.m[1][1] = 1.0f / 256.0f;
  GfxMatrix texture;
  // The stage receives camera-space positions, so the inverse view takes them back to the world
  // before scaling: world x = 64 gives u = 0.25.
  MatrixMultiply(&texture, &inverse, &scale);
  renderDevice->SetTransform(kTransformTexture0 + 1, &texture);
  SetChunkStage(1, kTssTexCoordIndex, kTciCameraSpacePosition | 1);
  SetChunkStage(1, kTssTextureTransformFlags, kTtffCount2);
  SetStageOperation(1, kTopAdd, kTaCurrent);
}

// What the later fixed-function draws of the frame expect: no lighting, stage 1 off and
// reading its own coordinate set, the colour sources at their defaults.
void RestoreStates() {
  SetChunkState(kRsLighting, 0);
  SetChunkState(kRsDiffuseMaterialSource, 1);
  SetChunkState(kRsEmissiveMaterialSource, 0);
  SetChunkStage(1, kTssColorOp, kTopDisable);
  SetChunkStage(1, kTssAlphaOp, kTopDisable);
  SetChunkStage(1, kTssTexCoordIndex, 1);
  SetChunkStage(1, kTssTextureTransformFlags, kTtffDisable);
  renderDevice->SetTexture(1, nullptr);
}

// The light table's record of the cell under each vertex; a vertex past the last grid line
// keeps what the vertex before it read.
struct CLightReader {
  CCellLight last;
  u32 ColourAt(float fx, float fy) {
    const i32 x = i32(fx), y = i32(fy);
    // If the light table does not hold the whole map, no vertex passes this test and all keep the
    // default record.
    if (x >= 0 && y >= 0 && x < kMapSize && y < kMapSize && CTerrainX::cellLights.GetSize() == kMapCells) {
      last = CTerrainX::cellLights[CellIndex(x, y)];
    }
    return ColourByte(last.brightness) << 24 | ColourByte(last.r) << 16 | ColourByte(last.g) << 8 | ColourByte(last.b);
  }
};

void RefreshColours(CTerrainChunkBatch& batch, CLightReader& reader) {
  // The asserts tie the word numbers below to the vertex layout: byte 4 is word 1 and byte 24 is
  // word 6.
  static_assert(offsetof(CChunkVertex, colour) == 24 && offsetof(CChunkVertex, y) == 4);
  for (CTerrainChunkBatch::Record& record : batch.vertices) {
    float x = 0.0f, y = 0.0f;
    // The words hold the raw bits of floats, so they are copied, not converted.
    std::memcpy(&x, &record.words[0], 4);
    std::memcpy(&y, &record.words[1], 4);
    record.words[6] = reader.ColourAt(x, y);
  }
}

void DrawChunk(CTerrainChunk& chunk, CLightReader& reader) {
  CTerrainChunkBatch& batch = *chunk.mainBatch;
  renderDevice->SetVertexShader(kFixedPathVertexFormat);
  RefreshColours(batch, reader);
  // The colours have just been rewritten in the batch's own vertices, so it is marked changed
  // before it is bound.
  batch.changed = 1;
  batch.Bind(0);
  batch.BindIndices(0);
  CRefPtr<CTexture> tiles(SurfaceTextures.tiles.Get());
  // Turns the group counts into index offsets at six indices per cell. With counts {2, 1}, the
  // first group draws 4 triangles from index 0 and the second 2 triangles from index 12.
  u32 cellsBefore = 0;
  for (i32 g = 0; g < chunk.tileGroups.GetSize(); ++g) {
    const u32 cells = chunk.groupCellCounts[g];
    ++CTerrainX::statistics.materialChanges;
    if (tiles) tiles->Bind(chunk.tileGroups[g], kChunkTextureDetail, 0);
    // Goes with the reversed winding from GroupByTile; changing one without the other would cull
    // the side of the ground meant to be seen.
    SetChunkState(kRsCullMode, kCullClockwise);
    batch.lastResult = renderDevice->DrawIndexedPrimitive(kPrimitiveTriangleList, 0, u32(batch.vertices.GetSize()),
                                                          6 * cellsBefore, 2 * cells);
    CTerrainX::statistics.triangles += i32(2 * cells);
    cellsBefore += cells;
  }
}

void DrawFixedEntry(u32 flags) { CTerrainX::DrawFixedPath(flags); }
// Frees nothing: the chunks stay in FixedPathChunks, and InitFixedPath replaces them.
i32 ReleaseFixedEntry() { return 0; }
void UploadFixedEntry() { CTerrainX::UploadFixedPath(); }

}  // namespace

CTerrainRenderPath FixedTerrainPath = {CTerrainX::InitFixedPath, DrawFixedEntry, ReleaseFixedEntry, UploadFixedEntry};

// All three batches exist from the start, so BuildBuffers can use them without null tests. AddCell
// fills and DrawChunk draws only the main one.
CTerrainChunk::CTerrainChunk() {
  mainBatch.Attach(new CTerrainChunkBatch(kPrimitiveTriangleList));
  secondBatch.Attach(new CTerrainChunkBatch(kPrimitiveTriangleList));
  thirdBatch.Attach(new CTerrainChunkBatch(kPrimitiveTriangleList));
}

// Can be repeated: the indices are emptied and made again from the cell records, while the
// vertices those records refer to are kept.
void CTerrainChunk::BuildBuffers() {
  mainBatch->indices.SetSize(0);
  GroupByTile(cellRecords, tileGroups, groupCellCounts, *mainBatch);
  UploadBatch(*mainBatch);
  secondBatch->indices.SetSize(0);
  GroupByTile(secondCellRecords, secondTileGroups, secondGroupCellCounts, *secondBatch);
  UploadBatch(*secondBatch);
  // The third batch has no cell records, so its indices are uploaded as they stand.
  if (!thirdBatch->vertices.IsEmpty()) UploadBatch(*thirdBatch);
}

i32 CTerrainX::InitFixedPath() {
  CFixedPathChunks& state = FixedPathChunks;
  const i32 before = state.visibility.GetSize();
  state.chunks.SetSize(i32(kChunkCount));
  state.visibility.SetSize(i32(kChunkCount));
  // Only words added by the resize are cleared; those from an earlier call keep their bits until
  // MarkVisibleChunks runs.
  for (i32 i = before; i < i32(kChunkCount); ++i) state.visibility[i] = 0;
  // Every chunk is made anew, so no cell of an earlier world remains.
  for (CRefPtr<CTerrainChunk>& chunk : state.chunks) chunk.Attach(new CTerrainChunk());
  if (currentWorld != nullptr) {
    const CCellRect rect = ClampToMap(currentWorld->rect);
    for (i32 y = rect.y0; y < rect.y1; ++y) {
      for (i32 x = rect.x0; x < rect.x1; ++x) {
        const u32 index = ChunkIndexOf(x, y);
        if (index < kChunkCount) AddCell(*state.chunks[i32(index)], x, y);
      }
    }
  }
  // The draw needs the buffers at once: no other caller builds them.
  UploadFixedPath();
  return 0;
}

i32 CTerrainX::UploadFixedPath() {
  for (CRefPtr<CTerrainChunk>& chunk : FixedPathChunks.chunks) {
    if (chunk) chunk->BuildBuffers();
  }
  return 0;
}

void CTerrainX::MarkVisibleChunks(bool anyVisible) {
  CTileGroupArray& words = FixedPathChunks.visibility;
  // Clears only the visible bit, leaving the others in the word, and does so before the early
  // return, so a call with anyVisible false hides every chunk.
  for (u32& word : words) word &= ~kChunkVisible;
  if (!anyVisible || words.IsEmpty()) return;
  i32 x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  GetVABRect(&x0, &x1, &y0, &y1);
  // The far edges are included here, so they are cut to the last cell rather than to the map size.
  for (i32 y = std::max(y0, 0); y <= std::min(y1, kMapSize - 1); ++y) {
    for (i32 x = std::max(x0, 0); x <= std::min(x1, kMapSize - 1); ++x) {
      // One visible cell is enough to have its whole chunk drawn.
      if (IsCellVisible(x, y) == 0) continue;
      const u32 index = ChunkIndexOf(x, y);
      if (index < u32(words.GetSize())) words[i32(index)] |= kChunkVisible;
    }
  }
}

i32 CTerrainX::DrawFixedPath(u32 flags) {
  // Reset before the early returns, so the counts cover this call alone, even when it draws
  // nothing.
  statistics = CTerrainStatistics();
  CFixedPathChunks& state = FixedPathChunks;
  if (state.chunks.IsEmpty()) return -1;
  // The frame's second terrain call follows the effect quads, which write no depth: ground
  // drawn again at equal depth would erase them, so the chunks are drawn at the ground call.
  if ((flags & kTerrainDrawGround) == 0 || renderDevice == nullptr) return 0;
  CCamera::BuildViewProjection();
  const GfxMatrix view = cameraMatrices.view;
  const GfxMatrix projection = cameraMatrices.projection;
  const GfxMatrix identity;
  // The chunk vertices are already in world coordinates.
  renderDevice->SetTransform(kTransformWorld, &identity);
  renderDevice->SetTransform(kTransformView, &view);
  renderDevice->SetTransform(kTransformProjection, &projection);
  // With no pixel shader bound, the texture stages set below decide the colour.
  renderDevice->SetPixelShader(0);
  SetChunkState(kRsFogEnable, 0);
  SetChunkState(kRsAlphaBlendEnable, 0);
  SetChunkState(kRsLighting, 1);
  SetLighting();
  SetShadeStage(view);
  // Stage 0 multiplies the tile by the lit vertex colour, stage 1 adds the shade to that, and
  // disabling stage 2 ends the chain.
  SetStageOperation(0, kTopModulate, kTaDiffuse);
  SetChunkStage(2, kTssColorOp, kTopDisable);
  SetChunkStage(2, kTssAlphaOp, kTopDisable);
  // One reader serves the whole call, so the light record it keeps also carries over from one
  // chunk to the next.
  CLightReader reader;
  for (i32 i = 0; i < state.chunks.GetSize() && i < state.visibility.GetSize(); ++i) {
    if ((state.visibility[i] & kChunkVisible) == 0 || !state.chunks[i]) continue;
    // Counts visible chunks, including those the next test skips for having no full triangle.
    ++statistics.chunksDrawn;
    CTerrainChunk& chunk = *state.chunks[i];
    if (chunk.mainBatch->indices.GetSize() < 3 || chunk.mainBatch->vertices.GetSize() < 3) continue;
    DrawChunk(chunk, reader);
  }
  RestoreStates();
  return 0;
}
