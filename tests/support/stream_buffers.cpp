// The zlib side of the stream helpers, kept out of the header so its macros stay here.
#include "support/stream_buffers.h"

#include <zlib.h>

namespace testing_support {

std::vector<u8> InflateOne(const std::vector<u8>& bytes, size_t* used) {
  z_stream z = {};
  std::vector<u8> out;
  if (used != nullptr) *used = 0;
  if (inflateInit(&z) != Z_OK) return out;
  z.next_in = const_cast<u8*>(bytes.data());
  z.avail_in = uInt(bytes.size());
  u8 chunk[256];
  int result;
  do {
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    result = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
  } while (result == Z_OK);
  if (result == Z_STREAM_END && used != nullptr) *used = z.total_in;
  inflateEnd(&z);
  return out;
}


}  // namespace testing_support
