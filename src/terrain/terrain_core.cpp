// The terrain renderer's module state, its life cycle, the draw entry and the file loader.
#include "terrain/terrain_core.h"

#include <algorithm>
#include <cmath>

#include "core/random.h"
#include "core/virtual_file.h"
#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "platform/gfx_image.h"
#include "platform/message_box.h"
#include "render/debug_text.h"
#include "render/frame_capture.h"
#include "render/render_device.h"
#include "terrain/fixed_terrain_path.h"
#include "terrain/terrain_batch_sets.h"
#include "terrain/terrain_console.h"
#include "terrain/water_simulation.h"
#include "terrain/weather_particles.h"

using namespace platform::gfx;

namespace {

// Runs the terrain renderer from start to shutdown and computes normals and lighting vectors from
// the height map. Startup makes the batch sets, textures and water object; Init then loads the
// cube texture, sizes the water and picks the shader or fixed path, so it relies on Startup and on
// the path flags being set. Draw prepares device state and hands over to the chosen path, once for
// the ground and once for the water, told apart by a flag. Files pass through the shared
// loadBuffer.
constexpr u32 kPoolBatches = 20;
constexpr u32 kBatchCellLimit = 1000;
constexpr u32 kShadeTextureMode = 128;
constexpr u32 kTextureStagesFiltered = 4;

void LoadNamedTexture(CRefPtr<CTexture>& holder, const char* name) { holder.Attach(CTexture::GetByName(name, 0)); }

void PrepareEffectQuadSet() {
  // The three arrays run in parallel, one key and one texture per batch, so their sizes must stay
  // equal.
  EffectQuadSet.cap = kPoolBatches;
  EffectQuadSet.inUse = 0;
  EffectQuadSet.batches.SetSize(i32(kPoolBatches));
  EffectQuadSet.keys.SetSize(i32(kPoolBatches));
  EffectQuadSet.textures.SetSize(i32(kPoolBatches));
  for (CRefPtr<CTerrainQuadBatch>& batch : EffectQuadSet.batches) batch.Attach(new CTerrainQuadBatch());
}

constexpr u32 kCellDiagonalBit = 0x8000;

i32 OnMap(i32 v) { return std::clamp(v, 0, kMapSize - 1); }
// Altitudes are in 1/256 of a cell's width, so 384 gives 1.5. Positions off the map take the
// nearest edge cell.
float GridHeight(i32 x, i32 y) { return float(cellMaps.altitude[CellIndex(OnMap(x), OnMap(y))]) / 256.0f; }
bool CellDiagonal(i32 x, i32 y) { return (cellMaps.tileChoice[CellIndex(OnMap(x), OnMap(y))] & kCellDiagonalBit) != 0; }

// 1..bound - 2, or onto 0..bound - 1 when that range is empty.
i32 ClampInside(i32 v, i32 bound) {
  // With bound 64, 0 becomes 1 and 63 becomes 62. With bound 2, hi is 0 and the range falls back
  // to 0..1; with bound 0 the max keeps the upper end at 0, as std::clamp needs its limits in
  // order.
  const i32 hi = bound - 2;
  return hi >= 1 ? std::clamp(v, 1, hi) : std::clamp(v, 0, std::max(bound - 1, 0));
}

float Sign(i32 v) { return v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f; }

void Normalise(const float in[3], float* out) {
  const float length = std::sqrt(in[0] * in[0] + in[1] * in[1] + in[2] * in[2]);
  // A zero vector stays zero instead of being divided by its length.
  for (i32 i = 0; i < 3; ++i) out[i] = length > 0.0f ? in[i] / length : 0.0f;
}

bool VertexShaderPathChosen() { return terrainPathFlags[0] != 0; }

}  // namespace

