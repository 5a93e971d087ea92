// Placeholder mesh list and light textures: nothing is loaded yet, so releasing is a record.
#include "mesh/mesh_cache.h"

#include <atomic>

#include "core/call_log.h"

namespace {

std::atomic<bool> lightTexturesLoaded{false};

}  // namespace

void CMesh::ReleaseMeshList() { calllog::Record("CMesh::ReleaseMeshList"); }

i32 CMesh::GetPreloadedCount() { return 0; }

void PreloadLightTextures() {
  calllog::Record("PreloadLightTextures");
  lightTexturesLoaded.store(true);
}

void ReleaseLightTextures() {
  calllog::Record("ReleaseLightTextures");
  lightTexturesLoaded.store(false);
}

bool AreLightTexturesLoaded() { return lightTexturesLoaded.load(); }
