// Deflate and inflate of message payloads with streams kept per channel.
#include "net/payload_codec.h"

#include <zlib.h>

#include <algorithm>

#include "core/stream.h"

// A non-null stream is always an initialised one, because Encode and Decode delete it and null the
// pointer when its init fails.
CPayloadCodec::~CPayloadCodec() {
  if (deflater_) {
    deflateEnd(deflater_);
    delete deflater_;
  }
  if (inflater_) {
    inflateEnd(inflater_);
    delete inflater_;
  }
}

bool CPayloadCodec::Encode(u32 mode, const u8* data, u32 size, std::vector<u8>* out) {
  const u32 level = ModeDeflateLevel(mode);
  out->clear();
  if (level == 0) {
    out->assign(data, data + size);
    return true;
  }
  // The level is fixed when the stream is initialised, so another level needs a new stream; the
  // same level only needs a reset.
  if (deflater_ && deflaterLevel_ != level) {
    deflateEnd(deflater_);
    delete deflater_;
    deflater_ = nullptr;
  }
  if (!deflater_) {
    deflater_ = new z_stream_s{};
    if (deflateInit(deflater_, int(level)) != Z_OK) {
      delete deflater_;
      deflater_ = nullptr;
      return false;
    }
    deflaterLevel_ = level;
  } else if (deflateReset(deflater_) != Z_OK) {
    return false;
  }
  // deflateBound gives the worst case for this size, so a single Z_FINISH call can complete the
  // stream. Any result but Z_STREAM_END is therefore a failure, and the unused tail is cut off
  // afterwards.
  out->resize(deflateBound(deflater_, size));
  deflater_->next_in = const_cast<u8*>(data);
  deflater_->avail_in = size;
  deflater_->next_out = out->data();
  deflater_->avail_out = u32(out->size());
  if (deflate(deflater_, Z_FINISH) != Z_STREAM_END) return false;
  out->resize(out->size() - deflater_->avail_out);
  return true;
}

CNetResult CPayloadCodec::Decode(u32 mode, const u8* data, u32 size, u32 limit, std::vector<u8>* out) {
  out->clear();
  if (ModeDeflateLevel(mode) == 0) {
    if (size > limit) return CNetResult::kStreamTooLong;
    out->assign(data, data + size);
    return CNetResult::kOk;
  }
  if (!inflater_) {
    inflater_ = new z_stream_s{};
    if (inflateInit(inflater_) != Z_OK) {
      delete inflater_;
      inflater_ = nullptr;
      return CNetResult::kBadStream;
    }
  } else if (inflateReset(inflater_) != Z_OK) {
    return CNetResult::kBadStream;
  }
  // Grown as the stream needs it; one byte past the limit tells a stream that ends at it from
  // one that goes on.
  const size_t cap = size_t(limit) + 1;
  // Starts at four times the input, at least 256, and doubles up to the cap. For size 100 and
  // limit 1000 the capacities are 400, 800 and 1001.
  size_t capacity = std::min(cap, std::max<size_t>(256, size_t(size) * 4));
  out->resize(capacity);
  inflater_->next_in = const_cast<u8*>(data);
  inflater_->avail_in = size;
  inflater_->next_out = out->data();
  inflater_->avail_out = u32(capacity);
  for (;;) {
    const int result = inflate(inflater_, Z_FINISH);
    const size_t produced = capacity - inflater_->avail_out;
    if (result == Z_STREAM_END) {
      // Only the extra byte can bring produced above the limit; a stream of exactly limit bytes
      // still succeeds.
      if (produced > limit) break;
      out->resize(produced);
      return CNetResult::kOk;
    }
    // Z_BUF_ERROR is the normal answer when the output is full, so it leads on to growing the
    // buffer.
    if (result != Z_BUF_ERROR && result != Z_OK) {
      out->clear();
      return CNetResult::kBadStream;
    }
    if (inflater_->avail_out != 0) {  // the input ran out before the stream's end
      out->clear();
      return CNetResult::kBadStream;
    }
    if (capacity >= cap) break;
    capacity = std::min(cap, capacity * 2);
    out->resize(capacity);
    // resize may have moved the buffer, so the output pointer is set anew behind the bytes already
    // produced. The input position stays in the stream.
    inflater_->next_out = out->data() + produced;
    inflater_->avail_out = u32(capacity - produced);
  }
  out->clear();
  return CNetResult::kStreamTooLong;
}
