// CStream buffering, the deflate layer over the device blocks, seeking and the typed
// little-endian fields.
#include "core/stream.h"

#include <zlib.h>

#include <cstring>
#include <limits>
#include <new>

namespace {

// Moves bytes between callers and a device that works in blocks, passing them through zlib when
// the mode carries a deflate level. Reads take from the buffer and call FillBuffer when it runs
// dry, which asks Produce for more from the device or from Inflate; writes fill the buffer and
// FlushBuffer empties it. Both directions share buffer, cursor and end, and the stream position is
// bufferPosition + cursor. Reads, writes and seeks do nothing unless state is good, so a failure
// holds until Close clears it.
bool IsCompressedMode(u32 mode) { return ModeDeflateLevel(mode) != 0; }

}  // namespace

bool CStreamDevice::Close() {
  mode = 0;
  state = 0;
  return true;
}

CStream::~CStream() {
  FreeBuffers();
  mode = 0;
}

// Leaves null pointers behind, so a second call finds nothing to free. The write bit in mode picks
// the matching zlib end call, so callers clear mode only afterwards. Pending output is dropped
// here; Close flushes first.
void CStream::FreeBuffers() {
  if (zlib != nullptr) {
    if (mode & kModeWrite) {
      deflateEnd(zlib);
    } else {
      inflateEnd(zlib);
    }
    delete zlib;
    zlib = nullptr;
  }
  delete[] compressionBuffer;
  compressionBuffer = nullptr;
  compressionBufferSize = 0;
  delete[] buffer;
  buffer = nullptr;
  bufferSize = 0;
}

// Takes exactly one direction, refuses text together with seeking, and needs a closed stream with
// a clear state. A failed open leaves state at 4, so Close has to come before the next try.
bool CStream::Open(u32 newMode, u32 base, i32 limit) {
  const u32 direction = newMode & (kModeRead | kModeWrite);
  const bool invalid = direction == 0 || direction == (kModeRead | kModeWrite) ||
                       ((newMode & kModeText) && (newMode & kModeSeekable)) ||
                       ((newMode & kModeWrite) && base != 0) || mode != 0 || state != 0;
  if (invalid) {
    state = kStreamError;
    return false;
  }
  buffer = new (std::nothrow) u8[kStreamBufferSize];
  if (buffer == nullptr) {
    state = kStreamError;
    return false;
  }
  bufferSize = kStreamBufferSize;
  const u32 level = ModeDeflateLevel(newMode);
  if (level != 0) {
    zlib = new (std::nothrow) z_stream();
    // Reading takes large blocks of input so inflate is seldom interrupted by the device.
    compressionBufferSize = (newMode & kModeRead) ? kInflateInputSize : kStreamBufferSize;
    compressionBuffer = new (std::nothrow) u8[compressionBufferSize];
    int result = Z_MEM_ERROR;
    if (zlib != nullptr && compressionBuffer != nullptr) {
      zlib->zalloc = Z_NULL;
      zlib->zfree = Z_NULL;
      zlib->opaque = Z_NULL;
      result = (newMode & kModeRead) ? inflateInit(zlib) : deflateInit(zlib, int(level));
    }
    if (result != Z_OK) {
      delete zlib;  // never initialised, so nothing to end
      // Mode is not set yet, so FreeBuffers would call inflateEnd on a non-null zlib, even for a
      // writer.
      zlib = nullptr;
      FreeBuffers();
      state = kStreamError;
      return false;
    }
  }
  mode = newMode;
  baseOffset = base;
  sizeLimit = limit;
  cursor = 0;
  bufferPosition = 0;
  // A reader starts with no valid bytes, a writer with the whole capacity free: cursor >= end
  // means empty for one and full for the other.
  end = (newMode & kModeRead) ? 0 : i32(bufferSize);
  compressedRead = 0;
  inflateDone = false;
  rewindDevice = true;
  return true;
}

