// The floor of any mesh-text parser: the same text read line by line through the mesh text
// reader from a memory stream, nothing kept.
#pragma once

#include <cstring>
#include <string>

#include "core/memory_stream.h"
#include "mesh/mesh_text.h"
#include "platform/types.h"

inline i64 ReadMeshTextLines(const std::string& text) {
  u8* buffer = new u8[text.size()];
  std::memcpy(buffer, text.data(), text.size());
  u32 size = u32(text.size());
  i64 lines = 0;
  {
    CMemoryStream stream(&buffer, &size, kModeRead);
    CMeshTextReader reader(stream, "Meshes\\Bench.aod");
    while (*reader.Next()) ++lines;
  }
  delete[] buffer;
  return lines;
}