u32 ReadTerrainFileBlocks(CStream& stream, CByteArray& buffer, u32 limit, u32* total) {
  u32 reads = 0;
  u32 count = 0;
  buffer.SetSize(0);
  for (;;) {
    buffer.SetSize(i32(count + kTerrainLoadBlock));
    u32 got = 0;
    stream.ReadCounted(buffer.begin() + count, kTerrainLoadBlock, &got);
    ++reads;
    count += got;
    // A short read marks the end, so a file of exactly two blocks takes a third read that returns
    // 0. Passing the limit also ends the loop, which keeps an oversized file from being read to
    // its end; it then reports a total of 0, like an empty one. Exactly limit bytes are accepted.
    if (got < kTerrainLoadBlock || count > limit) break;
  }
  *total = count > limit ? 0 : count;
  buffer.SetSize(i32(*total));
  return reads;
}

CTerrainTextures& CTerrainX::Textures() {
  // Built at the first call, so it can be used whatever the order in which global objects are
  // constructed.
  static CTerrainTextures textures;
  return textures;
}

i32 CTerrainX::LoadFile(const char* name, const u8** data, u32* size, u32 sizeHint) {
  *data = nullptr;
  *size = 0;
  CVirtualFile file;
  if (name == nullptr || !file.Open(name, kModeRead)) {
    DebugTrace("CTerrainX::LoadFile '%s' failed\n", name != nullptr ? name : "");
    return 0;
  }
  // The hint only sizes the buffer beforehand; the reader sets the size again and finds the true
  // length. The pointer handed out lies inside loadBuffer and holds only until the next LoadFile
  // or the end of Init.
  if (sizeHint > 0) loadBuffer.SetSize(i32(std::min(sizeHint, kTerrainLoadLimit)));
  u32 total = 0;
  ReadTerrainFileBlocks(file, loadBuffer, kTerrainLoadLimit, &total);
  file.Close();
  if (total == 0) {
    DebugTrace("CTerrainX::LoadFile '%s' failed\n", name);
    return 0;
  }
  *data = loadBuffer.begin();
  *size = total;
  return 1;
}

void CTerrainX::Startup() {
  TerrainBatchSet.Init(kPoolBatches, kBatchCellLimit);
  PrepareEffectQuadSet();
  TerrainTriangleSet.Init(kPoolBatches, kBatchCellLimit);
  LoadNamedTexture(Textures().symbol, "Textures\\Symbolic.tex");
  if (VertexShaderPathChosen()) LoadNamedTexture(Textures().bump, "Textures\\TerrainBump.tex");
  LoadNamedTexture(Textures().arrows, "Textures\\Arrows.tex");
  LoadNamedTexture(Textures().resource, "Textures\\resource.tex");
  gridWidth = kTerrainGridSize;
  gridHeight = kTerrainGridSize;
  cellLights.SetSize(kTerrainGridSize * kTerrainGridSize);
  Textures().shade.Attach(CTexture::Create(kTerrainGridSize, kTerrainGridSize, 1, kShadeTextureMode, nullptr, -1));
  for (float(&colour)[3] : markerColours) std::fill_n(colour, 3, 1.0f);
  // Init gives the object its size later. A repeated Startup keeps an existing simulation.
  if (WaterSimulation != 0 && WaterSimulationObject == nullptr) WaterSimulationObject = new CWaterSimulation();
}

void CTerrainX::Init() {
  // Released first, so that a failed load leaves no cube texture rather than the previous one.
  Textures().cube.Release();
  const u8* bytes = nullptr;
  u32 size = 0;
  if (LoadFile(kCubeTextureFile, &bytes, &size, kCubeTextureHint) == 1 && renderDevice != nullptr) {
    IGfxCubeTexture* cube = nullptr;
    if (CreateCubeTextureFromDds(renderDevice, bytes, size, &cube) == DdsResult::kOk) Textures().cube.Attach(cube);
  }
  if (WaterSimulationObject != nullptr) {
    WaterSimulationObject->Release();
    WaterSimulationObject->Init(kTerrainGridSize, kTerrainGridSize, kWaterStepsPerSecond);
    WaterSimulationObject->RestartClock();
  }
  // Only now, because the cube texture's bytes lay in this buffer.
  loadBuffer.SetSize(0);
  renderPath = VertexShaderPathChosen() ? ShaderTerrainPath : FixedTerrainPath;
  // A nonzero result means failure. It brings up a message, and renderPath stays as chosen.
  if (renderPath.init != nullptr && renderPath.init() != 0) {
    platform::ShowMessageBox(kTerrainInitFailedText, kTerrainInitFailedCaption, platform::kMessageBoxOk);
  }
}

