// What a benchmark's objects are made from: one parameter file held in memory and loaded as
// the game's set, meshes that tell nothing, and the wall time of a piece of work.
#pragma once

#include <chrono>
#include <vector>

#include "core/memory_stream.h"
#include "gamedata/parameter_database.h"
#include "objects/object_mesh.h"
#include "support/par_records.h"
#include "support/stream_buffers.h"

class COneFileSource : public CParameterFileSource {
 public:
  i32 ReadFileByGuid(const CInt4&) override {
    testing_support::OwnedBuffer buffer(bytes);
    CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
    return ReadParameterFile(stream);
  }
  CInt4 GetGuidOfName(const char*) override { return CInt4{}; }
  std::vector<u8> bytes;
};

class CBlankMeshes : public IMeshSource {
 public:
  CObjectMesh* GetMesh(const char*) override { return new CObjectMesh; }
};

// Replaces the parameter database with the file, read through source.
inline void LoadBenchRecords(COneFileSource& source, const testing_support::ParFile& file) {
  source.bytes = testing_support::WriteParFile(file);
  ClearParameterDatabase();
  SetParameterFileSource(&source);
  CInt4Array guids;
  guids.Add(CInt4{});
  LoadParameterSet(guids);
}

// The mean wall time of one run of work over rounds runs, in Period units (std::milli, ...).
template <class Period, class Work>
double TimePer(Work work, int rounds) {
  const auto start = std::chrono::steady_clock::now();
  for (int round = 0; round < rounds; ++round) work();
  const std::chrono::duration<double, Period> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / rounds;
}

// Undoes LoadBenchRecords.
inline void UnloadBenchRecords() {
  SetParameterFileSource(nullptr);
  ClearParameterDatabase();
}
