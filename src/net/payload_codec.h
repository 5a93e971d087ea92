// The entry payloads of the command-channel and state messages through the session's message
// stream mode: deflated (zlib format) when the mode holds a level, plain otherwise. A codec
// keeps one deflate and one inflate stream for its channel's life and resets them per message,
// which gives the bytes a fresh stream of that level gives.
#pragma once

#include <vector>

#include "net/net_results.h"
#include "platform/types.h"

struct z_stream_s;

class CPayloadCodec {
 public:
  CPayloadCodec() = default;
  ~CPayloadCodec();
  CPayloadCodec(const CPayloadCodec&) = delete;
  CPayloadCodec& operator=(const CPayloadCodec&) = delete;

  // Replaces *out with the payload of size bytes in the mode; false when deflate fails.
  bool Encode(u32 mode, const u8* data, u32 size, std::vector<u8>* out);
  // Replaces *out with the payload's bytes: kBadStream for a stream that does not inflate,
  // kStreamTooLong for one that would give more than limit bytes (inflated no further).
  CNetResult Decode(u32 mode, const u8* data, u32 size, u32 limit, std::vector<u8>* out);

 private:
  z_stream_s* deflater_ = nullptr;
  z_stream_s* inflater_ = nullptr;
  u32 deflaterLevel_ = 0;
};