void CTerrainX::Shutdown() {
  delete WaterSimulationObject;  // releases what it holds
  // Nulled so that Draw and the console's water commands skip it and a later Startup makes a new
  // one.
  WaterSimulationObject = nullptr;
  Textures().cube.Release();
  Textures().symbol.Release();
  Textures().resource.Release();
  // Startup makes the shade anew; kept, it would outlive the renderer that drew with it.
  Textures().shade.Release();
  // The chunks' device buffers go with the device too.
  FixedPathChunks.chunks.RemoveAll();
  FixedPathChunks.visibility.RemoveAll();
}

void CTerrainX::Draw(u32 flags) {
  const bool water = (flags & kTerrainDrawWater) != 0;
  if (!water) StartAfreshForCapture();
  // The simulation advances only in the water draw, so a ground draw in the same frame does not
  // step it a second time.
  if (water && WaterSimulation != 0 && WaterSimulationObject != nullptr) WaterSimulationObject->Step();
  if (renderDevice != nullptr) {
    // Set after the step, so that any of these states it changed is right again before the path
    // draws.
    renderDevice->SetRenderState(kRsZEnable, 1);
    renderDevice->SetRenderState(kRsZWriteEnable, 1);
    renderDevice->SetRenderState(kRsDitherEnable, 1);
    for (u32 stage = 0; stage < kTextureStagesFiltered; ++stage) {
      for (u32 filter : {kTssMagFilter, kTssMinFilter, kTssMipFilter}) {
        renderDevice->SetTextureStageState(stage, filter, kFilterLinear);
      }
    }
  }
  // The fixed path keeps its own chunks: cell batches built for it would only pile up.
  if (!water && renderPath.init != FixedTerrainPath.init) BuildCellBatches();
  if (renderPath.draw != nullptr) renderPath.draw(flags);
  if (WaterDebugView != 0 && WaterSimulationObject != nullptr) WaterSimulationObject->DrawDebugView();
  if (water) return;
  DebugTextPrintAt(13, 20, "Terrain triangles:>%d<", statistics.triangles);
  DebugTextPrintAt(3, 21, "Material changes:  >%d<", statistics.materialChanges);
  DebugTextPrintAt(3, 22, "Chunks drawn:\t  >%d<", statistics.chunksDrawn);
  DebugTextPrintAt(3, 23, "VABRect: >%d,%d,%d,%d<", visibleArea.x0, visibleArea.y0, visibleArea.x1, visibleArea.y1);
}

// A capture starts the water from its initial images, the rain and snow from empty cells and
// the main thread's runtime generator from its first value, so that two captures of the same
// game show the same frames however many frames were drawn before them.
void CTerrainX::StartAfreshForCapture() {
  // Holds the state seen at the last ground draw, so the restart happens once per capture: for
  // off, on, on it acts at the second call only.
  static bool capturing = false;
  const bool now = frameCaptureState.capturing != 0;
  if (now && !capturing) {
    if (WaterSimulationObject != nullptr) WaterSimulationObject->RestartClock();
    ResetWeatherViews();
    CrtSeed(1);
  }
  capturing = now;
}

void CTerrainX::GetVABRect(i32* x0, i32* x1, i32* y0, i32* y1) {
  *x0 = visibleArea.x0;
  *x1 = visibleArea.x1;
  *y0 = visibleArea.y0;
  *y1 = visibleArea.y1;
}

void CTerrainX::SetOverlayFrame(u32 n, u32 frameCode) {
  // Frame n goes to entry n + 1, so entry 0 is never written here. An n out of range is ignored.
  if (n < kMarkerColours) markerFrames[n + 1] = frameCode;
}

void CTerrainX::SetMarkerColour(u32 i, float r, float g, float b) {
  if (i >= kMarkerColours) return;
  markerColours[i][0] = r;
  markerColours[i][1] = g;
  markerColours[i][2] = b;
}