bool CStream::Close() {
  // A reader that ran into the end of its data has left the good state, so closing it answers
  // false too.
  bool good = mode != 0 && state == kStreamGood;
  if ((mode & kModeWrite) && state == kStreamGood) {
    FlushBuffer(Z_FINISH);
    good = state == kStreamGood;
  }
  FreeBuffers();
  mode = 0;
  state = 0;
  end = cursor = bufferPosition = 0;
  return good;
}

void CStream::SetState(u32 newState) {
  if (newState != kStreamGood) state = newState;
}

// Returns as soon as there is output, so *produced may be below capacity. The loop goes round
// again only when inflate took input without giving a byte.
u32 CStream::Inflate(u8* out, u32 capacity, u32* produced) {
  *produced = 0;
  if (inflateDone) return kStreamEnd;
  zlib->next_out = out;
  zlib->avail_out = capacity;
  while (zlib->avail_out == capacity) {
    if (zlib->avail_in == 0) {
      u64 want = compressionBufferSize;
      if (sizeLimit >= 0) {
        // The limit counts compressed bytes. With sizeLimit 100000 and full blocks, the refills
        // ask for 65536, then 34464, then nothing, which ends the stream.
        const u64 left = compressedRead < u64(sizeLimit) ? u64(sizeLimit) - compressedRead : 0;
        if (left < want) want = left;
      }
      if (want == 0) return kStreamEnd;
      i64 position = -1;
      // Only the first block after Open or a rewind names a device position; later ones carry on
      // from where the device is.
      if (rewindDevice) {
        position = baseOffset;
        rewindDevice = false;
      }
      u32 count = u32(want);
      const u32 result = ReadBlock(compressionBuffer, &count, position);
      if (count > want) count = u32(want);
      compressedRead += count;
      if (result == kStreamError) return kStreamError;
      if (count == 0) return kStreamEnd;
      zlib->next_in = compressionBuffer;
      zlib->avail_in = count;
    }
    const int result = inflate(zlib, Z_NO_FLUSH);
    *produced = capacity - zlib->avail_out;
    if (result == Z_STREAM_END) {
      inflateDone = true;
      // Bytes decoded together with the end mark are reported as good; the next call answers
      // kStreamEnd through inflateDone.
      return *produced != 0 ? kStreamGood : kStreamEnd;
    }
    if (result != Z_OK) return kStreamError;
  }
  return kStreamGood;
}

// Slides the unread bytes to the front and refills behind them. With cursor 510 and end 512, 2
// bytes move down, bufferPosition grows by 510 and Produce may add up to 510 more.
void CStream::FillBuffer() {
  const i32 kept = end > cursor ? end - cursor : 0;
  if (kept > 0) std::memmove(buffer, buffer + cursor, size_t(kept));
  bufferPosition += cursor;
  cursor = 0;
  end = kept;
  if (i64(bufferPosition) + kept > kMaxPosition - i64(bufferSize)) {
    state = kStreamError;
    return;
  }
  end = kept + i32(Produce(buffer + kept, bufferSize - u32(kept), i64(bufferPosition) + kept));
}

u32 CStream::Produce(u8* out, u32 capacity, i64 streamPosition) {
  if (zlib != nullptr && IsCompressedMode(mode)) {
    u32 produced = 0;
    state = Inflate(out, capacity, &produced);
    return produced;
  }
  i64 want = capacity;
  if (sizeLimit >= 0 && sizeLimit - streamPosition < want) want = sizeLimit - streamPosition;
  if (want <= 0) {
    state = kStreamEnd;
    return 0;
  }
  i64 position;
  if (mode & kModeSeekable) {
    position = i64(baseOffset) + streamPosition;
  } else {
    // A sequential device continues where it is, except at the start (after a rewind).
    position = streamPosition == 0 ? i64(baseOffset) : -1;
  }
  u32 count = u32(want);
  const u32 result = ReadBlock(out, &count, position);
  if (count > u32(want)) count = u32(want);
  // A good status with no bytes counts as the end; otherwise a loop that refills while the state
  // is good, as in Available, would never stop.
  state = (result == kStreamGood && count == 0) ? kStreamEnd : result;
  return count;
}

