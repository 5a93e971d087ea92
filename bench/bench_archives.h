// Objects saved into object archives over memory and loaded back, a hundred to an archive so
// that the memory stream's growth by copying stays out of the figures.
#pragma once

#include <vector>

#include "core/archive_stream.h"
#include "core/memory_stream.h"
#include "platform/types.h"
#include "support/saved_bytes.h"
#include "support/stream_buffers.h"

inline constexpr size_t kObjectsPerArchive = 100;

template <class T>
std::vector<std::vector<u8>> SaveAll(const std::vector<T*>& objects) {
  std::vector<std::vector<u8>> archives;
  for (size_t first = 0; first < objects.size(); first += kObjectsPerArchive)
    archives.push_back(testing_support::SavedBytes([&](CArchiveStream& archive) {
      for (size_t n = first; n < objects.size() && n < first + kObjectsPerArchive; ++n)
        archive.WriteObjectRef(objects[n]);
    }));
  return archives;
}

// The objects read back, each released at once; the count read.
inline i32 LoadAll(const std::vector<std::vector<u8>>& archives) {
  i32 loaded = 0;
  for (const std::vector<u8>& bytes : archives) {
    testing_support::OwnedBuffer buffer(bytes);
    CArchiveStream archive(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
    for (size_t n = 0; n < kObjectsPerArchive; ++n) {
      CSerializable* object = nullptr;
      archive.ReadObjectRef(object);
      if (!object) break;
      ++loaded;
      static_cast<CObjectBase*>(object)->Release();
    }
  }
  return loaded;
}
