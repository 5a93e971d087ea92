// The record as the object tests build theirs: a mesh name and no sound or effect records.
#include "support/session_parameters.h"

#include <string>

#include "core/virtual_file.h"
#include "platform/guid.h"

namespace testing_support {

namespace {
constexpr u32 kMapObjectClass = 0x1;  // the map object's class id
constexpr u32 kParameterFileTag = 0x0300;
}  // namespace

bool WriteParameterFile(const char* name, const ParFile& file, u8 guid[16]) {
  const std::vector<u8> bytes = WriteParFile(file);
  if (!platform::NewGuid(guid)) return false;
  const std::string path = std::string("Parameters\\") + name + ".par";
  CVirtualFile out(path.c_str(), kModeWrite);
  if (!out.IsOpen()) return false;
  out.WriteStreamHeader(guid, name, kParameterFileTag, false);
  out.Write(bytes.data(), u32(bytes.size()));
  return out.Close();
}

bool WriteSessionParameters(u8 guid[16]) {
  ParRecord crate = ObjectRecord("Crate", kMapObjectClass, 40);
  SetNameField(crate, 4, "Crate");
  for (u32 value : {10u, 12u, 14u, 16u}) crate.fields[value] = Num(0xFFFFFFFF);
  ParFile file;
  file.groups.push_back(ParGroup{0, kMapObjectClass, {crate}});
  return WriteParameterFile("Fixture", file, guid);
}

}  // namespace testing_support
