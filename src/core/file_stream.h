// CFileStream: a stream over a disk file named by a game path, with carriage-return
// translation and byte-order-mark detection in text mode. Reading takes the file in large
// blocks (never past the stream's data) and serves the stream's small blocks from them.
#pragma once

#include "core/stream.h"
#include "platform/files.h"

// Text encoding of a file opened in text mode for reading.
constexpr u32 kTextUndetermined = 0;
constexpr u32 kTextNarrow = 1;
constexpr u32 kTextWide = 2;  // UTF-16 little-endian; its byte-order mark already consumed

constexpr u32 kFileReadBlock = 64 << 10;

class CFileStream : public CStream {
 public:
  CFileStream() = default;
  CFileStream(const char* name, u32 mode, u32 baseOffset = 0, i32 sizeLimit = -1);
  ~CFileStream() override;

  // Writing creates missing folders; kModeKeep overwrites an existing file in place.
  bool Open(const char* name, u32 mode, u32 baseOffset = 0, i32 sizeLimit = -1);
  bool Close() override;

  u32 ReadBlock(void* data, u32* count, i64 position) override;
  u32 WriteBlock(const void* data, u32* count, i64 position) override;
  u32 FlushDevice() override;

  u32 GetSize();  // the file's size in bytes (saturated)
  u32 GetTextEncoding() const { return textEncoding; }

 protected:
  // Reads the first two bytes of the stream: a UTF-16 mark stays consumed (kTextWide),
  // anything else is read again (kTextNarrow). True when a mark was found.
  bool DetectByteOrderMark();

  platform::File file;
  u32 textEncoding = kTextUndetermined;

 private:
  // Bytes of the file from offset on, through the read block where a request is small.
  bool ReadFile(i64 offset, u8* out, u32 count, u32* got);
  void DropReadBlock();

  u8* readBlock = nullptr;   // kFileReadBlock bytes once a small read needs it
  i64 readBlockStart = 0;    // file offset of readBlock[0]
  u32 readBlockLength = 0;   // valid bytes in readBlock
  i64 readPosition = 0;      // file offset where a read at the current position continues
  i64 dataEnd = 0;           // file offset past the stream's data: read blocks stop there
};
