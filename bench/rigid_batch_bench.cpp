// The rigid batch's drawing. DrawPart over 1,000 parts on the GL device (software rendering)
// with the project's effects (goal at most 2 ms of this thread's time), beside the same parts'
// bare binds and draws without effects, and the same on the null device; the transparent hand-off of 10,000 triangles (goal at
// most 1 ms), beside queueing the same triangles already in world space. Both measured in the
// same run; the ratios are batch over reference.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "core/file_system.h"
#include "gl_render_device.h"
#include "mesh/drawing_state.h"
#include "mesh/mesh_object.h"
#include "mesh/rigid_mesh_batch.h"
#include "mesh_view/mesh_view_scene.h"
#include "platform/window.h"
#include "render/color_values.h"
#include "render/render_driver.h"
#include "render/render_state.h"
#include "render/shader_effects.h"
#include "render/texture_cache.h"
#include "render/transparency_queue.h"
#include "support/null_render_device.h"

namespace {

using bench_support::ThreadMs;

constexpr int kParts = 1000;
constexpr int kHandOffTriangles = 10000;
constexpr int kRounds = 5;

// One node of count triangles, each of its own three vertices, in a row along x.
void FillTriangles(CMeshNode& node, int count, float x, CTexture* texture) {
  for (int t = 0; t < count; ++t) {
    for (int k = 0; k < 3; ++k) {
      CMeshVertex vertex;
      vertex.position = {x + float(t % 100) * 0.01f + (k == 1 ? 0.01f : 0.0f), float(t / 100) * 0.01f + (k == 2 ? 0.01f : 0.0f), 0.0f};
      vertex.normal = {0.0f, 0.0f, 1.0f};
      vertex.texcoord = {float(k & 1), float(k >> 1), 0.0f};
      vertex.firstOfPosition = u16(node.vertexCount);
      node.Add(vertex);
      ++node.vertexCount;
    }
    CMeshTriangle triangle;
    for (int k = 0; k < 3; ++k) triangle.corner[k] = u16(3 * t + k);
    triangle.flags = kTriangleEmitted;
    node.triangles.Add(triangle);
  }
  texture->AddRef();
  node.SetTexture(texture);
}

// The bare cost of the same parts: their buffer, indices and one draw each.
double BareDrawMs(CRigidMeshBatch& batch) {
  const double start = ThreadMs();
  for (const CBatchPart& part : batch.parts) {
    batch.plainBuffer->Bind(0);
    batch.plainBuffer->BindIndices(part.baseVertex);
    renderDevice->DrawIndexedPrimitive(platform::gfx::kPrimitiveTriangleList, 0, part.vertexCount, part.startIndex,
                                       part.indexCount / 3);
  }
  return ThreadMs() - start;
}

bool BeginFrame() {
  CColor black;
  black.alpha = 255.0f;
  return RenderDriver.RenderBeginFrame(&black, 1) != 0;
}

// The thousand parts, a quarter of them specular, and their batch built on the current device.
struct CThousandParts {
  CThousandParts() {
    CMeshNode* node = &mesh.rootNode;
    for (int i = 0; i < kParts; ++i) {
      if (i > 0) node = node->AppendNode();
      FillTriangles(*node, 2, float(i % 32), i % 4 == 3 ? shiny : plain);
    }
    batch.Build(mesh);
    CurrentWorldMatrix = CMatrix::Identity();
    ClearMatrixStack();
    batch.Animate(mesh, 0);
    mesh_view::PlaceViewCamera(batch);
  }
  ~CThousandParts() {
    plain->Release();
    shiny->Release();
  }
  CTexture* plain = CTexture::Create(8, 8, 1, 0, "#plain#", -1);
  CTexture* shiny = CTexture::Create(8, 8, 1, 0x02, "#shiny#", -1);
  CMeshObject mesh;
  CRigidMeshBatch batch;
};

// The best of a few frames of Draw and of the bare draws, into the state's counters.
void MeasureThousandParts(benchmark::State& state, CThousandParts& parts) {
  double batchMs = 0, bareMs = 0;
  for (auto _ : state) {
    batchMs = bareMs = 1e30;
    for (int round = 0; round < kRounds; ++round) {
      if (!BeginFrame()) break;
      const double start = ThreadMs();
      parts.batch.Draw(parts.mesh);
      batchMs = std::min(batchMs, ThreadMs() - start);
      RenderDriver.RenderEndFrame(0);
      if (!BeginFrame()) break;
      SelectShaderEffect(kEffectHierDiffusePerVertex);
      CurrentEffect().Begin();
      CurrentEffect().Pass(0);
      bareMs = std::min(bareMs, BareDrawMs(parts.batch));
      CurrentEffect().End();
      RenderDriver.RenderEndFrame(0);
    }
  }
  state.counters["parts"] = kParts;
  state.counters["draw_ms"] = batchMs;
  state.counters["bare_ms"] = bareMs;
  state.counters["draw_over_bare"] = bareMs > 0 ? batchMs / bareMs : 0;
}

void BM_DrawPartOfAThousandPartsOnGl(benchmark::State& state) {
  ResetVirtualFileSystem();
  mesh_view::MountProjectEffects();
  {
    bench_support::GlRenderDevice device;
    if (!device.created) {
      state.SkipWithError("no GL device");
      return;
    }
    CThousandParts parts;
    MeasureThousandParts(state, parts);
  }
  ResetVirtualFileSystem();
}
BENCHMARK(BM_DrawPartOfAThousandPartsOnGl)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same on the null device: the engine's and the effect library's share without a driver.
void BM_DrawPartOfAThousandPartsOnNull(benchmark::State& state) {
  ResetVirtualFileSystem();
  mesh_view::MountProjectEffects();
  // The window system knows the main thread, as in the game; without it every device call
  // asks the kernel which thread it is on.
  platform::InitVideo(platform::VideoBackEndKind::Headless);
  {
    testing_support::NullRenderDevice device;
    device.fixture.log = nullptr;  // no call log: only the calls' own work
    if (device.Create(640, 480) == 0) {
      state.SkipWithError("no null device");
      return;
    }
    CThousandParts parts;
    MeasureThousandParts(state, parts);
  }
  platform::ShutdownVideo();
  ResetVirtualFileSystem();
}
BENCHMARK(BM_DrawPartOfAThousandPartsOnNull)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HandOffOfTenThousandTriangles(benchmark::State& state) {
  CTexture* glass = CTexture::Create(1, 1, 1, kTextureAlphaBlended, "#glass#", -1);
  CMeshObject mesh;
  FillTriangles(mesh.rootNode, kHandOffTriangles, 0.0f, glass);
  CRigidMeshBatch batch;
  batch.Build(mesh);
  CMatrix& m = batch.parts[0].transform;
  m = CMatrix::Identity();
  m.m[3][0] = 40, m.m[3][1] = 50, m.m[3][2] = 2;
  TransparencyQueue.Init(20, 1000);
  // The reference: the same triangles, already in world space, queued.
  std::vector<RigidVertex> world(3 * kHandOffTriangles);
  for (int i = 0; i < 3 * kHandOffTriangles; ++i) {
    world[i] = batch.plainBuffer->vertices[i].As<RigidVertex>();
    world[i].x += 40, world[i].y += 50, world[i].z += 2;
  }
  double handOffMs = 1e30, queueMs = 1e30;
  for (auto _ : state) {
    TransparencyQueue.Clear();
    double start = ThreadMs();
    batch.HandOffTransparent(batch.parts[0]);
    handOffMs = std::min(handOffMs, ThreadMs() - start);
    benchmark::DoNotOptimize(TransparencyQueue.QueuedTriangles());
    TransparencyQueue.Clear();
    start = ThreadMs();
    for (int t = 0; t < kHandOffTriangles; ++t) TransparencyQueue.AddTriangle(&world[3 * t], glass, 0);
    queueMs = std::min(queueMs, ThreadMs() - start);
  }
  TransparencyQueue.Clear();
  glass->Release();
  state.counters["triangles"] = kHandOffTriangles;
  state.counters["hand_off_ms"] = handOffMs;
  state.counters["queue_ms"] = queueMs;
  state.counters["hand_off_over_queue"] = queueMs > 0 ? handOffMs / queueMs : 0;
}
BENCHMARK(BM_HandOffOfTenThousandTriangles)->Unit(benchmark::kMillisecond);

}  // namespace
