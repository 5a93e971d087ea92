// The mesh cache (names to live meshes) and the preloaded-mesh list that keeps meshes between
// uses.
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/hash_map.h"
#include "core/service.h"
#include "mesh/light_textures.h"
#include "mesh/mesh.h"

// Case-insensitive keys; holds no reference: a mesh is in it exactly while it is alive.
using CMeshCache = CHashMap<CNarrowKeyTraits, CMesh*>;
extern CMeshCache MeshCache;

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
