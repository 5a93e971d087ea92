// Opening virtual names for reading (loose file, loose file body, archive entry) and for
// writing under the output folder.
#include "core/virtual_file.h"

#include <cstdarg>

#include "core/file_paths.h"
#include "core/file_system.h"
#include "platform/files.h"

// Resolves a virtual name to a disk path, and for reading also to a byte range within that file,
// then leaves the actual reading and writing to CFileStream. A file opened for writing remembers
// its folder and path, because closing it either registers it with the file system or deletes it.
// Failures show both in the result and in the stream state.
CVirtualFile::CVirtualFile(const char* virtualName, u32 mode) { Open(virtualName, mode); }

CVirtualFile::CVirtualFile(const u8 guid[16], u32 mode) {
  Open(FileSystem().GetNameByGuid(guid).Text(), mode);
}

// Closing must happen here: once the base destructor runs, the names that registering or deleting
// needs are already gone.
CVirtualFile::~CVirtualFile() { Close(); }

bool CVirtualFile::Open(const char* virtualName, u32 mode) {
  if (IsOpen()) {
    SetState(kStreamError);
    return false;
  }
  const char* text = virtualName ? virtualName : "";
  dataSize = 0;
  name = text;
  if (!(mode & kModeWrite)) return OpenForReading(text, mode);
  if (!IsConfinedName(text)) {
    SetState(kStreamError);
    return false;
  }
  // Kept until Close, which then registers the file under the folder it was written to.
  writtenFolder = FileSystem().GetOutputFolder();
  writtenPath = writtenFolder;
  writtenPath.Append(text);
  return CFileStream::Open(writtenPath.Text(), mode, 0, -1);
}

bool CVirtualFile::OpenForReading(const char* virtualName, u32 mode) {
  CFileEntry entry;
  CNarrowString path;
  if (!FileSystem().LookupPath(virtualName, &path, &entry)) {
    SetState(kStreamError);
    return false;
  }
  if (entry.offset == 0 && entry.size == kWholeFile && entry.flags == 0) {
    if (!CFileStream::Open(path.Text(), mode, 0, -1)) return false;
    dataSize = u32(GetSizeLimit());
    return true;
  }
  // Only the entry's own flags choose the mode here; the caller's text flag is not passed on but
  // handled below by skipping the byte-order mark.
  const u32 entryMode = (entry.flags & kEntryDeflated) ? (kModeDeflate6 | kModeRead) : kModeRead;
  const i32 limit = entry.size == kWholeFile ? -1 : i32(entry.size > 0x7FFFFFFF ? 0x7FFFFFFF : entry.size);
  if (!CFileStream::Open(path.Text(), entryMode, entry.offset, limit)) return false;
  // A loose file's body runs to its end; an archive entry has its stored size.
  dataSize = entry.size == kWholeFile ? u32(GetSizeLimit()) : entry.size;
  // An entry of 100 bytes with a mark reports 98; the test for 2 keeps the unsigned size from
  // wrapping.
  if ((mode & kModeText) && DetectByteOrderMark() && dataSize >= 2) dataSize -= 2;
  return IsGood();
}

bool CVirtualFile::Close() {
  const bool writing = (GetMode() & kModeWrite) != 0;
  // Read before the base class closes the stream, so an error during writing still counts against
  // the file.
  const bool good = IsGood();
  const bool closed = CFileStream::Close();
  if (writing) {
    if (closed && good)
      FileSystem().AddFile(writtenFolder.Text(), name.Text());
    else
      platform::DeleteFile(writtenPath.Text());
  }
  return closed;
}

bool OpenVirtualFileFormatted(CVirtualFile& stream, const char* folder, const char* format, ...) {
  va_list args;
  va_start(args, format);
  CNarrowString name;
  FormatFilePathV(name, folder, format, args);
  va_end(args);
  return stream.Open(name.Text(), kModeRead);
}
