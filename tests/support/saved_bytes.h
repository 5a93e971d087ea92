// The bytes that a save callback writes into an object archive over memory, for tests that
// compare a part of an object's stream form with the bytes of its base part.
#pragma once

#include <vector>

#include "core/archive_stream.h"
#include "core/memory_stream.h"
#include "platform/types.h"

namespace testing_support {

template <class Save>
std::vector<u8> SavedBytes(Save save) {
  u8* buffer = nullptr;
  u32 size = 0;
  {
    CArchiveStream archive(new CMemoryStream(&buffer, &size, kModeWrite));
    save(archive);
    archive.Close();
  }
  std::vector<u8> bytes(buffer, buffer + size);
  delete[] buffer;
  return bytes;
}

}  // namespace testing_support
