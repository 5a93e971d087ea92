// What the binary-form fuzz targets share: an object's saved bytes, and a reader run on a private
// copy of the input, so a reader that runs past the end meets the sanitizer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/memory_stream.h"

namespace fuzz_support {

template <typename Saveable>
std::vector<u8> SavedBinary(Saveable& object) {
  u8* buffer = nullptr;
  u32 size = 0;
  {
    CMemoryStream out(&buffer, &size, kModeWrite);
    if (!object.SaveBinary(out)) __builtin_trap();
  }
  std::vector<u8> bytes(buffer, buffer + size);
  delete[] buffer;
  return bytes;
}

// read(CMemoryStream&) answers whether the bytes loaded.
template <typename Read>
bool ReadPrivateCopy(const uint8_t* data, size_t size, Read read) {
  u8* buffer = new u8[size ? size : 1];
  for (size_t i = 0; i < size; ++i) buffer[i] = data[i];
  u32 length = u32(size);
  bool ok = false;
  {
    CMemoryStream in(&buffer, &length, kModeRead);
    ok = read(in);
  }
  delete[] buffer;
  return ok;
}

}  // namespace fuzz_support
