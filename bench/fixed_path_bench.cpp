// The fixed-function terrain path and the colour map on a full 256 x 256 level of 64 tiles:
// InitFixedPath with the upload of every chunk (goal: at most 100 ms), the draw of 40 visible
// chunks whose vertex colours it refreshes from the light table (goal: at most 1 ms), and
// FillColourMap of the whole map (goal: at most 5 ms); each beside, in the same run, the plain
// copy of the bytes it writes (the ratio is the work over the copy), the draw also beside its
// device calls made alone in the same iterations (device_call_floor.h), the floor of any draw
// making them, and the colour map also beside the same texels worked out by a plain loop (the
// same water test, slope shade and tile colour of each cell, row by row, the tiles' colours
// looked up once). On the null device, so that the figures are the engine's own work. Each
// figure is the least of its passes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "copy_reference.h"
#include "device_call_floor.h"
#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "support/null_render_device.h"
#include "terrain/colour_map.h"
#include "terrain/fixed_terrain_path.h"
#include "terrain/surface_textures.h"
#include "terrain/terrain_core.h"

namespace {

using bench_support::ThreadMs;

constexpr u32 kTiles = 64;
constexpr i32 kVisibleChunks = 40;

void FillLevel(CLevel& level) {
  level.rect = {0, 0, 256, 256};
  currentWorld = &level;
  u32 state = 12345;
  for (i32 y = 0; y < 256; ++y)
    for (i32 x = 0; x < 256; ++x) {
      state = state * 1103515245u + 12345u;
      const i32 cell = CellIndex(x, y);
      cellMaps.tileChoice[cell] = (state >> 16) % kTiles | ((state >> 8) & 7) << 9 | (x + y) % 2 * 0x8000u;
      cellMaps.altitude[cell] = u16(2048 + (state >> 20) % 256);
      cellMaps.heightLayer[cell] = u16(x > 200 ? 2048 + 200 : 0);
    }
  CTerrainX::cellLights.SetSize(kMapCells);
  for (CCellLight& light : CTerrainX::cellLights) light = {0.1f, 0.2f, 0.3f, 0.9f};
}

u64 ChunkVertexBytes(i32 chunks) {
  u64 bytes = 0;
  for (i32 i = 0; i < chunks && i < FixedPathChunks.chunks.GetSize(); ++i)
    bytes += u64(FixedPathChunks.chunks[i]->mainBatch->vertices.GetSize()) * 44;
  return bytes;
}

void Report(benchmark::State& state, const char* name, double ms, u64 bytes) {
  const double copy = bench_support::PlainCopyMs(bytes);
  state.counters[name] = ms;
  state.counters["copy_ms"] = copy;
  state.counters["ratio_to_copy"] = ms / (copy > 0 ? copy : 1e-9);
  state.counters["megabytes"] = double(bytes) / 1e6;
}

void BM_InitFixedPathWithUpload(benchmark::State& state) {
  testing_support::NullRenderDevice device;
  device.fixture.log = nullptr;
  device.Create();
  CLevel level;
  FillLevel(level);
  bench_support::Fastest init;
  for (auto _ : state) {
    const double start = ThreadMs();
    CTerrainX::InitFixedPath();
    init.Add(ThreadMs() - start);
  }
  Report(state, "init_ms", init.ms, ChunkVertexBytes(i32(kChunkCount)));
  FixedPathChunks.chunks.RemoveAll();
  currentWorld = nullptr;
}
BENCHMARK(BM_InitFixedPathWithUpload)->Iterations(5)->Unit(benchmark::kMillisecond);

// The fixed path of the level with its first 40 chunks visible, on the device there is.
void ShowFortyChunks(CLevel& level) {
  FillLevel(level);
  CTerrainX::InitFixedPath();
  for (u32& word : FixedPathChunks.visibility) word = 0;
  for (i32 i = 0; i < kVisibleChunks; ++i) FixedPathChunks.visibility[i] = kChunkVisible;
}

void BM_DrawFortyChunks(benchmark::State& state) {
  // One draw on a device that records its calls (it keeps its own copy of the fixture, so a
  // recording device stays one), to count them.
  CDeviceCallFloor calls;
  {
    testing_support::NullRenderDevice recording;
    recording.Create();
    CLevel level;
    ShowFortyChunks(level);
    renderDevice->BeginScene();
    recording.log.clear();
    CTerrainX::DrawFixedPath(kTerrainDrawGround);
    calls = CDeviceCallFloor::Of(recording.log);
    renderDevice->EndScene();
    FixedPathChunks.chunks.RemoveAll();
    currentWorld = nullptr;
  }
  testing_support::NullRenderDevice device;
  device.fixture.log = nullptr;
  device.Create();
  CLevel level;
  ShowFortyChunks(level);
  renderDevice->BeginScene();
  bench_support::Fastest draw, floor;
  for (auto _ : state) {
    const double start = ThreadMs();
    CTerrainX::DrawFixedPath(kTerrainDrawGround);
    const double drawn = ThreadMs();
    calls.Replay();
    draw.Add(drawn - start);
    floor.Add(ThreadMs() - drawn);
  }
  renderDevice->EndScene();
  state.counters["device_calls"] = double(calls.Calls());
  state.counters["device_calls_ms"] = floor.ms;
  state.counters["ratio_to_device_calls"] = draw.ms / (floor.ms > 0 ? floor.ms : 1e-9);
  state.counters["triangles"] = CTerrainX::statistics.triangles;
  state.counters["draws"] = CTerrainX::statistics.materialChanges;
  Report(state, "draw_ms", draw.ms, ChunkVertexBytes(kVisibleChunks));
  FixedPathChunks.chunks.RemoveAll();
  currentWorld = nullptr;
}
BENCHMARK(BM_DrawFortyChunks)->Iterations(50)->Unit(benchmark::kMillisecond);

// The colour map's texels as a plain loop does the same work: whether all four corners of the
// cell lie under the water, else its tile's colour shaded by its slope and the sun.
void PlainColourMap(const u32* tileColours, u32 waterColour, u32* texels) {
  const float sunScale = 1.0f / std::sqrt(0.75f);
  auto height = [](i32 x, i32 y) { return float(cellMaps.altitude[CellIndex(x, y)]); };
  auto underWater = [](i32 x, i32 y) {
    const i32 cell = CellIndex(x, y);
    return cellMaps.altitude[cell] < WaterSurfaceAt(cell);
  };
  for (i32 y = 0; y < 256; ++y) {
    const i32 up = y > 0 ? y - 1 : y, down = y < 255 ? y + 1 : y;
    for (i32 x = 0; x < 256; ++x) {
      const i32 left = x > 0 ? x - 1 : x, right = x < 255 ? x + 1 : x;
      u32 texel = waterColour;
      if (!(underWater(x, y) && underWater(right, y) && underWater(x, down) && underWater(right, down))) {
        const i32 cell = CellIndex(x, y);
        const float lit =
            128.0f + (height(right, y) - height(left, y)) / 2.0f + (height(x, down) - height(x, up)) / 2.0f;
        const float shade = std::clamp(0.2f + SlopeFactors[cell] * sunScale * lit, 0.0f, 1.0f);
        const u32 colour = tileColours[cellMaps.tileChoice[cell] & 0x1FF];
        texel = 0xFF000000u | u32(float((colour >> 16) & 0xFF) * shade) << 16 |
                u32(float((colour >> 8) & 0xFF) * shade) << 8 | u32(float(colour & 0xFF) * shade);
      }
      texels[y * 256 + x] = texel;
    }
  }
}

void BM_FillColourMap(benchmark::State& state) {
  CLevel level;
  FillLevel(level);
  SurfaceTextures.tiles.Attach(CTexture::Create(4, 4, i32(kTiles), 0, nullptr, -1));
  SurfaceTextures.water.Attach(CTexture::Create(4, 4, 1, 0, nullptr, -1));
  CTerrainX::RecomputeShading(level, level.rect, 0);
  std::vector<u32> texels(256 * 256), plainTexels(256 * 256);
  // The tiles hold no pixels: each tile's colour is opaque black, as the engine reads it.
  const std::vector<u32> tileColours(512, 0xFF000000u);
  bench_support::Fastest fill, plain;
  for (auto _ : state) {
    const double start = ThreadMs();
    FillColourMap(level, 0, 0, 256, 256, texels.data());
    benchmark::DoNotOptimize(texels.data());
    const double filled = ThreadMs();
    PlainColourMap(tileColours.data(), 0xFF000000u, plainTexels.data());
    benchmark::DoNotOptimize(plainTexels.data());
    fill.Add(filled - start);
    plain.Add(ThreadMs() - filled);
  }
  if (texels != plainTexels) state.SkipWithError("the plain loop's texels differ from the engine's");
  state.counters["plain_loop_ms"] = plain.ms;
  state.counters["ratio_to_plain_loop"] = fill.ms / (plain.ms > 0 ? plain.ms : 1e-9);
  Report(state, "fill_ms", fill.ms, texels.size() * 4);
  SurfaceTextures.tiles.Release();
  SurfaceTextures.water.Release();
  currentWorld = nullptr;
}
BENCHMARK(BM_FillColourMap)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
