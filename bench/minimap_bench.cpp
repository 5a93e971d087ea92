// The mini-map's work, each beside a plain fill of a 256 x 256 bitmap of words in the same run
// (the ratio is the work over the fill):
// - a full repaint of a 256 x 256 world in altitude colours (goal: at most 2 ms);
// - one object's mark set or cleared, over 1M calls (goal: at most 50 ns a call);
// - the camera's tint over 80 x 80 cells (goal: at most 100 us);
// - Update with 200 queued cells (goal: at most 200 us);
// - the picture's square at heading 37 clipped and triangulated (goal: at most 10 us).
// Each figure is the least of its passes, as the machine is shared.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "copy_reference.h"
#include "core/random.h"
#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "hud/map_window.h"
#include "hud/minimap.h"
#include "players/global_player.h"
#include "data_writers/le_bytes.h"
#include "data_writers/tex_file_writer.h"
#include "support/texture_files.h"
#include "terrain/terrain_core.h"
#include "terrain/visibility_map.h"
#include "terrain/visible_cells.h"

namespace {

using bench_support::Fastest;
using bench_support::ThreadMs;

constexpr i32 kSide = 256;

fixture::Bytes PixelTexFile(u32 width, u32 height) {
  testing_support::TexFileParts file;
  file.flags = 0x2 | 0x01000000 | 0x02000000;
  testing_support::TexImageParts image;
  image.width = width;
  image.height = height;
  for (u32 i = 0; i < width * height; ++i) testing_support::PutU32(image.data, 0xFF000000u | i);
  file.images.push_back(image);
  const std::vector<u8> bytes = testing_support::WriteTexFile(file);
  return fixture::Bytes(bytes.begin(), bytes.end());
}

// A 256 x 256 world of rolling hills about the sea, shown in altitude colours by one player.
struct MiniMapWorld {
  MiniMapWorld() {
    BuildMathTables();
    files.Put("Interface\\Legend.tex", PixelTexFile(128, 8));
    files.Put("Interface\\SideCols.tex", PixelTexFile(4, 32));
    CMapView::LoadColourTables("Legend.tex", "SideCols.tex");
    viewer.Init(1, 0, 0, kPlayerHuman, 0, u"");
    for (i32 y = 0; y < kSide; ++y)
      for (i32 x = 0; x < kSide; ++x)
        cellMaps.altitude[CellIndex(x, y)] = u16(2048 + i32(400.0 * std::sin(x * 0.07) * std::cos(y * 0.05)));
    CMapView::Reset();
    level.SetRectangle(0, 0, kSide, kSide);
    level.borderWidth = 8;
    level.seaLevel = 2048;
    level.levelFlags = (level.levelFlags & ~(kMapPicture | kMapFrozen | kMapShroud | kMapModeMask | kMapShowAmounts)) | 2;
    window.rect = UIRect{0, 0, 128, 128};
    CMapView::SetWindow(&window);
    CMapView::SetWorld(&level);
    CMapView::SetViewer(&viewer);
  }
  ~MiniMapWorld() {
    CMapView::Reset();
    std::memset(cellMaps.altitude, 0, sizeof cellMaps.altitude);
  }
  fixture::TextureFiles files;
  CLevel level;
  CGlobalPlayer viewer;
  CMapWindow window;
};

// The least time of a plain fill of 256 x 256 words.
double WordFillMs() {
  std::vector<u32> bitmap(kSide * kSide, 1);
  Fastest fastest;
  for (int pass = 0; pass < 5; ++pass) {
    const double start = ThreadMs();
    for (u32& word : bitmap) word = u32(pass) * 0x01010101u;
    benchmark::DoNotOptimize(bitmap.data());
    benchmark::ClobberMemory();
    fastest.Add(ThreadMs() - start);
  }
  return fastest.ms;
}

void Report(benchmark::State& state, const char* name, double ms, double goalMs) {
  const double fill = WordFillMs();
  state.counters[name] = ms;
  state.counters["fill_ms"] = fill;
  state.counters["ratio_to_fill"] = ms / (fill > 0 ? fill : 1e-9);
  state.counters["goal_held"] = ms <= goalMs ? 1 : 0;
}

void BM_FullRepaint(benchmark::State& state) {
  MiniMapWorld world;
  Fastest fastest;
  for (auto _ : state) {
    const double start = ThreadMs();
    CMapView::RedrawArea(-1, -1, -1, -1, 1);
    fastest.Add(ThreadMs() - start);
  }
  Report(state, "repaint_ms", fastest.ms, 2.0);
}
BENCHMARK(BM_FullRepaint)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_UpdateObject(benchmark::State& state) {
  MiniMapWorld world;
  constexpr int kCalls = 1000000;
  Fastest fastest;
  for (auto _ : state) {
    const double start = ThreadMs();
    for (int i = 0; i < kCalls; ++i) {
      const i32 x = 8 + (i & 127), y = 8 + ((i >> 7) & 127);
      benchmark::DoNotOptimize(CMapView::UpdateObject(0x10, 1, 2, x, y, 0, (i >> 14) & 1));
    }
    fastest.Add(ThreadMs() - start);
    CMapView::Update();
  }
  state.counters["ns_per_call"] = fastest.ms * 1e6 / kCalls;
  Report(state, "calls_ms", fastest.ms, 50.0 * kCalls * 1e-6);
}
BENCHMARK(BM_UpdateObject)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ViewTint(benchmark::State& state) {
  MiniMapWorld world;
  for (i32 y = 40; y < 120; ++y)
    for (i32 x = 40; x < 120; ++x) VisibilityMap.marks[VisibilityIndex(x, y)] |= kCellMarkDrawn;
  Fastest fastest;
  for (auto _ : state) {
    CTerrainX::SetVABRect(CVisibleArea{40, 40, 120, 120});
    const double start = ThreadMs();
    CMapView::UpdateViewTint();
    fastest.Add(ThreadMs() - start);
    CTerrainX::SetVABRect(CVisibleArea{});
    CMapView::UpdateViewTint();
  }
  for (i32 y = 40; y < 120; ++y)
    for (i32 x = 40; x < 120; ++x) VisibilityMap.marks[VisibilityIndex(x, y)] &= u8(~kCellMarkDrawn);
  Report(state, "tint_ms", fastest.ms, 0.1);
}
BENCHMARK(BM_ViewTint)->Iterations(50)->Unit(benchmark::kMicrosecond);

void BM_UpdatePending(benchmark::State& state) {
  MiniMapWorld world;
  Fastest fastest;
  for (auto _ : state) {
    for (i32 n = 0; n < 200; ++n) {
      const i32 x = 8 + 4 * (n % 50), y = 8 + 4 * (n / 50);
      CMapView::UpdateObject(0x10, 1, 2, x, y, 0, 1);
      CMapView::UpdateObject(0x40, 1, 2, x, y, 0, 1);
      CMapView::UpdateObject(0x10, 1, 2, x, y, 0, 0);
    }
    state.counters["pending"] = CMapView::PendingCount();
    const double start = ThreadMs();
    CMapView::Update();
    fastest.Add(ThreadMs() - start);
  }
  Report(state, "update_ms", fastest.ms, 0.2);
}
BENCHMARK(BM_UpdatePending)->Iterations(50)->Unit(benchmark::kMicrosecond);

void BM_SetQuadHeading37(benchmark::State& state) {
  BuildMathTables();
  CMapPictureControl picture;
  picture.rect = UIRect{0, 0, 128, 128};
  const CMapPoint uv[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
  // A square of the window's side about its centre, turned by 37 of 256 steps.
  const float turn = 37.0f * 6.2831853f / 256.0f, c = std::cos(turn), s = std::sin(turn);
  CMapPoint q[4];
  const float corners[4][2] = {{-64, -64}, {64, -64}, {64, 64}, {-64, 64}};
  for (int i = 0; i < 4; ++i)
    q[i] = {64.0f + corners[i][0] * c - corners[i][1] * s, 64.0f + corners[i][0] * s + corners[i][1] * c};
  constexpr int kCalls = 10000;
  Fastest fastest;
  for (auto _ : state) {
    const double start = ThreadMs();
    for (int i = 0; i < kCalls; ++i) {
      picture.SetQuad(nullptr, uv, q);
      benchmark::DoNotOptimize(picture.vertexCount);
    }
    fastest.Add(ThreadMs() - start);
  }
  state.counters["vertices"] = picture.vertexCount;
  state.counters["us_per_call"] = fastest.ms * 1e3 / kCalls;
  Report(state, "calls_ms", fastest.ms, 10.0 * kCalls * 1e-3);
}
BENCHMARK(BM_SetQuadHeading37)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
