// A parameter set of one file held in memory, for benchmarks that build their own records.
#pragma once

#include <vector>

#include "core/memory_stream.h"
#include "gamedata/parameter_database.h"
#include "support/par_writer.h"
#include "support/stream_buffers.h"

class OneFileSource : public CParameterFileSource {
 public:
  i32 ReadFileByGuid(const CInt4&) override {
    testing_support::OwnedBuffer buffer(bytes);
    CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
    return ReadParameterFile(stream);
  }
  CInt4 GetGuidOfName(const char*) override { return CInt4{}; }
  std::vector<u8> bytes;
};

// Makes the file the parameter set and loads it; UnloadRecordSet undoes it.
inline void LoadRecordSet(OneFileSource& source, const testing_support::ParFile& file) {
  source.bytes = testing_support::WriteParFile(file);
  ClearParameterDatabase();
  SetParameterFileSource(&source);
  CInt4Array guids;
  guids.Add(CInt4{});
  LoadParameterSet(guids);
}

inline void UnloadRecordSet() {
  SetParameterFileSource(nullptr);
  ClearParameterDatabase();
}
