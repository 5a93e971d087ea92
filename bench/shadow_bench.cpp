// The shadow passes' CPU work on a counting back end: the ground pass over 500 visible objects
// of every shadow kind, against the object pass that draws the same list; and rebuilding 100
// silhouettes of 1,000 triangles, as a step of the sun does, against the same objects' pass.
#include <benchmark/benchmark.h>

#include <ctime>
#include <vector>

#include "bench_view.h"
#include "core/random.h"
#include "gamedata/block_grid.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "mesh/drawing_state.h"
#include "mesh/mesh_object.h"
#include "mesh/mesh_silhouettes.h"
#include "objects/map_object.h"
#include "render/render_state.h"
#include "render_world/day_cycle.h"
#include "render_world/engine_resources.h"
#include "render_world/object_passes.h"
#include "render_world/shadow_passes.h"
#include "render_world/visible_objects.h"
#include "terrain/terrain_core.h"

namespace {

constexpr int kShadowed = 500;
constexpr int kRebuilt = 100;
constexpr int kTriangles = 1000;

// The thread's own processor time: the figures stay fair on a machine busy with other work.
struct Clock {
  static double now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
  }
};
double Since(double start) { return Clock::now() - start; }

class ShadowObject : public CMapObject {
 public:
  i32 GetRecordValue20() override { return shadowKind; }
  using CGeneric::SetMesh;
  i32 shadowKind = 0;
};

class BenchViewer : public IObjectPassViewer {
 public:
  u16 LocalPlayerBit() override { return 1; }
};

i64 decalsLaid = 0;

// A fan of triangles over a disc of 1.5 cells, a tenth of a cell high, on the static level.
void AddFan(CMeshObject& mesh, int triangles) {
  CMeshVertex centre;
  centre.position = {0.0f, 0.0f, 0.1f};
  mesh.rootNode.Add(centre);
  for (int i = 0; i <= triangles; ++i) {
    CMeshVertex rim;
    const u8 angle = u8(i * 256 / triangles);
    rim.position = {1.5f * Cosine(angle), 1.5f * Sine(angle), 0.1f};
    mesh.rootNode.Add(rim);
  }
  mesh.rootNode.vertexCount = u32(triangles + 2);
  for (int i = 0; i < triangles; ++i) mesh.rootNode.triangles.Add(CMeshTriangle{{0, u16(i + 1), u16(i + 2)}, 0});
  for (u16& e : mesh.extents) e = 384;
}

