// The skinned batches. Building the blended batch of a soldier of seven boxes and of a
// 2,000-vertex skin with the hashed vertex search (goal: both together at most 20 ms), beside
// the linear search over the same records; Animate and Draw of 200 soldiers of seven bones
// through the shader skin batch on the null device without a call log (goal at most 2 ms of
// this thread's time), beside 200 rigid soldiers of seven nodes. All in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "core/file_system.h"
#include "gl_render_device.h"
#include "mesh/blend_skin_batch.h"
#include "mesh/drawing_state.h"
#include "mesh/mesh_object.h"
#include "mesh/rigid_mesh_batch.h"
#include "mesh/shader_skin_batch.h"
#include "mesh/skin_vertices.h"
#include "mesh_view/mesh_view_scene.h"
#include "platform/window.h"
#include "render/color_values.h"
#include "render/render_driver.h"
#include "support/null_render_device.h"
#include "support/skin_meshes.h"

namespace {

using bench_support::ThreadMs;

constexpr int kSoldiers = 200;
constexpr int kBones = 7;
constexpr int kRounds = 5;

// Seven boxes of eight corners along x, box b on bone b; the corners nearest the previous box
// also half on its bone.
void FillSoldier(CMeshObject& mesh) {
  std::vector<fixture::SkinTriangle> triangles;
  std::vector<fixture::BoneWeights> bones(kBones);
  static constexpr u16 kFaces[12][3] = {{0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}, {0, 4, 5}, {0, 5, 1},
                                        {2, 3, 7}, {2, 7, 6}, {0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}};
  for (u16 b = 0; b < kBones; ++b) {
    for (const auto& face : kFaces) triangles.push_back({u16(8 * b + face[0]), u16(8 * b + face[1]), u16(8 * b + face[2])});
    for (u32 corner = 0; corner < 8; ++corner) {
      const bool joint = b > 0 && (corner & 1) == 0;
      bones[b].push_back({8u * b + corner, joint ? 0.5f : 1.0f});
      if (joint) bones[b - 1].push_back({8u * b + corner, 0.5f});
    }
  }
  fixture::FillSkinMesh(mesh, 8 * kBones, triangles, bones);
}

// A strip of vertices on seven bones, each vertex on two neighbouring ones.
void FillLargeSkin(CMeshObject& mesh, u32 vertices) {
  std::vector<fixture::SkinTriangle> triangles;
  for (u32 v = 0; v + 2 < vertices; ++v) triangles.push_back({u16(v), u16(v + 1), u16(v + 2)});
  std::vector<fixture::BoneWeights> bones(kBones);
  for (u32 v = 0; v < vertices; ++v) {
    const u32 b = v * kBones / vertices;
    bones[b].push_back({v, 0.75f});
    bones[(b + 1) % kBones].push_back({v, 0.25f});
  }
  fixture::FillSkinMesh(mesh, vertices, triangles, bones);
}

// The shader buffer's records found by a search from the first record, as the blended build
// would without its hash; the records kept.
double LinearBuildMs(CMeshObject& mesh) {
  const double start = ThreadMs();
  BuildSkinVertexList(mesh);
  std::vector<SkinVertex> kept;
  std::vector<u16> indices;
  for (const u16 corner : SkinIndexList) {
    SkinVertex record = SkinVertexList[corner];
    for (u16& bone : record.bones) bone = BoneRegister(bone);
    size_t found = 0;
    while (found < kept.size() &&
           !VertexRecordsMatch(&kRecord52Key, reinterpret_cast<const u8*>(&kept[found]),
                               reinterpret_cast<const u8*>(&record), sizeof record))
      ++found;
    if (found == kept.size()) kept.push_back(record);
    indices.push_back(u16(found));
  }
  benchmark::DoNotOptimize(indices.data());
  return ThreadMs() - start;
}

double HashedBuildMs(CMeshObject& mesh) {
  const double start = ThreadMs();
  CBlendSkinBatch batch;
  batch.Build(mesh);
  benchmark::DoNotOptimize(batch.shaderBuffer.vertices.GetSize());
  return ThreadMs() - start;
}

void BM_BuildTheSoldierAndA2000VertexSkin(benchmark::State& state) {
  // Without blend matrices every weighted triangle goes through the shader buffer's search.
  fixture::UseBlendMatrices(0);
  CMeshObject soldier, large;
  FillSoldier(soldier);
  FillLargeSkin(large, 2000);
  double hashed = 0, linear = 0;
  for (auto _ : state) {
    hashed = linear = 1e30;
    for (int round = 0; round < kRounds; ++round) {
      hashed = std::min(hashed, HashedBuildMs(soldier) + HashedBuildMs(large));
      linear = std::min(linear, LinearBuildMs(soldier) + LinearBuildMs(large));
    }
  }
  state.counters["hashed_ms"] = hashed;
  state.counters["linear_ms"] = linear;
  state.counters["hashed_over_linear"] = linear > 0 ? hashed / linear : 0;
  state.counters["goal_ms"] = 20;
  HardwareBlend = CHardwareBlend();
}
BENCHMARK(BM_BuildTheSoldierAndA2000VertexSkin)->Unit(benchmark::kMillisecond)->Iterations(3);

// The rigid reference: seven nodes of one box each, as many triangles as the skinned soldier.
void FillRigidSoldier(CMeshObject& mesh, CTexture* texture) {
  CMeshObject skin;
  FillSoldier(skin);
  CMeshNode* node = &mesh.rootNode;
  for (int b = 0; b < kBones; ++b) {
    if (b > 0) node = node->AppendNode();
    for (int v = 0; v < 8; ++v) {
      CMeshVertex vertex = skin.rootNode[8 * b + v];
      vertex.firstOfPosition = u16(v);
      node->Add(vertex);
    }
    node->vertexCount = 8;
    for (int t = 0; t < 12; ++t) {
      CMeshTriangle triangle = skin.rootNode.triangles[12 * b + t];
      for (u16& corner : triangle.corner) corner = u16(corner - 8 * b);
      node->triangles.Add(triangle);
    }
    texture->AddRef();
    node->SetTexture(texture);
  }
}

template <class Batch>
double FrameMs(std::vector<CMeshObject*>& meshes) {
  CColor black;
  black.alpha = 255.0f;
  if (RenderDriver.RenderBeginFrame(&black, 1) == 0) return 1e30;
  const double start = ThreadMs();
  for (CMeshObject* mesh : meshes) {
    CurrentWorldMatrix = CMatrix::Identity();
    ClearMatrixStack();
    mesh->nodeBatch->Animate(*mesh, 0);
    mesh->nodeBatch->Draw(*mesh);
  }
  const double ms = ThreadMs() - start;
  RenderDriver.RenderEndFrame(0);
  return ms;
}

void BM_AnimateAndDraw200Soldiers(benchmark::State& state) {
  ResetVirtualFileSystem();
  mesh_view::MountProjectEffects();
  platform::InitVideo(platform::VideoBackEndKind::Headless);
  {
    testing_support::NullRenderDevice device;
    device.fixture.log = nullptr;  // no call log: only the calls' own work
    if (device.Create(640, 480) == 0) {
      state.SkipWithError("no null device");
      return;
    }
    CTexture* texture = CTexture::Create(8, 8, 1, 0, "#soldier#", -1);
    std::vector<CMeshObject> skinned(kSoldiers), rigid(kSoldiers);
    std::vector<CMeshObject*> skins, bodies;
    for (int i = 0; i < kSoldiers; ++i) {
      FillSoldier(skinned[i]);
      texture->AddRef();
      skinned[i].rootNode.SetTexture(texture);
      // One material, whose face records cover every triangle: one draw a soldier.
      skinned[i].SetMaterialCount(1);
      texture->AddRef();
      skinned[i].materials[0] = texture;
      for (i32 t = 0; t < skinned[i].rootNode.triangles.GetSize(); ++t) skinned[i].faces.Add(CMeshFace());
      CRefPtr<CMeshBatch> skin;
      skin.Attach(new CShaderSkinBatch);
      skin->Build(skinned[i]);
      skinned[i].nodeBatch = skin;
      skins.push_back(&skinned[i]);
      FillRigidSoldier(rigid[i], texture);
      CRefPtr<CMeshBatch> body;
      body.Attach(new CRigidMeshBatch);
      body->Build(rigid[i]);
      rigid[i].nodeBatch = body;
      bodies.push_back(&rigid[i]);
    }
    double skinMs = 0, rigidMs = 0;
    for (auto _ : state) {
      skinMs = rigidMs = 1e30;
      for (int round = 0; round < kRounds; ++round) {
        skinMs = std::min(skinMs, FrameMs<CShaderSkinBatch>(skins));
        rigidMs = std::min(rigidMs, FrameMs<CRigidMeshBatch>(bodies));
      }
    }
    state.counters["soldiers"] = kSoldiers;
    state.counters["skinned_ms"] = skinMs;
    state.counters["rigid_ms"] = rigidMs;
    state.counters["skinned_over_rigid"] = rigidMs > 0 ? skinMs / rigidMs : 0;
    state.counters["goal_ms"] = 2;
    skinned.clear();
    rigid.clear();
    texture->Release();
  }
  platform::ShutdownVideo();
  ResetVirtualFileSystem();
}
BENCHMARK(BM_AnimateAndDraw200Soldiers)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
