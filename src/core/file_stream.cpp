// CFileStream: the file device with carriage-return translation for text mode.
#include "core/file_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "core/file_paths.h"

namespace {

// Deflated bytes are not text, so translation applies to uncompressed text streams only.
bool TranslatesText(u32 mode) { return (mode & kModeText) && ModeDeflateLevel(mode) == 0; }

}  // namespace

// A constructor returns nothing, so a failed opening shows only in the stream's state.
CFileStream::CFileStream(const char* name, u32 mode, u32 baseOffset, i32 sizeLimit) {
  Open(name, mode, baseOffset, sizeLimit);
}

// Opens the part of a file that starts at base and runs for at most limit bytes. Writing first
// creates the missing folders; kModeKeep selects WriteKeep instead of WriteCreate.
bool CFileStream::Open(const char* name, u32 newMode, u32 base, i32 limit) {
  if (!CStream::Open(newMode, base, limit)) return false;
  textEncoding = kTextUndetermined;
  const bool reading = (newMode & kModeRead) != 0;
  if (!reading && name != nullptr) CreateDirectoriesForPath(name);
  const platform::FileAccess access = reading                  ? platform::FileAccess::Read
                                      : (newMode & kModeKeep) ? platform::FileAccess::WriteKeep
                                                              : platform::FileAccess::WriteCreate;
  i64 size = -1;
  if (name == nullptr || !file.Open(name, access, &size)) size = -1;
  // A base exactly at the end is allowed and gives an empty stream; one beyond it is an error.
  if (size < 0 || i64(base) > size) {
    state = kStreamError;
    return false;
  }
  i64 available = size - i64(base);
  if (available > std::numeric_limits<i32>::max()) available = std::numeric_limits<i32>::max();
  // A negative limit means up to the end, and a larger one is cut to what exists: size 1000, base
  // 600 and limit 500 leave 400, so dataEnd becomes 1000.
  if (sizeLimit < 0 || sizeLimit > available) sizeLimit = i32(available);
  // Reads pass the file offset themselves, so the file position stays where it is.
  readPosition = base;
  dataEnd = i64(base) + sizeLimit;
  if (reading && (newMode & kModeText)) DetectByteOrderMark();
  return state == kStreamGood;
}

// Looks for the bytes FF FE at the start. When found, the stream stays behind them and the text
// counts as wide; otherwise it goes back to the start, so the bytes are read again as text.
bool CFileStream::DetectByteOrderMark() {
  u8 mark[2] = {};
  u32 got = 0;
  ReadCounted(mark, 2, &got);
  if (got == 2 && mark[0] == 0xFF && mark[1] == 0xFE) {
    textEncoding = kTextWide;
    return true;
  }
  textEncoding = kTextNarrow;
  if (state == kStreamEnd) state = kStreamGood;  // a short file is not at its end yet
  Seek(0, 0);
  return false;
}

bool CFileStream::Close() {
  // The base closes first, while the file is still open, because WriteBlock reports an error once
  // it is closed.
  const bool result = CStream::Close();
  file.Close();
  textEncoding = kTextUndetermined;
  DropReadBlock();
  return result;
}

// Close may already have been called; the read block is then null and deleting it again does
// nothing.
CFileStream::~CFileStream() { Close(); }

void CFileStream::DropReadBlock() {
  delete[] readBlock;
  readBlock = nullptr;
  readBlockStart = 0;
  readBlockLength = 0;
  readPosition = 0;
  dataEnd = 0;
}

// Reads raw bytes at a file offset through one cached block. Reaching the end of the file is no
// failure: the result is true and got is smaller than count, possibly 0.
bool CFileStream::ReadFile(i64 offset, u8* out, u32 count, u32* got) {
  *got = 0;
  while (count > 0) {
    // Serves what the block holds, then goes round again for any remainder beyond it.
    if (offset >= readBlockStart && offset < readBlockStart + readBlockLength) {
      const u32 n = u32(std::min<i64>(count, readBlockStart + readBlockLength - offset));
      std::memcpy(out, readBlock + (offset - readBlockStart), n);
      out += n;
      offset += n;
      count -= n;
      *got += n;
      continue;
    }
    // Large reads go straight to the caller's memory. Below this point count is less than
    // kFileReadBlock, so the block size computed further down always fits the allocation.
    if (count >= kFileReadBlock) {
      u32 moved = 0;
      const bool ok = file.ReadAt(offset, out, count, &moved);
      *got += moved;
      return ok;
    }
    if (!readBlock) readBlock = new (std::nothrow) u8[kFileReadBlock];
    // Without memory for the block, the read still works, only uncached.
    if (!readBlock) {
      u32 moved = 0;
      const bool ok = file.ReadAt(offset, out, count, &moved);
      *got += moved;
      return ok;
    }
    // A block never reaches past the data, so opening a small entry reads only the entry.
    const u32 block = u32(std::max<i64>(count, std::min<i64>(kFileReadBlock, dataEnd - offset)));
    u32 moved = 0;
    // Marks the block empty before it is overwritten, so that a failed read leaves no stale bytes
    // that look valid.
    readBlockLength = 0;
    if (!file.ReadAt(offset, readBlock, block, &moved)) return false;
    readBlockStart = offset;
    readBlockLength = moved;
    // Nothing more in the file; without this return the loop would never end.
    if (moved == 0) return true;
  }
  return true;
}