// Z_NO_FLUSH only makes room: uncompressed, it tries a single block and may leave a remainder. The
// other flush modes go on until the buffer is empty or the state goes bad, and then flush the
// device too.
void CStream::FlushBuffer(int flushMode) {
  if (zlib != nullptr && IsCompressedMode(mode)) {
    zlib->next_in = buffer;
    zlib->avail_in = u32(cursor);
    for (;;) {
      zlib->next_out = compressionBuffer;
      zlib->avail_out = kStreamBufferSize;
      const int result = deflate(zlib, flushMode);
      if (result == Z_STREAM_ERROR) {
        state = kStreamError;
        break;
      }
      u32 written = 0;
      const u32 have = kStreamBufferSize - zlib->avail_out;
      // The device may take less than offered, so the rest is offered again; a good status without
      // progress becomes an error instead of an endless loop.
      while (written < have && state == kStreamGood) {
        u32 count = have - written;
        const u32 status = WriteBlock(compressionBuffer + written, &count, -1);
        written += count;
        if (status != kStreamGood) {
          state = status;
        } else if (count == 0) {
          state = kStreamError;
        }
      }
      if (state != kStreamGood) break;
      // No progress possible means nothing is pending: zlib treats this as harmless.
      if (result == Z_BUF_ERROR) break;
      // Z_FINISH is complete only at Z_STREAM_END. Otherwise spare output space shows that deflate
      // has nothing more to give: a full 512 bytes means another round, 300 means done.
      if (flushMode == Z_FINISH ? result == Z_STREAM_END : zlib->avail_out != 0) break;
    }
    const u32 left = zlib->avail_in;
    if (left > 0) std::memmove(buffer, zlib->next_in, left);
    bufferPosition += cursor - i32(left);
    cursor = i32(left);
    zlib->next_in = nullptr;
    zlib->avail_in = 0;
  } else {
    do {
      if (cursor <= 0) break;
      u32 count = u32(cursor);
      const i64 position = (mode & kModeSeekable) ? i64(baseOffset) + bufferPosition : -1;
      const u32 status = WriteBlock(buffer, &count, position);
      if (count > u32(cursor)) count = u32(cursor);
      // After a short write the remainder slides down: 512 buffered and 200 taken leaves cursor at
      // 312 and bufferPosition 200 higher, so the stream position is unchanged.
      std::memmove(buffer, buffer + count, size_t(cursor) - count);
      cursor -= i32(count);
      bufferPosition += i32(count);
      if (status != kStreamGood) {
        state = status;
      } else if (count == 0) {
        state = kStreamError;
      }
    } while (flushMode != Z_NO_FLUSH && cursor > 0 && state == kStreamGood && mode != 0);
  }
  if (flushMode != Z_NO_FLUSH && state == kStreamGood) state = FlushDevice();
}

u32 CStream::Available(u32 count) {
  while (end - cursor < i32(count) && state == kStreamGood && (mode & kModeRead)) FillBuffer();
  return end > cursor ? u32(end - cursor) : 0;
}

CStream& CStream::ReadCounted(void* data, u32 count, u32* got) {
  u32 copied = 0;
  if (mode != 0 && state == kStreamGood) {
    if (!(mode & kModeRead)) {
      state = kStreamFailed;
    } else {
      u8* out = static_cast<u8*>(data);
      while (copied < count) {
        // Buffered bytes are handed out even if the refill that brought them also ended the
        // stream; the state matters here only once the buffer is empty.
        if (cursor >= end) {
          if (state != kStreamGood) break;
          // What would not fit the buffer goes straight to the caller; the buffer stays empty,
          // so a later Seek or line read refills it from the device as before.
          const u32 left = count - copied;
          if (left >= bufferSize && i64(GetPosition()) + left <= kMaxPosition - bufferSize) {
            bufferPosition += cursor;
            cursor = end = 0;
            // With 2000 bytes wanted and the buffer empty, all of them may arrive in this one
            // call. After a short result, a remainder below 512 takes the buffered path.
            const u32 got = Produce(out + copied, left, bufferPosition);
            bufferPosition += i32(got);
            copied += got;
            if (got == 0) break;
            continue;
          }
          FillBuffer();
          if (cursor >= end) break;
        }
        u32 chunk = u32(end - cursor);
        if (chunk > count - copied) chunk = count - copied;
        std::memcpy(out + copied, buffer + cursor, chunk);
        cursor += i32(chunk);
        copied += chunk;
      }
    }
  }
  if (got != nullptr) *got = copied;
  return *this;
}

