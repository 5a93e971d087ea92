// The mesh cache and the preloaded-mesh list, and the CMesh operations that share them.
#include "mesh/mesh_cache.h"

#include <cstdio>
#include <mutex>

#include "core/string_arrays.h"
#include "mesh/camera_transforms.h"
#include "mesh/mesh_console.h"

// Defined before the list so that the list, destroyed first at exit, can still uncache the
// meshes it releases.
CMeshCache MeshCache;
CMeshRefArray PreloadedMeshList;

std::mutex& MeshCacheMutex() {
  // Never destroyed: the meshes the list above releases at exit still uncache themselves.
  static std::mutex* const mutex = new std::mutex;
  return *mutex;
}

CServiceSlot<IPreloadedMeshes> preloadedMeshes("preloaded meshes");

namespace {

constexpr int kMeshKeySize = 260;  // 259 characters and a terminator


class CCachedMeshSource final : public IMeshSource {
 public:
  CObjectMesh* GetMesh(const char* name) override { return CMesh::GetByName(name, -1); }
};

CCachedMeshSource cachedMeshSource;

// Visits the entries cached when the walk starts, in bucket and chain order. The keys are
// taken first and each mesh is held during its call, so a call may load or release meshes.
template <class Operation>
void ForEachCachedMesh(Operation operation) {
  CNarrowStringArray keys;
  {
    std::lock_guard<std::mutex> lock(MeshCacheMutex());
    for (const CMeshCache::Node* node = MeshCache.First(); node; node = MeshCache.Next(node))
      keys.Add(node->key);
  }
  for (const CNarrowString& key : keys) {
    CMeshRef hold;
    {
      std::lock_guard<std::mutex> lock(MeshCacheMutex());
      const CMeshCache::Node* node = MeshCache.Find(key.Text());
      if (!node) continue;
      hold = CMeshRef(node->value);
    }
    operation(*hold);
  }
}

}  // namespace

bool SetMeshCacheBucketCount(u32 count) { return MeshCache.SetBucketCount(count); }

void RegisterMeshServices() {
  meshSource.Install(&cachedMeshSource);
  RegisterCameraTransformServices();
}

CMesh::~CMesh() {
  // Only this mesh's own entry: a mesh that replaced it under the key keeps its place.
  std::lock_guard<std::mutex> lock(MeshCacheMutex());
  const CMeshCache::Node* node = MeshCache.Find(name.Text());
  if (!node || node->value != this) return;
  MeshCache.RemoveKey(name.Text());
  if (MeshCache.IsEmpty()) MeshCache.RemoveAll();
}

CMesh* CMesh::GetByName(const char* name, i32 variant) {
  if (!name) return nullptr;
  char key[kMeshKeySize];
  const int length = variant >= 0 ? std::snprintf(key, sizeof key, "%s%d", name, variant)
                                  : std::snprintf(key, sizeof key, "%s", name);
  if (length < 0 || length >= kMeshKeySize) return nullptr;
  {
    std::lock_guard<std::mutex> lock(MeshCacheMutex());
    if (const CMeshCache::Node* node = MeshCache.Find(key)) {
      node->value->AddRef();
      return node->value;
    }
  }
  CMesh* mesh = LoadFile(name, variant, nullptr);
  if (!mesh) return nullptr;
  mesh->name = key;
  std::lock_guard<std::mutex> lock(MeshCacheMutex());
  MeshCache.SetAt(mesh->name, mesh);
  return mesh;
}

void IPreloadedMeshes::ReleaseMeshList() {
  for (i32 i = 0; i < PreloadedMeshList.GetSize(); ++i) PreloadedMeshList[i].Release();
  PreloadedMeshList.RemoveAll();
}

i32 CMesh::GetPreloadedCount() { return PreloadedMeshList.GetSize(); }

void CMesh::ReloadAll() {
  ForEachCachedMesh([](CMesh& mesh) { mesh.Reload(); });
}

void CMesh::ReloadAllTextures() {
  ForEachCachedMesh([](CMesh& mesh) { mesh.ReloadTextures(); });
}
