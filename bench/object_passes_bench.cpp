// The object passes' CPU work: collecting and sorting 5,000 objects of the block grid for a
// view, against a plain copy and sort of the same pointers; drawing 2,000 objects of 15
// nodes with two crew members each, against the bare node walk of the same mesh; and a whole
// headless frame of 1,000 objects on the null device, against its object passes alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench_meshes.h"
#include "bench_view.h"
#include "core/random.h"
#include "gamedata/block_grid.h"
#include "gamedata/level.h"
#include "gamedata/session_state.h"
#include "gamedata/worlds.h"
#include "mesh/camera.h"
#include "mesh/camera_settings.h"
#include "mesh/drawing_state.h"
#include "mesh/mesh_object.h"
#include "mesh/mesh_text.h"
#include "mesh/node_walk.h"
#include "objects/map_object.h"
#include "core/registry_settings.h"
#include "render/render_engine.h"
#include "render_world/day_cycle.h"
#include "render_world/frame_render.h"
#include "render_world/object_passes.h"
#include "render_world/visible_objects.h"
#include "support/null_render_device.h"
#include "terrain/terrain_core.h"

namespace {

// The three benchmarks build their objects through BenchScene, which opens the view, owns what Add
// creates and takes its global state down again in its destructor. Only Scatter enters objects in
// the block grid, so the collecting benchmarks use it, while the crew benchmark calls Add and
// draws its carriers directly. Within one iteration both sides of a comparison are timed one after
// the other, and their seconds add up in two totals that become milliseconds per iteration at the
// end. The headless frame also needs a session, the registry roots, a device and a started engine
// before its scene exists, and it stops the engine only after the scene is gone.
constexpr int kCollected = 5000;
constexpr int kDrawn = 2000;
constexpr int kFramed = 1000;

class BenchObject : public CMapObject {
 public:
  // Seats 0 and 1 give the stored pointer, which may be null; any other seat, such as -1 or 2,
  // gives null instead of reading past the array.
  CGeneric* GetCrewMember(i32 seat) override { return seat >= 0 && seat < 2 ? crew[seat] : nullptr; }
  using CGeneric::SetMesh;
  // Borrowed pointers: the crew members are made by BenchScene::Add too, so the scene's list
  // releases them and the carrier must not.
  CGeneric* crew[2] = {};
};

class BenchViewer : public IObjectPassViewer {
 public:
  u16 LocalPlayerBit() override { return 1; }
};

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct BenchScene {
  BenchScene() {
    OpenBenchView(world);
    // Both Scatter calls stay inside these bounds: (32, 64) fills cells 32 to 95 and (48, 32)
    // fills cells 48 to 79.
    CTerrainX::SetVABRect({32, 32, 96, 96});
    objectPassViewer.Install(&viewer);
    mesh.Attach(new CMeshObject);
  }
  // The visible lists and the block grid are emptied while the objects still exist, and only then
  // are the objects released. The viewer and the world are members of the scene, so the globals
  // that refer to them are reset here, before the members are destroyed.
  ~BenchScene() {
    EmptyVisibleObjectLists();
    ClearBlockGrid();
    for (BenchObject* object : objects) {
      // Add set this flag by hand, so it is taken back by hand before the release.
      object->flags &= ~kFlagInitialized;
      object->Release();
    }
    objectPassViewer.Install(nullptr);
    worlds[0] = nullptr;
    currentWorld = nullptr;
  }
  BenchObject* Add(u16 x, u16 y, CMesh* objectMesh) {
    auto* object = new BenchObject;
    object->flags |= kFlagInitialized;
    object->position = {x, y, 0};
    // The same bit that BenchViewer returns for the local player.
    object->visibleMask = 1;
    object->SetMesh(0, objectMesh);
    objects.push_back(object);
    return object;
  }
  // count objects of the plain mesh at random cells of the square from (first, first), side
  // cells wide, entered in the block grid.
  void Scatter(int count, u32 seed, int first, int side) {
    for (int i = 0; i < count; ++i) {
      // Unsigned arithmetic wraps at 32 bits, so a given seed lays out the same scene on every
      // run.
      seed = seed * 1103515245u + 12345u;
      const u16 x = u16(first * 256 + int((seed >> 8) % u32(side * 256)));
      const u16 y = u16(first * 256 + int((seed >> 3) % u32(side * 256)));
      BenchObject* object = Add(x, y, mesh.Get());
      // Positions hold 256 units to a cell and a block is 4 cells wide: x = 10000 lies in cell 39,
      // block 9.
      AddToObjectList(blockGrid[BlockIndex((x >> 8) / 4, (y >> 8) / 4)], object);
    }
  }

  CLevel world;
  BenchViewer viewer;
  CRefPtr<CMeshObject> mesh;
  std::vector<BenchObject*> objects;
};

void BM_CollectAndSortObjects(benchmark::State& state) {
  BenchScene scene;
  scene.Scatter(kCollected, 7, 32, 64);
  float eye[3];
  CCamera::GetEyePosition(eye[0], eye[1], eye[2]);
  double collect = 0, plain = 0;
  std::vector<std::pair<float, CGeneric*>> reference;
  for (auto _ : state) {
    auto start = Clock::now();
    ++SceneStamp;
    CollectVisibleObjects(0, 0);
    SortFarToNear(&VisibleObjects[0], VisibleObjects.GetSize(), eye);
    collect += Since(start);
    start = Clock::now();
    // Clearing keeps the capacity, so only the first iteration pays for the vector's growth.
    reference.clear();
    for (BenchObject* object : scene.objects) {
      // The key is the squared distance in cells, with height left out; without the root the order
      // is the same. An object 3 cells and 4 cells away along the axes gets 25.
      const float dx = object->position.x / 256.0f - eye[0], dy = object->position.y / 256.0f - eye[1];
      reference.emplace_back(dx * dx + dy * dy, object);
    }
    std::sort(reference.begin(), reference.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    plain += Since(start);
    benchmark::DoNotOptimize(reference.data());
  }
  // Read while the scene lives, since its destructor empties this list.
  state.counters["collected"] = double(VisibleObjects.GetSize());
  state.counters["collect_sort_ms"] = 1000.0 * collect / double(state.iterations());
  state.counters["plain_sort_ms"] = 1000.0 * plain / double(state.iterations());
  state.counters["ratio"] = collect / plain;
}
BENCHMARK(BM_CollectAndSortObjects)->Unit(benchmark::kMillisecond);

void BM_NodeWalksAndCrews(benchmark::State& state) {
  BenchScene scene;
  const std::string text = FifteenNodeMeshText(true);
  CRefPtr<CMeshObject> carrierMesh;
  carrierMesh.Attach(new CMeshObject);
  CNarrowString message;
  if (!ParseMeshTextMemory(*carrierMesh, text.data(), u32(text.size()), "Meshes\\Bench.aod", -1, message)) {
    state.SkipWithError(message.Text());
    return;
  }
  std::vector<BenchObject*> carriers;
  for (int i = 0; i < kDrawn; ++i) {
    // The largest values, 1999 * 8 = 15992 and 1999 * 4 = 7996, fit in u16.
    BenchObject* carrier = scene.Add(u16(i * 8), u16(i * 4), carrierMesh.Get());
    for (CGeneric*& member : carrier->crew) member = scene.Add(0, 0, scene.mesh.Get());
    carriers.push_back(carrier);
  }
  double drawing = 0, walking = 0;
  float sink = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    for (int i = 0; i < kDrawn; ++i) {
      // The frames belong to the mesh that all carriers share, so they are set again before each
      // object. Object 300 gets frame 300 & 7 = 4 and angle 300 & 255 = 44; the second loop
      // repeats these values so that both sides work on the same poses.
      for (u16& frame : carrierMesh->currentFrames) frame = u16(i & 7);
      CurrentWorldMatrix = AxesFromAngles(u8(i), 0, 0);
      ObjectRotorAngle = u32(i) & 255;
      carrierMesh->Render(carrierMesh.Get(), carriers[size_t(i)], 0, 0, 1);
      sink += CurrentWorldMatrix.m[3][0];
    }
    drawing += Since(start);
    start = Clock::now();
    for (int i = 0; i < kDrawn; ++i) {
      for (u16& frame : carrierMesh->currentFrames) frame = u16(i & 7);
      CurrentWorldMatrix = AxesFromAngles(u8(i), 0, 0);
      ObjectRotorAngle = u32(i) & 255;
      AddMeshRootTranslation(*carrierMesh);
      WalkNodeTransforms(*carrierMesh, CameraNodeView(), [&](const CMeshNode&) {
        // Summing a value from the matrix at each visited node gives the walk a result that the
        // compiler must keep.
        sink += CurrentWorldMatrix.m[3][0];
        return true;
      });
    }
    walking += Since(start);
  }
  benchmark::DoNotOptimize(sink);
  state.counters["nodes"] = double(carrierMesh->GetNodeCount());
  state.counters["draw_with_crews_ms"] = 1000.0 * drawing / double(state.iterations());
  state.counters["bare_walk_ms"] = 1000.0 * walking / double(state.iterations());
  state.counters["ratio"] = drawing / walking;
}
BENCHMARK(BM_NodeWalksAndCrews)->Unit(benchmark::kMillisecond);

class BenchSession : public ISessionState {
 public:
  i32 GameMode() override { return kGameModeSinglePlayer; }
};

void BM_HeadlessFrame(benchmark::State& state) {
  BenchSession session;
  // The replaced session is kept because both ways out of this function must put it back before
  // the local one is destroyed.
  ISessionState* const previousSession = sessionState.Install(&session);
  OpenRegistryRoots();
  testing_support::NullRenderDevice device;
  device.AddDevice(1024, 768, 32, 0);
  if (StartRenderEngine(0, 0) == 0) {
    state.SkipWithError("no engine");
    CloseRegistryRoots();
    sessionState.Install(previousSession);
    return;
  }
  {
    BenchScene scene;
    scene.Scatter(kFramed, 11, 48, 32);
    SetFrameWindow(platform::GetActiveWindow());
    double frame = 0, passes = 0;
    i32 drawn = 0;
    for (auto _ : state) {
      auto start = Clock::now();
      RenderFrame(0);
      frame += Since(start);
      start = Clock::now();
      CCamera::SelectView(0);
      ++SceneStamp;
      CollectVisibleObjects(0, 0);
      // The count is taken here because the lists are emptied before the iteration ends.
      drawn = VisibleObjects.GetSize();
      CRefPtr<CGeneric> picked;
      DrawVisibleObjects(&picked);
      EmptyVisibleObjectLists();
      passes += Since(start);
    }
    state.counters["objects_drawn"] = double(drawn);
    state.counters["frame_ms"] = 1000.0 * frame / double(state.iterations());
    state.counters["object_passes_ms"] = 1000.0 * passes / double(state.iterations());
    // A whole frame of 6 ms against passes of 2 ms gives 3: the object passes would account for
    // about a third of the frame.
    state.counters["ratio"] = frame / passes;
  }
  StopRenderEngine(0);
  CloseRegistryRoots();
  sessionState.Install(previousSession);
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMillisecond);

}  // namespace
