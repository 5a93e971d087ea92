// The buffer outlives the memory stream's close, which still points into it.
#include "audio/music_memory_stream.h"

#include <cstring>
#include <new>

CMusicMemoryStream::CMusicMemoryStream(u32 count) {
  buffer = new (std::nothrow) u8[count ? count : 1]();
  size = buffer ? count : 0;
  Open(&buffer, &size, kModeRead);
}

CMusicMemoryStream::CMusicMemoryStream(const u8* bytes, u32 count) : CMusicMemoryStream(count) {
  if (buffer && count) std::memcpy(buffer, bytes, size);
}

CMusicMemoryStream::~CMusicMemoryStream() {
  Close();
  delete[] buffer;
}
