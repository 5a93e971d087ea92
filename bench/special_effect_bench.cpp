// Special effects on the null device: 2,000 mixed effects (explosions, smoke, flat
// explosions, decals, lasers, bolts and cannon beams) drawn for their objects with the world
// triangles counted in place of drawn (goal: at most 1 ms), beside the frame without them; and
// a whole headless frame of 1,000 objects and 500 effects (goal: at most 4 ms), beside the
// same frame of the 1,000 objects alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_view.h"
#include "core/memory_stream.h"
#include "core/random.h"
#include "core/registry_settings.h"
#include "gamedata/block_grid.h"
#include "gamedata/level.h"
#include "gamedata/session_state.h"
#include "gamedata/worlds.h"
#include "mesh/camera.h"
#include "mesh/camera_settings.h"
#include "mesh/drawing_state.h"
#include "mesh/mesh_object.h"
#include "mesh/mesh_text.h"
#include "mesh/special_effect.h"
#include "objects/map_object.h"
#include "platform/window.h"
#include "render/render_driver.h"
#include "render/render_engine.h"
#include "render_world/day_cycle.h"
#include "render_world/frame_render.h"
#include "render_world/visible_objects.h"
#include "support/null_render_device.h"
#include "support/stream_buffers.h"
#include "terrain/terrain_core.h"

namespace {

constexpr int kMixedEffects = 2000;
constexpr int kFrameObjects = 1000;
constexpr int kFrameEffects = 500;

u64 countedTriangles = 0;
void CountTriangle(const float*, const CColor*, float, float, float, const float*, const CColor*, float, float, float,
                   const float*, const CColor*, float, float, float) {
  ++countedTriangles;
}

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// An object halfway through a 100-tick life, beaming towards a point beside it.
class BenchShower : public CMapObject {
 public:
  i32 GetRemainingTicks() override { return timeLeft; }
  i32 GetTotalTicks() override { return 100; }
  void GetLinkPoint(u16 out[3]) override {
    out[0] = u16(position.x + 1024);
    out[1] = position.y;
    out[2] = u16(position.z + 256);
  }
  using CGeneric::SetMesh;
  i32 timeLeft = 50;
};

// The definitions, one per kind; their textures are absent, which draws them untextured.
const char* const kDefinitions[] = {
    "Type Explosion\nTexture Fire.tex\nFrames 0,15,0,4,4\nSize -1,2,1,-1,0.5\nSize2 -2,4,2,-1\nAdditive 1\n"
    "Light 1,0.5,0.2,4\nLightType Pyramid\n",
    "Type Smoke\nTexture Smoke.tex\nFrames 0,3,6,2,2\nSize -1,1.8,1,0,0.3\nSize2 -2,3,2,0.4\nAlpha 0.9,0.3\n",
    "Type FlatExplosion\nTexture Ring.tex\nSize -1,1,1,-1,0.1\nSize2 -4,4,4,-4\nAdditive 1\n",
    "Type MappedExplosion\nTexture Scorch.tex\nSize -1.2,1.2,1.2,-1.2,0\nAlpha 0.9,0.6\n",
    "Type Laser\nTexture Beam.tex\nWidth 0.2\nAdditive 1\nLight 1,0.2,0.2,1\nLightType Const\n",
    "Type Lighting\nTexture Bolt.tex\nWidth 0.3\nAdditive 1\n",
    "Type ElectricalCannon\nTexture Beam.tex\nWidth 0.25\nAdditive 1\n",
};
constexpr int kKinds = int(sizeof(kDefinitions) / sizeof(kDefinitions[0]));

CSpecialEffect* ParsedEffect(const char* keys) {
  testing_support::OwnedBuffer buffer(std::string("Dynamic\n{\nbench\n}\nObject Fx\n{\n") + keys + "}\n");
  CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
  CMeshTextReader reader(stream, "Meshes\\Bench.aod");
  reader.Next();
  auto* effect = new CSpecialEffect;
  if (!effect->ParseDefinition(reader)) {
    effect->Release();
    return nullptr;
  }
  effect->kind = kMeshKindEffect;
  return effect;
}

class BenchViewer : public IObjectPassViewer {
 public:
  u16 LocalPlayerBit() override { return 1; }
};

class BenchSession : public ISessionState {
 public:
  i32 GameMode() override { return kGameModeSinglePlayer; }
};

// The render engine on the null device, a 256-cell world seen from above (64, 64), and the
// effect definitions.
struct EffectScene {
  EffectScene() {
    // As in the game, the video back end is up, which makes this the main thread.
    platform::InitVideo(platform::VideoBackEndKind::Headless);
    previousSession = sessionState.Install(&session);
    OpenRegistryRoots();
    device.AddDevice(1024, 768, 32, 0);
    started = StartRenderEngine(0, 0) != 0;
    OpenBenchView(world);
    CTerrainX::SetVABRect({32, 32, 96, 96});
    SetFrameWindow(platform::GetActiveWindow());
    objectPassViewer.Install(&viewer);
    plainMesh.Attach(new CMeshObject);
    for (const char* keys : kDefinitions) {
      CRefPtr<CSpecialEffect> effect;
      effect.Attach(ParsedEffect(keys));
      if (!effect.Get()) started = false;
      effects.push_back(effect);
    }
  }
  ~EffectScene() {
    EmptyVisibleObjectLists();
    ClearBlockGrid();
    for (BenchShower* object : objects) {
      object->flags &= ~kFlagInitialized;
      object->Release();
    }
    effects.clear();
    objectPassViewer.Install(nullptr);
    worlds[0] = nullptr;
    currentWorld = nullptr;
    StopRenderEngine(0);
    CloseRegistryRoots();
    sessionState.Install(previousSession);
    platform::ShutdownVideo();
  }
  // count objects at random cells of the 32-cell square in view, entered in the block grid
  // when filed; effect objects show the definitions in turn, the others the plain model.
  void Scatter(int count, u32 seed, bool withEffects, bool filed = true) {
    for (int i = 0; i < count; ++i) {
      seed = seed * 1103515245u + 12345u;
      auto* object = new BenchShower;
      object->flags |= kFlagInitialized;
      object->position = {u16(48 * 256 + int((seed >> 8) % u32(32 * 256))),
                          u16(48 * 256 + int((seed >> 3) % u32(32 * 256))), 0};
      object->visibleMask = 1;
      object->timeLeft = 1 + int(seed >> 20) % 99;
      object->SetMesh(0, withEffects ? static_cast<CMesh*>(effects[size_t(i % kKinds)].Get()) : plainMesh.Get());
      objects.push_back(object);
      if (filed)
        AddToObjectList(blockGrid[BlockIndex((object->position.x >> 8) / 4, (object->position.y >> 8) / 4)], object);
    }
  }
  double TimedFrame() {
    const auto start = Clock::now();
    RenderFrame(0);
    return Since(start);
  }

