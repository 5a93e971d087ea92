// Fuzz target for the mesh text parser: any text must parse or fail without touching memory
// outside its tables, and the node list must stay consistent.
#include <cstddef>
#include <cstdint>

#include "mesh/mesh_object.h"
#include "mesh/mesh_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  CMeshObject mesh;
  CNarrowString message;
  const bool ok = ParseMeshTextMemory(mesh, reinterpret_cast<const char*>(data), u32(size),
                                      "Meshes\\Fuzz.aod", -1, message);
  if (ok == !message.IsEmpty()) __builtin_trap();
  for (const CMeshNode* node = &mesh.rootNode; node; node = node->next) {
    for (const CMeshTriangle& triangle : node->triangles)
      for (u16 corner : triangle.corner)
        if (corner >= node->GetSize()) __builtin_trap();
  }
  return 0;
}