CStream& CStream::Read(void* data, u32 count) { return ReadCounted(data, count, nullptr); }

CStream& CStream::Write(const void* data, u32 count) {
  if (mode == 0 || state != kStreamGood) return *this;
  if (!(mode & kModeWrite)) {
    state = kStreamFailed;
    return *this;
  }
  // Checked before copying, so a write that would cross the limit is refused whole.
  if (i64(GetPosition()) + count > kMaxPosition) {
    state = kStreamError;
    return *this;
  }
  const u8* in = static_cast<const u8*>(data);
  while (count > 0) {
    if (cursor >= end) {
      FlushBuffer(Z_NO_FLUSH);
      if (state != kStreamGood) break;
      if (cursor >= end) {
        state = kStreamError;
        break;
      }
    }
    u32 chunk = u32(end - cursor);
    if (chunk > count) chunk = count;
    std::memcpy(buffer + cursor, in, chunk);
    cursor += i32(chunk);
    in += chunk;
    count -= chunk;
  }
  return *this;
}

CStream& CStream::WriteByteSlowly(u8 value) {
  Write(&value, 1);
  if ((mode & kModeWrite) && state == kStreamGood && GetPosition() > sizeLimit)
    sizeLimit = GetPosition();
  return *this;
}

namespace {

u64 LittleEndian(const u8* bytes, u32 size) {
  u64 value = 0;
  // Starts at the last, highest byte: 0x34 0x12 gives 0x1234.
  for (u32 i = size; i > 0; --i) value = (value << 8) | bytes[i - 1];
  return value;
}

void ToLittleEndian(u64 value, u8* bytes, u32 size) {
  for (u32 i = 0; i < size; ++i) bytes[i] = u8(value >> (8 * i));
}

}  // namespace

// After a short read the bytes that did arrive are consumed, but bits is not touched.
bool CStream::ReadFieldSlowly(u64& bits, u32 size) {
  u8 bytes[8];
  u32 got = 0;
  ReadCounted(bytes, size, &got);
  if (got != size) return false;
  bits = LittleEndian(bytes, size);
  return true;
}

CStream& CStream::ReadFloat(float& value) {
  u32 bits = 0;
  u32 got = 0;
  u8 bytes[4];
  ReadCounted(bytes, 4, &got);
  if (got == 4) {
    bits = u32(LittleEndian(bytes, 4));
    std::memcpy(&value, &bits, 4);
  }
  return *this;
}

CStream& CStream::WriteFieldSlowly(u64 value, u32 size) {
  u8 bytes[8];
  ToLittleEndian(value, bytes, size);
  return Write(bytes, size);
}

CStream& CStream::Flush() {
  if (mode == 0 || state != kStreamGood) return *this;
  if (!(mode & kModeWrite)) {
    state = kStreamFailed;
    return *this;
  }
  FlushBuffer(Z_FULL_FLUSH);
  return *this;
}

