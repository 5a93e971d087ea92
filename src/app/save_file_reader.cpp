// Reading a save file whole and checking it before the running game is ended.
#include "app/save_file_reader.h"

#include "app/save_checksum.h"
#include "gamedata/session_state.h"
#include "core/archive_stream.h"
#include "core/file_system.h"
#include "core/memory_stream.h"
#include "core/stream_header.h"
#include "core/virtual_file.h"
#include "platform/files.h"

namespace {

// A zlib stream that inflates past this is damage, not a save.
constexpr u32 kMaxBodyBytes = 256u << 20;

void Refuse(CNarrowString& refusal, const char* reason, const CNarrowString& name = {}) {
  refusal = reason;
  if (!name.IsEmpty()) {
    refusal.Append(": ");
    refusal.Append(name.Text());
  }
}

const char* HeaderRefusal(ESaveCheck check) {
  switch (check) {
    case kSaveLevelMissing: return "a level of the save is missing";
    case kSaveParameterFileMissing: return "a parameter file of the save is missing";
    default: return "the file is damaged or not a save";
  }
}

// The rest of stream into contents' body; false unless its zlib stream ended with its check.
bool ReadBodyBytes(CStream& stream, CSaveFileContents& contents) {
  u32 size = 0;
  CMemoryStream body(&contents.body, &size, kModeWrite);
  u8 chunk[16384];
  u32 got = 0;
  do {
    stream.ReadCounted(chunk, sizeof chunk, &got);
    if (got > 0) body.Write(chunk, got);
  } while (stream.IsGood() && body.IsGood() && size <= kMaxBodyBytes);
  const bool complete = stream.GetState() == kStreamEnd && stream.CompressedStreamEnded() &&
                        body.IsGood() && size <= kMaxBodyBytes;
  body.Close();
  contents.bodySize = size;
  return complete;
}

// The whole content once more, against the check value the stream header names; true for a
// save that names none.
bool ContentMatchesChecksum(const char* fileName, const CNarrowString& headerName) {
  u32 expected = 0;
  if (!ReadSaveChecksumName(headerName, &expected)) return true;
  CVirtualFile file;
  if (!file.Open(fileName, kModeRead | kModeDeflate6)) return false;
  u32 crc = SaveContentChecksum(nullptr, 0);
  u64 total = 0;
  u8 chunk[16384];
  u32 got = 0;
  do {
    file.ReadCounted(chunk, sizeof chunk, &got);
    if (got > 0) crc = ContinueSaveChecksum(crc, chunk, got);
    total += got;
  } while (file.IsGood() && total <= kMaxBodyBytes);
  const bool whole = file.GetState() == kStreamEnd && total <= kMaxBodyBytes;
  file.Close();
  return whole && crc == expected;
}

bool IsInOutputFolder(const char* fileName) {
  if (!IsConfinedName(fileName)) return false;
  CNarrowString path = FileSystem().GetOutputFolder();
  if (path.IsEmpty()) return false;
  path.Append(fileName);
  platform::FileInfo info;
  return platform::GetFileInfo(path.Text(), &info) && !info.isFolder;
}

}  // namespace

bool ReadSaveFile(const char* fileName, CSaveFileContents& contents, CNarrowString& refusal) {
  refusal.Clear();
  if (!fileName || !FileSystem().Lookup(fileName, nullptr)) {
    // The file system lists no file whose stream header it could not read; one on disk in
    // the output folder all the same is a damaged save, not a missing one.
    Refuse(refusal, fileName && IsInOutputFolder(fileName) ? "the file is damaged or not a save"
                                                           : "the file cannot be opened");
    return false;
  }
  CArchiveStream stream;
  CVirtualFile* file = new CVirtualFile;
  if (!file->Open(fileName, kModeRead | kModeDeflate6) || !stream.Attach(file)) {
    if (stream.GetInner() != file) delete file;
    Refuse(refusal, "the file is damaged");
    return false;
  }
  contents.check = stream.IsGood() ? ReadSaveHeader(stream, contents.header) : kSaveNotASave;
  if (contents.check != kSaveOk && contents.check != kSaveLevelChanged) {
    Refuse(refusal, HeaderRefusal(contents.check), contents.header.missingName);
    return false;
  }
  stream.ReadU32(contents.savedMode);
  if (!stream.IsGood() || contents.savedMode > u32(kGameModeEditor) ||
      !ReadBodyBytes(stream, contents)) {
    Refuse(refusal, "the file is damaged");
    return false;
  }
  // The header as the file holds it now, not as the file system saw it when it was listed.
  CFileEntry entry;
  const char* path = FileSystem().Lookup(fileName, &entry);
  StreamHeaderInfo header;
  if (!path || entry.size != kWholeFile || !ReadFileStreamHeader(CNarrowString(path).Text(), &header)) {
    Refuse(refusal, "the file is damaged");
    return false;
  }
  if (!ContentMatchesChecksum(fileName, CNarrowString(header.name, header.nameLength))) {
    Refuse(refusal, "the file is damaged (its check value differs)");
    return false;
  }
  return true;
}
