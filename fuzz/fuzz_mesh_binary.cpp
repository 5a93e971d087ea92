// Fuzz target for the mesh object's binary form: any bytes load or fail without reading past
// an array; what loads walks every node, and saves, loads and saves again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/memory_stream.h"
#include "core/random.h"
#include "mesh/drawing_state.h"
#include "mesh/mesh_object.h"
#include "mesh/node_walk.h"

namespace {

std::vector<u8> Saved(CMeshObject& mesh) {
  u8* buffer = nullptr;
  u32 size = 0;
  {
    CMemoryStream out(&buffer, &size, kModeWrite);
    if (!mesh.SaveBinary(out)) __builtin_trap();
  }
  std::vector<u8> bytes(buffer, buffer + size);
  delete[] buffer;
  return bytes;
}

bool Loaded(CMeshObject& mesh, const u8* data, size_t size) {
  u8* buffer = new u8[size + 1];
  for (size_t i = 0; i < size; ++i) buffer[i] = data[i];
  u32 length = u32(size);
  bool ok = false;
  {
    CMemoryStream in(&buffer, &length, kModeRead);
    ok = mesh.LoadBinary(in);
  }
  delete[] buffer;
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  static const bool tables = (BuildMathTables(), true);
  (void)tables;
  CMeshObject mesh;
  if (!Loaded(mesh, data, size)) return 0;
  for (u16 frame = 0; frame < 3; ++frame) {
    for (u16& f : mesh.currentFrames) f = u16(frame * 1000);
    WalkNodeTransforms(mesh, kLogicNodeView, [](const CMeshNode&) { return true; });
    i16 out[3];
    for (i32 slot = 4; slot <= 12; ++slot) mesh.GetSeatPosition(frame, frame, frame, frame, slot, out);
    mesh.GetSeatOffset(out, frame, u8(frame * 90));
  }
  ClearMatrixStack();
  const std::vector<u8> first = Saved(mesh);
  CMeshObject again;
  if (!Loaded(again, first.data(), first.size())) __builtin_trap();
  if (Saved(again) != first) __builtin_trap();
  return 0;
}