CStream& CStream::Seek(i32 offset, i32 origin) {
  if (mode == 0 || state != kStreamGood) return *this;
  const bool compressed = zlib != nullptr && IsCompressedMode(mode);
  if (!(mode & kModeRead) || (!(mode & kModeSeekable) && (offset != 0 || origin != 0))) {
    state = kStreamFailed;
    return *this;
  }
  i64 target;
  switch (origin) {
    case 0: target = offset; break;
    case 1: target = i64(GetPosition()) + offset; break;
    case 2: target = sizeLimit >= 0 ? i64(sizeLimit) + offset : -1; break;
    default: target = -1; break;
  }
  // The size limit counts compressed bytes, so it bounds no decompressed position.
  if (target < 0 || (!compressed && sizeLimit >= 0 && target > sizeLimit)) {
    state = kStreamFailed;
    return *this;
  }
  // A target inside the buffer, its end included, only moves the cursor: bufferPosition 1024 and
  // end 512 cover 1024 to 1536.
  if (target >= bufferPosition && target <= i64(bufferPosition) + end) {
    cursor = i32(target - bufferPosition);
    return *this;
  }
  if (!compressed) {
    bufferPosition = i32(target);
    cursor = end = 0;
    return *this;
  }
  // A zlib stream is reached only from its start: rewind if needed, then decode forward.
  if (target < bufferPosition) {
    if (inflateReset(zlib) != Z_OK) {
      state = kStreamError;
      return *this;
    }
    // Compressed input still waiting belongs to the old place and would be decoded as the start of
    // the stream if it were kept.
    zlib->next_in = nullptr;
    zlib->avail_in = 0;
    compressedRead = 0;
    inflateDone = false;
    rewindDevice = true;
    bufferPosition = 0;
    cursor = end = 0;
  }
  while (i64(bufferPosition) + end < target && state == kStreamGood) {
    // Marking the buffer as used up makes FillBuffer replace all of it. Going from 0 to 1300 with
    // full refills stops at bufferPosition 1024, and the cursor becomes 276.
    cursor = end;
    FillBuffer();
  }
  if (state == kStreamGood) cursor = i32(target - bufferPosition);
  return *this;
}

CStream& CStream::RestartCompression() {
  if (mode == 0 || state != kStreamGood || zlib == nullptr || !IsCompressedMode(mode)) {
    return *this;
  }
  if (mode & kModeWrite) {
    FlushBuffer(Z_FINISH);
    if (state == kStreamGood && deflateReset(zlib) != Z_OK) state = kStreamFailed;
    return *this;
  }
  // Unread buffered bytes count as passed, but those decoded below are thrown away without moving
  // the stream position.
  bufferPosition += end;
  cursor = end = 0;
  while (!inflateDone) {
    u32 produced = 0;
    const u32 result = Inflate(buffer, bufferSize, &produced);
    if (result != kStreamGood && !inflateDone) {
      state = kStreamFailed;
      return *this;
    }
  }
  // Input already read past the end of this zlib stream stays for the next one.
  if (inflateReset(zlib) != Z_OK) {
    state = kStreamFailed;
    return *this;
  }
  inflateDone = false;
  return *this;
}

// Not a plain query: with an empty buffer it refills, and meeting the end of the data sets the
// state and answers false.
bool CStream::IsReadable() {
  if (!(mode & kModeRead) || state != kStreamGood) return false;
  if (cursor >= end) FillBuffer();
  return state == kStreamGood;
}

bool CStream::IsWritable() {
  if (!(mode & kModeWrite) || state != kStreamGood) return false;
  if (cursor >= end) FlushBuffer(Z_NO_FLUSH);
  return state == kStreamGood;
}

u64 CStream::BytesLeftBound() const {
  if (!(mode & kModeRead) || state != kStreamGood) return 0;
  if (IsCompressedMode(mode) || sizeLimit < 0) return std::numeric_limits<u64>::max();
  const i64 position = GetPosition();
  return position >= sizeLimit ? 0 : u64(sizeLimit - position);
}

u64 CStream::CompressedBytesConsumed() const {
  if (zlib == nullptr || !(mode & kModeRead)) return 0;
  // Input read ahead but still waiting in zlib does not count: 5000 bytes read with 4950 waiting
  // gives 50.
  return compressedRead - zlib->avail_in;
}
