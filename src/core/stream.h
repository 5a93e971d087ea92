// CStream: the buffered byte stream with an optional deflate layer, over a device that a
// derived class supplies through three block operations.
#pragma once

#include <bit>
#include <cstring>

#include "platform/types.h"

struct z_stream_s;
class CArchiveStream;
class CNarrowString;
class CWideString;

// State word.
constexpr u32 kStreamGood = 0;
constexpr u32 kStreamEnd = 1;
constexpr u32 kStreamFailed = 2;  // misuse: wrong direction, bad seek, failed object
constexpr u32 kStreamError = 4;   // open, device or compression failure

// Mode word.
constexpr u32 kModeRead = 0x0001;
constexpr u32 kModeWrite = 0x0002;
constexpr u32 kModeSeekable = 0x0004;
constexpr u32 kModeKeep = 0x0008;
constexpr u32 kModeText = 0x0040;
constexpr u32 kModeDeflateMask = 0xF000;
constexpr u32 kModeDeflate6 = 0x6000;
constexpr u32 ModeDeflateLevel(u32 mode) { return (mode >> 12) & 0xF; }

constexpr u32 kStreamBufferSize = 512;
// Compressed input read from the device per refill when reading through inflate.
constexpr u32 kInflateInputSize = 64 << 10;

// ReadTextToken flags.
constexpr u32 kTokenCollapseBlanks = 1;  // drop leading blanks, runs become one blank
constexpr u32 kTokenQuotes = 2;          // "..." is kept whole, line feeds included
constexpr u32 kTokenLineComments = 4;    // "//" to the end of the line (at the start only,
                                         // anywhere together with kTokenBlockComments)
constexpr u32 kTokenBlockComments = 8;   // "/*" ... "*/", across lines

// The minimal device base: a closed device has mode and state 0.
class CStreamDevice {
 public:
  CStreamDevice() = default;
  CStreamDevice(const CStreamDevice&) = delete;
  CStreamDevice& operator=(const CStreamDevice&) = delete;
  virtual ~CStreamDevice() = default;
  virtual bool Close();

 protected:
  u32 mode = 0;
  u32 state = 0;
};

class CStream : public CStreamDevice {
 public:
  CStream() = default;
  // Frees the buffers without writing anything out: a derived class closes the stream in its
  // own destructor, while its device still exists.
  ~CStream() override;

  bool Open(u32 mode, u32 baseOffset, i32 sizeLimit);
  bool Close() override;

  // Device operations. position is a device position, or -1 for the device's current one.
  // They return 0, 1 (nothing left) or 4 and set *count to the bytes moved.
  virtual u32 ReadBlock(void* data, u32* count, i64 position) = 0;
  virtual u32 WriteBlock(const void* data, u32* count, i64 position) = 0;
  virtual u32 FlushDevice() = 0;

  CStream& Read(void* data, u32 count);
  CStream& ReadCounted(void* data, u32 count, u32* got);
  CStream& Write(const void* data, u32 count);
  CStream& ReadByte(u8& value) {
    if ((mode & kModeRead) && state == kStreamGood && cursor < end) {
      value = buffer[cursor++];
      return *this;
    }
    return ReadCounted(&value, 1, nullptr);
  }
  // Of the writers only this one raises the size limit to the highest position written.
  CStream& WriteByte(u8 value) {
    if ((mode & kModeWrite) && state == kStreamGood && cursor < end &&
        GetPosition() < kMaxPosition) {
      buffer[cursor++] = value;
      if (GetPosition() > sizeLimit) sizeLimit = GetPosition();
      return *this;
    }
    return WriteByteSlowly(value);
  }

  // Little-endian fields; on a short read the value is left unchanged.
  CStream& ReadU8(u8& value) { return ReadByte(value); }
  CStream& ReadU16(u16& value) { return ReadField(value); }
  CStream& ReadI16(i16& value) { return ReadField(value); }
  CStream& ReadU32(u32& value) { return ReadField(value); }
  CStream& ReadI32(i32& value) { return ReadField(value); }
  CStream& ReadU64(u64& value) { return ReadField(value); }
  CStream& ReadFloat(float& value);
  CStream& WriteU8(u8 value) { return WriteByte(value); }
  CStream& WriteU16(u16 value) { return WriteField(value); }
  CStream& WriteI16(i16 value) { return WriteField(u16(value)); }
  CStream& WriteU32(u32 value) { return WriteField(value); }
  CStream& WriteI32(i32 value) { return WriteField(u32(value)); }
  CStream& WriteU64(u64 value) { return WriteField(value); }
  CStream& WriteFloat(float value) {
    u32 bits;
    std::memcpy(&bits, &value, 4);
    return WriteU32(bits);
  }

  CStream& Flush();
  // origin 0 start, 1 current position, 2 size limit.
  CStream& Seek(i32 offset, i32 origin);
  // Ends the current zlib stream and begins an independent one with the same level.
  CStream& RestartCompression();

  // Text readers (stream_text.cpp). Each stores a terminating zero.
  CStream& ReadLine(char* line, i32 size, char delimiter = '\n');
  CStream& ReadLineWide(char16_t* line, i32 size, char16_t delimiter = u'\n');
  // flags: kTokenCollapseBlanks, kTokenQuotes, kTokenLineComments, kTokenBlockComments.
  CStream& ReadTextToken(char* line, i32 size, u32 flags, i32* lineCounter = nullptr);

