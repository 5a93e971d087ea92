// Archive directories are outside input: a length word past the file, a name past the
// directory or a count the directory cannot hold refuses the archive before anything large
// is allocated, and entries are appended only as their bytes arrive.
#include "core/archive_directory.h"

#include <cstdint>

#include "core/file_stream.h"
#include "core/stream.h"
#include "core/stream_header.h"
#include "core/transfer.h"

namespace {

// Bytes the directory fields may still occupy; the closing length word is not theirs.
u64 FieldBytesLeft(const CStream& stream) {
  const u64 left = stream.BytesLeftBound();
  if (left == UINT64_MAX) return left;
  return left > 4 ? left - 4 : 0;
}

bool ReadShortText(CStream& stream, CNarrowString& out) {
  u8 length = 0;
  stream.ReadU8(length);
  if (!stream.IsGood() || length > FieldBytesLeft(stream)) return false;
  char bytes[256];
  stream.Read(bytes, length);
  if (!stream.IsGood()) return false;
  out.Assign(bytes, length);
  return true;
}

void WriteShortText(CStream& stream, const CNarrowString& text) {
  const u8 length = u8(text.Length() > 255 ? 255 : text.Length());
  stream.WriteU8(length).Write(text.Text(), length);
}

bool TransferShortText(CTransfer& t, CNarrowString& text) {
  if (t.IsReading()) return ReadShortText(t.Stream(), text);
  WriteShortText(t.Stream(), text);
  return true;
}

// A damaged text or a short stream ends the entry at once.
bool TransferEntry(CTransfer& t, CArchiveEntry& entry) {
  if (!TransferShortText(t, entry.name)) return false;
  u32 reserved = 0;
  t.U8(entry.flags).U32(entry.offset).U32(entry.size).U32(reserved);
  if (!t.IsGood()) return false;
  if ((entry.flags & 0x08) && !TransferShortText(t, entry.headerName)) return false;
  if (entry.flags & 0x10) t.U32(entry.tag);
  if (t.IsReading()) entry.hasGuid = (entry.flags & 0x20) != 0;
  if (entry.flags & 0x20) {
    u8 bytes[16] = {};
    entry.guid.ToBytes(bytes);
    t.Bytes(bytes, 16);
    if (t.IsReading()) entry.guid = CInt4::FromBytes(bytes);
  }
  if (!t.IsGood()) return false;
  if ((entry.flags & 0x40) && !TransferShortText(t, entry.link)) return false;
  return t.IsGood();
}

}  // namespace

bool CArchiveEntry::Load(CStream& stream) { return ReadForm(stream, *this, TransferEntry); }

bool CArchiveEntry::Save(CStream& stream) const { return WriteForm(stream, *this, TransferEntry); }

bool LocateArchiveDirectory(u32 fileSize, u32 dataStart, u32 directoryLength, u32* start) {
  if (dataStart > fileSize) return false;
  if (directoryLength < kMinDirectoryLength || directoryLength > fileSize - dataStart)
    return false;
  *start = fileSize - directoryLength;
  return true;
}

bool ReadArchiveDirectory(CStream& stream, u32 dataEnd, CArchiveDirectory& directory) {
  directory.stamp = 0;
  directory.entries.RemoveAll();
  u64 stamp = 0;
  u16 count = 0;
  stream.ReadU64(stamp).ReadU16(count);
  bool good = stream.IsGood() && u64(count) * CArchiveEntryTraits::kMinStreamBytes <=
                                     FieldBytesLeft(stream);
  for (u32 i = 0; good && i < count; ++i) {
    // Doubling keeps the appends linear; what is allocated stays within twice what arrived.
    const i32 size = directory.entries.GetSize();
    directory.entries.SetSize(size + 1, size < 16 ? 16 : size);
    CArchiveEntry& entry = directory.entries[directory.entries.GetSize() - 1];
    good = entry.Load(stream);
    if (good && !(entry.flags & 0x40))
      good = entry.offset <= dataEnd && entry.size <= dataEnd - entry.offset;
  }
  // A plain directory's fields must end before its closing length word.
  if (good && stream.BytesLeftBound() < 4) good = false;
  if (!good) {
    directory.entries.RemoveAll();
    return false;
  }
  directory.stamp = stamp;
  return true;
}

bool ReadArchiveFileDirectory(const char* path, bool compressed, u32 dataStart,
                              CArchiveDirectory& directory) {
  directory.stamp = 0;
  directory.entries.RemoveAll();
  u32 fileSize = 0;
  u32 directoryLength = 0;
  {
    CFileStream file(path, kModeRead | kModeSeekable);
    if (!file.IsOpen()) return false;
    fileSize = file.GetSize();
    if (fileSize < kMinDirectoryLength) return false;
    file.Seek(i32(fileSize - 4), 0).ReadU32(directoryLength);
    if (!file.IsGood()) return false;
  }
  u32 start = 0;
  if (fileSize > 0x7FFFFFFF || !LocateArchiveDirectory(fileSize, dataStart, directoryLength, &start))
    return false;
  CFileStream stream(path, compressed ? (kModeDeflate6 | kModeRead) : kModeRead, start,
                     i32(directoryLength));
  if (!stream.IsOpen()) return false;
  return ReadArchiveDirectory(stream, start, directory);
}
