// The parameter set and meshes of a benchmark run: one in-memory ".par" image served for every
// file asked for, and a mesh source that answers a mesh telling nothing for every name.
#pragma once

#include <vector>

#include "core/memory_stream.h"
#include "gamedata/parameter_database.h"
#include "objects/object_mesh.h"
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
  // Makes the file the whole parameter set.
  void Serve(const testing_support::ParFile& file) {
    bytes = testing_support::WriteParFile(file);
    ClearParameterDatabase();
    SetParameterFileSource(this);
    CInt4Array guids;
    guids.Add(CInt4{});
    LoadParameterSet(guids);
  }
  std::vector<u8> bytes;
};

class Meshes : public IMeshSource {
 public:
  CObjectMesh* GetMesh(const char*) override { return new CObjectMesh; }
};