struct ShadowScene {
  ShadowScene() {
    OpenBenchView(world);
    CTerrainX::SetVABRect({32, 32, 96, 96});
    objectPassViewer.Install(&viewer);
    saved = ShadowDecalCalls;
    ShadowDecalCalls.drawDecal = [](CTexture*, i32, i32, i32, i32, float, float, i32, float, float, float, float,
                                    float) { return i32(++decalsLaid & 0); };
    ShadowDecalCalls.drawUnlitDecal = [](CTexture*, i32, i32, i32, i32, float, float, i32, float, float, float,
                                         float) { return i32(++decalsLaid & 0); };
    blobs.Attach(CTexture::Create(1, 1, 64, kTextureAlphaBlended, nullptr, -1));
    blobs->SetDimensions(4, 1, 16, 1);
    TreeShadowTexture = blobs;
    sceneLight.direction[0] = 0.4f, sceneLight.direction[1] = 0.4f, sceneLight.direction[2] = 0.82f;
    environmentState.shadowLength = 0.5f;
  }
  ~ShadowScene() {
    EmptyVisibleObjectLists();
    ClearBlockGrid();
    for (ShadowObject* object : objects) {
      object->flags &= ~kFlagInitialized;
      object->Release();
    }
    TreeShadowTexture.Reset(nullptr);
    ShadowDecalCalls = saved;
    objectPassViewer.Install(nullptr);
    worlds[0] = nullptr;
    currentWorld = nullptr;
  }
  // count objects at random cells of the view, each with a mesh of its own, shadow kinds
  // cycling through those that the ground pass draws, entered in the block grid.
  void Scatter(int count, u32 seed, int triangles) {
    static const i32 kinds[] = {1, 2, 3, 4, 5, 7, 9, 12, 13};
    for (int i = 0; i < count; ++i) {
      seed = seed * 1103515245u + 12345u;
      auto* object = new ShadowObject;
      object->flags |= kFlagInitialized;
      object->position = {u16(48 * 256 + int((seed >> 8) % (32 * 256))), u16(48 * 256 + int((seed >> 3) % (32 * 256))), 0};
      object->angles.values[0] = u8((i % 4) * 64);
      object->visibleMask = 1;
      object->shadowKind = kinds[i % 9];
      CRefPtr<CMeshObject> mesh;
      mesh.Attach(new CMeshObject);
      AddFan(*mesh, triangles);
      object->SetMesh(0, mesh.Get());
      meshes.push_back(mesh);
      objects.push_back(object);
      AddToObjectList(blockGrid[BlockIndex((object->position.x >> 8) / 4, (object->position.y >> 8) / 4)], object);
    }
    ++SceneStamp;
    CollectVisibleObjects(0, 0);
  }
  // The object pass over the same list: the fair reference of each shadow figure.
  static double ObjectPassSeconds() {
    const auto start = Clock::now();
    CRefPtr<CGeneric> picked;
    DrawVisibleObjects(&picked);
    return Since(start);
  }

  CLevel world;
  BenchViewer viewer;
  CShadowDecalCalls saved{};
  CRefPtr<CTexture> blobs;
  std::vector<CRefPtr<CMeshObject>> meshes;
  std::vector<ShadowObject*> objects;
};

void BM_GroundShadowPass(benchmark::State& state) {
  ShadowScene scene;
  scene.Scatter(kShadowed, 5, 16);
  DrawGroundShadows();  // the silhouettes of the first sun step, built once
  double shadows = 0, objects = 0;
  decalsLaid = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    DrawGroundShadows();
    shadows += Since(start);
    objects += ShadowScene::ObjectPassSeconds();
  }
  state.counters["visible"] = double(VisibleObjects.GetSize());
  state.counters["decals_per_pass"] = double(decalsLaid) / double(state.iterations());
  state.counters["ground_pass_ms"] = 1000.0 * shadows / double(state.iterations());
  state.counters["goal_ms"] = 1.0;
  state.counters["object_pass_ms"] = 1000.0 * objects / double(state.iterations());
  state.counters["ratio"] = shadows / objects;
}
BENCHMARK(BM_GroundShadowPass)->Unit(benchmark::kMillisecond);

void BM_SunStepRebuildsSilhouettes(benchmark::State& state) {
  ShadowScene scene;
  scene.Scatter(kRebuilt, 9, kTriangles);
  double rebuild = 0, objects = 0;
  u32 key = 0;
  for (auto _ : state) {
    ++key;
    const auto start = Clock::now();
    for (CRefPtr<CMeshObject>& mesh : scene.meshes) BuildShadowSilhouette(*mesh, i32(key & 3), key);
    rebuild += Since(start);
    objects += ShadowScene::ObjectPassSeconds();
  }
  const double perStep = rebuild / double(state.iterations());
  state.counters["silhouettes"] = double(kRebuilt);
  state.counters["triangles_each"] = double(kTriangles);
  state.counters["rebuild_ms"] = 1000.0 * perStep;
  state.counters["goal_ms"] = 10.0;
  state.counters["ns_per_triangle"] = 1e9 * perStep / double(kRebuilt * kTriangles);
  state.counters["object_pass_ms"] = 1000.0 * objects / double(state.iterations());
  state.counters["ratio"] = rebuild / objects;
}
BENCHMARK(BM_SunStepRebuildsSilhouettes)->Unit(benchmark::kMillisecond);

}  // namespace
