// Fuzz target for the whole mesh load path: the input's first byte chooses the binary form
// ("Meshes\Fuzz.msh") or the text form ("Meshes\Fuzz.aod"), the rest is the file, loaded
// through the file system and the cache; a refused file leaves no mesh cached.
#include <cstddef>
#include <cstdint>

#include "fuzz_installation.h"
#include "mesh/mesh.h"
#include "mesh/mesh_cache.h"
#include "platform/diagnostics.h"

namespace {

void Ignore(const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1 << 18) || !fuzz_support::StartInstallation()) return 0;
  platform::SetProblemReporter(&Ignore);
  const char* name = (data[0] & 1) ? "Meshes\\Fuzz.msh" : "Meshes\\Fuzz.aod";
  if (!fuzz_support::WriteGameFile(name, data + 1, size - 1)) return 0;
  CMesh* mesh = CMesh::GetByName("Fuzz", -1);
  if (mesh) mesh->Release();
  preloadedMeshes->ReleaseMeshList();
  if (MeshCache.GetCount() != 0) __builtin_trap();
  DeleteVirtualFile(name);
  return 0;
}