void CTerrainX::SetDistanceShading(const float parameters[3]) { std::copy_n(parameters, 3, distanceShading); }

void CTerrainX::SetUnderwaterShading(const float parameters[3]) { std::copy_n(parameters, 3, underwaterShading); }

void CTerrainX::ComputePointNormal(float* nx, float* ny, float* nz, i32 x, i32 y) {
  x = OnMap(x);
  y = OnMap(y);
  auto height = [](i32 px, i32 py) { return float(cellMaps.altitude[CellIndex(px, py)]); };
  // The point is already on the map, so each neighbour needs only its outer limit. At x = 0 the
  // point serves as its own left neighbour.
  const float left = height(std::max(x - 1, 0), y);
  const float right = height(std::min(x + 1, kMapSize - 1), y);
  const float up = height(x, std::max(y - 1, 0));
  const float down = height(x, std::min(y + 1, kMapSize - 1));
  const float dx = (right - left) / 256.0f;
  const float dy = (down - up) / 256.0f;
  const float s = std::sqrt(dx * dx + dy * dy + 1.0f);
  *nx = -dx * s;
  *ny = dy * s;
  *nz = s;
}

void CTerrainX::ComputeLightingVectors(i32 x, i32 y, float out[9]) {
  const i32 right = currentWorld != nullptr ? currentWorld->rect.x1 : kMapSize;
  const i32 bottom = currentWorld != nullptr ? currentWorld->rect.y1 : kMapSize;
  // With a right edge of 100, x ends in 1..98 and has a neighbour on both sides. The outer OnMap
  // covers a world rect that reaches past the map.
  x = OnMap(ClampInside(x, right));
  y = OnMap(ClampInside(y, bottom));
  struct CRingPoint {
    i32 x, y;
  };
  CRingPoint ring[9];
  u32 count = 0;
  // The first point is added again at the end to close the ring, which makes nine points at most
  // and fills the array exactly.
  ring[count++] = {x + 1, y};
  if (CellDiagonal(x, y)) ring[count++] = {x + 1, y + 1};
  ring[count++] = {x, y + 1};
  if (!CellDiagonal(x - 1, y)) ring[count++] = {x - 1, y + 1};
  ring[count++] = {x - 1, y};
  ring[count++] = {x - 1, y - 1};
  if (CellDiagonal(x - 1, y - 1)) ring[count++] = {x, y - 1};
  if (!CellDiagonal(x, y - 1)) ring[count++] = {x + 1, y - 1};
  ring[count++] = {x + 1, y};
  const float centre = GridHeight(x, y);
  float s1[3] = {}, s2[3] = {}, s3[3] = {};
  for (u32 i = 0; i + 1 < count; ++i) {
    const CRingPoint& p = ring[i];
    const CRingPoint& q = ring[i + 1];
    const float ep[3] = {float(p.x - x), float(p.y - y), GridHeight(p.x, p.y) - centre};
    const float eq[3] = {float(q.x - x), float(q.y - y), GridHeight(q.x, q.y) - centre};
    float a[3], b[3];
    for (i32 k = 0; k < 3; ++k) {
      // Offsets are -1, 0 or 1, so the sign weights cancel x in a and y in b: a is the triangle's
      // slope along y, b the one along x. For p = (1, 0) and q = (1, 1) with heights hp and hq
      // above the centre, a is (0, -1, hp - hq) and b is (1, 0, hp), and their cross product has z
      // = 1, pointing up.
      a[k] = Sign(q.x - x) * ep[k] - Sign(p.x - x) * eq[k];
      b[k] = Sign(q.y - y) * ep[k] - Sign(p.y - y) * eq[k];
      s1[k] -= b[k];
      s2[k] -= a[k];
    }
    s3[0] += a[1] * b[2] - a[2] * b[1];
    s3[1] += a[2] * b[0] - a[0] * b[2];
    s3[2] += a[0] * b[1] - a[1] * b[0];
  }
  // On flat ground the three results are (-1, 0, 0), (0, 1, 0) and (0, 0, 1).
  Normalise(s1, out);
  Normalise(s2, out + 3);
  Normalise(s3, out + 6);
}
