// A parameter-file source that serves one in-memory file under a fixed GUID, for the fuzz
// targets that load their input as a parameter set.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/memory_stream.h"
#include "gamedata/parameter_database.h"

namespace fuzz_support {

class CParameterBytesSource final : public CParameterFileSource {
 public:
  static CInt4 Guid() {
    CInt4 guid;
    guid.values[0] = 0x46555A5A;
    guid.values[3] = 1;
    return guid;
  }
  i32 ReadFileByGuid(const CInt4& guid) override {
    if (!(guid == Guid())) return 0;
    u8* buffer = new u8[bytes.size() + 1];
    if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
    u32 size = u32(bytes.size());
    i32 read = 0;
    {
      CMemoryStream stream(&buffer, &size, kModeRead);
      read = ReadParameterFile(stream);
    }
    delete[] buffer;
    return read;
  }
  CInt4 GetGuidOfName(const char*) override { return CInt4(); }

  // Loads data as the one file of a parameter set; the database is emptied by Unload.
  i32 Load(const uint8_t* data, size_t size) {
    bytes.assign(data, data + size);
    SetParameterFileSource(this);
    CInt4Array guids;
    guids.Add(Guid());
    return LoadParameterSet(guids);
  }
  void Unload() {
    SetParameterFileSource(nullptr);
    ClearParameterDatabase();
  }

 private:
  std::vector<u8> bytes;
};

}  // namespace fuzz_support
