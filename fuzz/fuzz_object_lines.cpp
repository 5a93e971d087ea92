// Fuzz target for level object lines: each line of the input is placed on the fixture game's
// world, whose parameter set holds a record of each placeable kind; a placed object is taken
// off again, so every line meets the same world.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/level_object_lines.h"
#include "fuzz_session.h"
#include "gamedata/class_ids.h"
#include "objects/generic.h"
#include "objects/object_mesh.h"
#include "parameter_bytes_source.h"
#include "support/par_records.h"

namespace {

// The records the seeds' lines name.
std::vector<u8> Records() {
  using testing_support::ObjectRecord;
  testing_support::ParFile file;
  testing_support::ParGroup group{0, 0, {}};
  group.records = {ObjectRecord("Tank", kClassOwnedObject, 86),
                   ObjectRecord("Depot", kClassBuilding, 127),
                   ObjectRecord("Mine", kClassMine, 44),
                   ObjectRecord("Rock", kClassPassive, 48),
                   ObjectRecord("Bridge", kClassPassive, 48),
                   ObjectRecord("Rail", kClassPassive, 48),
                   ObjectRecord("Loco", kClassTrain, 90),
                   ObjectRecord("Wagon", kClassPassiveTrain, 48)};
  file.groups.push_back(group);
  return testing_support::WriteParFile(file);
}

bool Ready() {
  static session_fixture::CPlainMeshes meshes;
  static fuzz_support::CParameterBytesSource source;
  static const bool ready = [] {
    if (!fuzz_support::EnsureGame()) return false;
    meshSource.Install(&meshes);
    const std::vector<u8> records = Records();
    return source.Load(records.data(), records.size()) == 1;
  }();
  return ready && worlds[0];
}

void TakeOff(CGeneric* object) {
  object->AddRef();
  if (object->IsActive()) object->Remove(0, nullptr);
  object->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16) || !Ready()) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (CGeneric* placed = ParseObjectLine(*worlds[0], line.c_str(), 0)) TakeOff(placed);
    start = end + 1;
  }
  return 0;
}
