// The mesh cache (names to live meshes) and the preloaded-mesh list that keeps meshes between
// uses.
#pragma once

#include <mutex>

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/hash_map.h"
#include "core/service.h"
#include "mesh/light_textures.h"
#include "mesh/mesh.h"

// Case-insensitive keys; holds no reference: a mesh is in it exactly while it is alive.
using CMeshCache = CHashMap<CNarrowKeyTraits, CMesh*>;
extern CMeshCache MeshCache;
// Meshes are looked up and loaded on the logic thread (objects made in play) and the main thread
// (the interface's meshes). The cache is held only while it is read or changed, never while a
// mesh loads: two threads asking for one mesh at once may both load it, and the later entry
// keeps the key, as a reloaded mesh of the other kind does.
std::mutex& MeshCacheMutex();

// Removing an element releases its mesh.
using CMeshRef = CRefPtr<CMesh>;
using CMeshRefArray = CGrowArray<CMeshRef, CUnsavedRecordTraits<CMeshRef>>;
extern CMeshRefArray PreloadedMeshList;

class IPreloadedMeshes {
 public:
  virtual ~IPreloadedMeshes() = default;
  // Releases every listed mesh and empties the list; an empty list is only reset.
  virtual void ReleaseMeshList();
};
extern CServiceSlot<IPreloadedMeshes> preloadedMeshes;

// Before the first mesh is cached; false afterwards. The count stays when the table is freed.
bool SetMeshCacheBucketCount(u32 count);

// Serves the object model's meshes from the cache; called once at start-up.
void RegisterMeshServices();