  // Counted strings (string_stream.cpp): a u32 count of characters, then the characters
  // (UTF-16 units little-endian). A count above cap or above the bytes left fails the stream
  // (state 2) before anything is allocated; after any failure out is empty.
  CStream& ReadString(CNarrowString& out, u32 cap);
  CStream& ReadString(CWideString& out, u32 cap);

  // Writes the stream header (stream_header.cpp); guid is 16 bytes or null, name 8-bit or null.
  CStream& WriteStreamHeader(const u8* guid, const char* name, u32 tag, bool restart);

  // The stream as the archive stream it is, or null: asked for every object reference a
  // stream form moves, so it costs no type search.
  virtual CArchiveStream* AsArchive() { return nullptr; }

  bool IsReadable();
  bool IsWritable();

  u32 GetState() const { return state; }
  u32 GetMode() const { return mode; }
  bool IsGood() const { return state == kStreamGood; }
  bool IsOpen() const { return mode != 0; }
  // Marks a failure; a state once left is never set back to good here.
  void SetState(u32 newState);

  i32 GetPosition() const { return bufferPosition + cursor; }
  i32 GetSizeLimit() const { return sizeLimit; }
  u32 GetBaseOffset() const { return baseOffset; }
  // An upper bound of the bytes still readable; UINT64_MAX when unknown (compressed, no limit).
  u64 BytesLeftBound() const;
  // Compressed reading: device bytes that inflate has consumed since the stream was opened.
  u64 CompressedBytesConsumed() const;
  // Compressed reading: the zlib stream has reached its end, its check value verified (a cut
  // stream ends without it).
  bool CompressedStreamEnded() const { return inflateDone; }
  // A layered stream that takes over this one's device keeps it from finishing a zlib stream.
  void ClearDeflateLevel() { mode &= ~kModeDeflateMask; }

 protected:
  void FillBuffer();
  // Up to capacity bytes of the stream from streamPosition on into out, through inflate or
  // from the device within the size limit; sets the state as a refill does.
  u32 Produce(u8* out, u32 capacity, i64 streamPosition);
  void FlushBuffer(int flushMode);
  // At least `count` (at most 8) bytes at the cursor unless the data ends; returns how many.
  u32 Available(u32 count);

  // Stream positions stay below this.
  static constexpr i64 kMaxPosition = 0x7FFFFFFF;

  u8* buffer = nullptr;
  u32 bufferSize = 0;
  i32 end = 0;             // valid bytes when reading; the capacity when writing
  i32 cursor = 0;
  i32 bufferPosition = 0;  // stream position of buffer[0]
  i32 sizeLimit = -1;      // negative: none; WriteByte raises it to the highest position
  u32 baseOffset = 0;      // device position of stream position 0
  z_stream_s* zlib = nullptr;
  u8* compressionBuffer = nullptr;
  u32 compressionBufferSize = 0;
  u64 compressedRead = 0;     // device bytes read for inflate since the start
  bool inflateDone = false;   // the current zlib stream has ended
  bool rewindDevice = false;  // the next compressed input comes from the start again

 private:
  // A field goes straight into the buffer when it has room; anything else (no room, wrong
  // direction, a failed stream, the last positions) takes the general path of Write.
  template <class T>
  CStream& WriteField(T value) {
    if ((mode & kModeWrite) && state == kStreamGood && end - cursor >= i32(sizeof(T)) &&
        i64(GetPosition()) + i64(sizeof(T)) <= kMaxPosition) {
      // Through a local pointer: a store through buffer could alias the stream's own members,
      // which would make every byte a load and store of its own.
      u8* out = buffer + cursor;
      if constexpr (std::endian::native == std::endian::little)
        std::memcpy(out, &value, sizeof(T));
      else
        for (u32 i = 0; i < sizeof(T); ++i) out[i] = u8(u64(value) >> (8 * i));
      cursor += i32(sizeof(T));
      return *this;
    }
    return WriteFieldSlowly(u64(value), sizeof(T));
  }
  CStream& WriteFieldSlowly(u64 value, u32 size);
  // A field wholly in the buffer is taken from it at once; the rest goes through the device.
  template <class T>
  CStream& ReadField(T& value) {
    if ((mode & kModeRead) && state == kStreamGood && end - cursor >= i32(sizeof(T))) {
      const u8* in = buffer + cursor;
      if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&value, in, sizeof(T));
      } else {
        u64 bits = 0;
        for (u32 i = sizeof(T); i > 0; --i) bits = (bits << 8) | in[i - 1];
        value = T(bits);
      }
      cursor += i32(sizeof(T));
      return *this;
    }
    u64 bits = 0;
    if (ReadFieldSlowly(bits, sizeof(T))) value = T(bits);
    return *this;
  }
  // True when every byte arrived.
  bool ReadFieldSlowly(u64& bits, u32 size);
  CStream& WriteByteSlowly(u8 value);
  // The line reader of both widths: units of sizeof(C) bytes, little-endian.
  template <class C>
  CStream& ReadLineOf(C* line, i32 size, C delimiter);
  u32 Inflate(u8* out, u32 capacity, u32* produced);
  void FreeBuffers();
};
