// Fuzz target for the mesh object's binary form: any bytes load or fail without reading past
// an array; what loads walks every node, and saves, loads and saves again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "binary_round_trip.h"
#include "core/memory_stream.h"
#include "core/random.h"
#include "mesh/drawing_state.h"
#include "mesh/mesh_object.h"
#include "mesh/node_walk.h"

namespace {

bool Loaded(CMeshObject& mesh, const u8* data, size_t size) {
  return fuzz_support::ReadPrivateCopy(data, size, [&](CMemoryStream& in) { return mesh.LoadBinary(in); });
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
  const std::vector<u8> first = fuzz_support::SavedBinary(mesh);
  CMeshObject again;
  if (!Loaded(again, first.data(), first.size())) __builtin_trap();
  if (fuzz_support::SavedBinary(again) != first) __builtin_trap();
  return 0;
}
