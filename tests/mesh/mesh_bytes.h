// A mesh's binary form to and from bytes in memory, for the mesh tests.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/memory_stream.h"
#include "mesh/mesh.h"
#include "support/stream_buffers.h"

inline std::vector<u8> SaveMeshBytes(CMesh& mesh) {
  testing_support::OwnedBuffer buffer;
  {
    CMemoryStream out(&buffer.data, &buffer.size, kModeWrite);
    EXPECT_TRUE(mesh.SaveBinary(out));
  }
  return buffer.Bytes();
}

inline bool LoadMeshBytes(CMesh& mesh, const std::vector<u8>& bytes) {
  testing_support::OwnedBuffer buffer(bytes);
  CMemoryStream in(&buffer.data, &buffer.size, kModeRead);
  return mesh.LoadBinary(in);
}
