// CFileStream: the file device with carriage-return translation for text mode.
#include "core/file_stream.h"

#include <cstring>
#include <limits>

#include "core/file_paths.h"

namespace {

// Deflated bytes are not text, so translation applies to uncompressed text streams only.
bool TranslatesText(u32 mode) { return (mode & kModeText) && ModeDeflateLevel(mode) == 0; }

}  // namespace

CFileStream::CFileStream(const char* name, u32 mode, u32 baseOffset, i32 sizeLimit) {
  Open(name, mode, baseOffset, sizeLimit);
}

CFileStream::~CFileStream() { Close(); }

bool CFileStream::Open(const char* name, u32 newMode, u32 base, i32 limit) {
  if (!CStream::Open(newMode, base, limit)) return false;
  textEncoding = kTextUndetermined;
  const bool reading = (newMode & kModeRead) != 0;
  if (!reading && name != nullptr) CreateDirectoriesForPath(name);
  const platform::FileAccess access = reading                  ? platform::FileAccess::Read
                                      : (newMode & kModeKeep) ? platform::FileAccess::WriteKeep
                                                              : platform::FileAccess::WriteCreate;
  const i64 size = (name != nullptr && file.Open(name, access)) ? file.Size() : -1;
  if (size < 0 || i64(base) > size || (reading && base != 0 && !file.Seek(base, 0))) {
    state = kStreamError;
    return false;
  }
  i64 available = size - i64(base);
  if (available > std::numeric_limits<i32>::max()) available = std::numeric_limits<i32>::max();
  if (sizeLimit < 0 || sizeLimit > available) sizeLimit = i32(available);
  if (reading && (newMode & kModeText)) DetectByteOrderMark();
  return state == kStreamGood;
}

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
  const bool result = CStream::Close();
  file.Close();
  textEncoding = kTextUndetermined;
  return result;
}

u32 CFileStream::ReadBlock(void* data, u32* count, i64 position) {
  const u32 want = *count;
  *count = 0;
  if (!file.IsOpen() || (position >= 0 && !file.Seek(position, 0))) return kStreamError;
  u8* bytes = static_cast<u8*>(data);
  u32 got = 0;
  if (!file.Read(bytes, want, &got)) return kStreamError;
  if (got == 0) return kStreamEnd;
  if (TranslatesText(mode)) {
    u32 kept = 0;
    for (u32 i = 0; i < got; ++i) {
      if (bytes[i] == '\r' && i + 1 < got && bytes[i + 1] == '\n') continue;
      bytes[kept++] = bytes[i];
    }
    got = kept;
    if (bytes[got - 1] == '\r') {
      u8 next = 0;
      u32 extra = 0;
      if (file.Read(&next, 1, &extra) && extra == 1) {
        if (next == '\n') {
          bytes[got - 1] = '\n';
        } else {
          file.Seek(-1, 1);
        }
      }
    }
  }
  *count = got;
  return kStreamGood;
}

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
    while (complete < used) {
      const u32 width = bytes[done + complete] == '\n' ? 2 : 1;
      if (output + width > put) break;
      output += width;
      ++complete;
    }
    if (put > output) file.Seek(-i64(put - output), 1);
    done += complete;
    break;
  }
  *count = done;
  return (done == 0 && want > 0) ? kStreamError : kStreamGood;
}

u32 CFileStream::FlushDevice() { return file.Flush() ? kStreamGood : kStreamError; }

u32 CFileStream::GetSize() {
  const i64 size = file.IsOpen() ? file.Size() : 0;
  if (size < 0) return 0;
  return size > i64(std::numeric_limits<u32>::max()) ? std::numeric_limits<u32>::max() : u32(size);
}