// A negative position continues at readPosition. That position counts bytes in the file, not the
// translated bytes handed out, so count may come back smaller than the distance moved.
u32 CFileStream::ReadBlock(void* data, u32* count, i64 position) {
  const u32 want = *count;
  *count = 0;
  if (!file.IsOpen()) return kStreamError;
  const i64 from = position >= 0 ? position : readPosition;
  u8* bytes = static_cast<u8*>(data);
  u32 got = 0;
  if (!ReadFile(from, bytes, want, &got)) return kStreamError;
  readPosition = from + got;
  if (got == 0) return kStreamEnd;
  // Drops each carriage return that stands before a line feed, in place: the four bytes "a\r\nb"
  // become the three bytes "a\nb". The last byte is always kept, so got stays at least 1 and the
  // look at bytes[got - 1] is valid.
  if (TranslatesText(mode)) {
    u32 kept = 0;
    for (u32 i = 0; i < got; ++i) {
      if (bytes[i] == '\r' && i + 1 < got && bytes[i + 1] == '\n') continue;
      bytes[kept++] = bytes[i];
    }
    got = kept;
    if (bytes[got - 1] == '\r') {
      // The pair may straddle two blocks: a following line feed is taken, anything else not.
      u8 next = 0;
      u32 extra = 0;
      if (ReadFile(readPosition, &next, 1, &extra) && extra == 1 && next == '\n') {
        // The line feed replaces the carriage return already in the buffer, and readPosition moves
        // past it so that it is not delivered twice.
        bytes[got - 1] = '\n';
        ++readPosition;
      }
    }
  }
  *count = got;
  return kStreamGood;
}

// Reports in count how many input bytes were consumed, not how many reached the disk. A partial
// write is still good; only no progress at all on a non-empty request is an error.
u32 CFileStream::WriteBlock(const void* data, u32* count, i64 position) {
  const u32 want = *count;
  *count = 0;
  if (!file.IsOpen() || (position >= 0 && !file.Seek(position, 0))) return kStreamError;
  const u8* bytes = static_cast<const u8*>(data);
  if (!TranslatesText(mode)) {
    u32 put = 0;
    file.Write(bytes, want, &put);
    *count = put;
    return (put == 0 && want > 0) ? kStreamError : kStreamGood;
  }
  u32 done = 0;
  while (done < want) {
    u8 translated[2 * kStreamBufferSize];
    u32 length = 0;
    u32 used = 0;
    // One input byte can become two, so the loop stops unless two places are free.
    while (done + used < want && length + 2 <= sizeof(translated)) {
      const u8 c = bytes[done + used++];
      if (c == '\n') translated[length++] = '\r';
      translated[length++] = c;
    }
    u32 put = 0;
    const bool ok = file.Write(translated, length, &put);
    if (put == length) {
      done += used;
      if (ok) continue;
      break;
    }
    // Count only the input bytes whose translation went out whole; take back a lone CR.
    u32 complete = 0;
    u32 output = 0;
    // Example: "a\nb" becomes "a\r\nb" and only 2 bytes go out. The 'a' is complete, the line feed
    // is not, so complete and output are both 1.
    while (complete < used) {
      const u32 width = bytes[done + complete] == '\n' ? 2 : 1;
      if (output + width > put) break;
      output += width;
      ++complete;
    }
    // Steps back over the lone carriage return, so that a retry from the line feed writes the pair
    // once.
    if (put > output) file.Seek(-i64(put - output), 1);
    done += complete;
    break;
  }
  *count = done;
  return (done == 0 && want > 0) ? kStreamError : kStreamGood;
}

u32 CFileStream::FlushDevice() { return file.Flush() ? kStreamGood : kStreamError; }

// Size of the whole file, regardless of base and limit. A closed file or a failed query gives 0,
// and sizes beyond 32 bits give the largest u32.
u32 CFileStream::GetSize() {
  const i64 size = file.IsOpen() ? file.Size() : 0;
  if (size < 0) return 0;
  return size > i64(std::numeric_limits<u32>::max()) ? std::numeric_limits<u32>::max() : u32(size);
}