  BenchSession session;
  BenchViewer viewer;
  ISessionState* previousSession = nullptr;
  testing_support::NullRenderDevice device;
  bool started = false;
  CLevel world;
  CRefPtr<CMeshObject> plainMesh;
  std::vector<CRefPtr<CSpecialEffect>> effects;
  std::vector<BenchShower*> objects;
};

void BM_MixedEffects(benchmark::State& state) {
  EffectScene scene;
  if (!scene.started) {
    state.SkipWithError("no engine or a definition refused");
    return;
  }
  scene.Scatter(kMixedEffects, 5, true, false);
  double drawing = 0, emptyFrame = 0;
  auto* const drawTriangle = RenderDriver.RenderDrawWorldTriangle;
  countedTriangles = 0;
  for (auto _ : state) {
    RenderDriver.RenderDrawWorldTriangle = &CountTriangle;
    auto start = Clock::now();
    for (size_t i = 0; i < scene.objects.size(); ++i) {
      CurrentWorldMatrix = AxesFromAngles(0, 0, 0);
      CSpecialEffect* effect = scene.effects[i % size_t(kKinds)].Get();
      effect->Render(effect, scene.objects[i], 0, 0, 1);
    }
    drawing += Since(start);
    RenderDriver.RenderDrawWorldTriangle = drawTriangle;
    emptyFrame += scene.TimedFrame();
  }
  state.counters["triangles"] = double(countedTriangles) / double(state.iterations());
  // The effects are in no block, so the frame timed beside them is the frame without them.
  state.counters["effects"] = double(kMixedEffects);
  state.counters["effects_ms"] = 1000.0 * drawing / double(state.iterations());
  state.counters["frame_without_ms"] = 1000.0 * emptyFrame / double(state.iterations());
  state.counters["ratio"] = drawing / emptyFrame;
}
BENCHMARK(BM_MixedEffects)->Unit(benchmark::kMillisecond);

void BM_HeadlessFrameWithEffects(benchmark::State& state) {
  double with = 0, without = 0;
  {
    EffectScene scene;
    if (!scene.started) {
      state.SkipWithError("no engine or a definition refused");
      return;
    }
    scene.Scatter(kFrameObjects, 11, false);
    for (auto _ : state) without += scene.TimedFrame();
  }
  EffectScene scene;
  scene.Scatter(kFrameObjects, 11, false);
  scene.Scatter(kFrameEffects, 13, true);
  const i64 iterations = i64(state.iterations());
  for (i64 i = 0; i < iterations; ++i) with += scene.TimedFrame();
  i32 effectsFiled = 0;
  ++SceneStamp;
  CollectVisibleObjects(0, 0);
  for (const CObjectPointerList& layer : EffectLayers) effectsFiled += layer.GetSize();
  state.counters["effects_in_view"] = double(effectsFiled);
  state.counters["objects_in_view"] = double(VisibleObjects.GetSize());
  EmptyVisibleObjectLists();
  state.counters["frame_with_effects_ms"] = 1000.0 * with / double(iterations);
  state.counters["frame_without_ms"] = 1000.0 * without / double(iterations);
  state.counters["ratio"] = with / without;
}
BENCHMARK(BM_HeadlessFrameWithEffects)->Unit(benchmark::kMillisecond);

}  // namespace
