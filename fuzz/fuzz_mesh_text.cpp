// Fuzz target for the mesh text parser: any text must parse or fail without touching memory
// outside its tables, and the node list must stay consistent. The first byte chooses the level
// its patches are tessellated at (the byte modulo 17, less 1: -1 to 15); the text follows.
#include <cstddef>
#include <cstdint>

#include "mesh/mesh_object.h"
#include "mesh/mesh_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1 << 16)) return 0;
  const i32 level = i32(data[0] % 17) - 1;
  CMeshObject mesh;
  CNarrowString message;
  const bool ok = ParseMeshTextMemory(mesh, reinterpret_cast<const char*>(data + 1), u32(size - 1),
                                      "Meshes\\Fuzz.aod", level, message);
  if (ok == !message.IsEmpty()) __builtin_trap();
  for (const CMeshNode* node = &mesh.rootNode; node; node = node->next) {
    for (const CMeshTriangle& triangle : node->triangles)
      for (u16 corner : triangle.corner)
        if (corner >= node->GetSize()) __builtin_trap();
  }
  return 0;
}
