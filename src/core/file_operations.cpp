// The global file system and the operations on virtual names that act on disk: deleting,
// copying, the disk path of a loose file, and the rule that keeps written names inside the
// output folder.
#include <cstring>

#include "core/file_paths.h"
#include "core/file_pattern.h"
#include "core/file_stream.h"
#include "core/file_system.h"
#include "core/resource_strings.h"
#include "core/virtual_file.h"
#include "platform/files.h"

namespace {

// Constant-initialised, so no static constructor order is involved.
CFileSystem* gFileSystem = nullptr;

// Bytes moved per turn of CopyStream. The buffer is on the heap, which spares the stack.
constexpr u32 kCopyPiece = 16384;

// Copies until either stream leaves the good state. True means the source reached its end and the
// destination is still good; otherwise the destination is marked with kStreamError, so that its
// owner can see the copy is incomplete.
bool CopyStream(CStream& from, CStream& to) {
  u8* piece = new u8[kCopyPiece];
  for (;;) {
    u32 got = 0;
    from.ReadCounted(piece, kCopyPiece, &got);
    // Written before the states are tested, since the read that meets the end may still have
    // delivered bytes.
    if (got > 0) to.Write(piece, got);
    if (!from.IsGood() || !to.IsGood()) break;
  }
  delete[] piece;
  const bool complete = from.GetState() == kStreamEnd && to.IsGood();
  if (!complete) to.SetState(kStreamError);
  return complete;
}

}  // namespace

// Creates a file system with empty settings on first use, so callers work before
// StartVirtualFileSystem. The reference is valid only until the next start or reset, which delete
// the object.
CFileSystem& FileSystem() {
  if (!gFileSystem) gFileSystem = new CFileSystem("", "", "", 0, "", "", "");
  return *gFileSystem;
}

void StartVirtualFileSystem(const char* moduleName, const char* productName,
                            const char* appGuidText, u32 programTag) {
  char subkey[kResourceStringMaxLength + 1];
  char dataPath[kResourceStringMaxLength + 1];
  char outputDir[kResourceStringMaxLength + 1];
  LoadResourceString(kResourceFileSystemKey, subkey, sizeof subkey);
  LoadResourceString(kResourceDataPath, dataPath, sizeof dataPath);
  LoadResourceString(kResourceOutputDir, outputDir, sizeof outputDir);
  // The new system is fully built before the old one is deleted.
  CFileSystem* started = new CFileSystem(moduleName, productName, appGuidText, programTag,
                                         subkey, dataPath, outputDir);
  delete gFileSystem;
  gFileSystem = started;
}

// The next call of FileSystem() builds an empty one again.
void ResetVirtualFileSystem() {
  delete gFileSystem;
  gFileSystem = nullptr;
}

// Accepts only relative names that cannot climb out of a folder. Null, empty, rooted and drive
// names such as "c:x" fail at once; then each part between separators is checked.
bool IsConfinedName(const char* name) {
  if (!name || !*name || IsPathSeparator(name[0]) || name[1] == ':') return false;
  for (const char* part = name; *part;) {
    const char* end = part;
    while (*end && !IsPathSeparator(*end)) ++end;
    // Only a part that is exactly ".." is refused: "maps\..\x" fails, while "a..b" passes.
    if (end - part == 2 && part[0] == '.' && part[1] == '.') return false;
    part = *end ? end + 1 : end;
  }
  return true;
}

// Gives a path only for a loose file. An entry stored inside a larger file has no disk path of its
// own and gives an empty string, as does an unknown name.
CNarrowString GetDiskPath(const char* name) {
  CFileEntry entry;
  const char* path = FileSystem().Lookup(name, &entry);
  return path && entry.size == kWholeFile ? CNarrowString(path) : CNarrowString();
}

// True means that the name was confined and found. For an entry inside a larger file only the
// index entry goes; the containing file must stay, as it holds other data.
bool DeleteVirtualFile(const char* name) {
  if (!IsConfinedName(name)) return false;
  CFileEntry entry;
  const char* path = FileSystem().Lookup(name, &entry);
  if (!path) return false;
  if (entry.size == kWholeFile) platform::DeleteFile(CNarrowString(path).Text());
  FileSystem().RemoveEntry(name);
  return true;
}

// Takes one of three routes: a loose file is copied on disk, stored bytes that already form a file
// are copied raw, and the rest is read and written again through CVirtualFile. Only the
// destination must be a confined name.
bool CopyVirtualFile(const char* destinationName, const char* sourceName) {
  if (!IsConfinedName(destinationName)) return false;
  CFileSystem& fileSystem = FileSystem();
  CFileEntry entry;
  const char* found = fileSystem.Lookup(sourceName, &entry);
  if (!found) return false;
  const CNarrowString sourcePath(found);
  const CNarrowString folder = fileSystem.GetOutputFolder();
  CNarrowString destinationPath = folder;
  destinationPath.Append(destinationName);

  if (entry.size == kWholeFile) {
    // Needed on this route only: CFileStream creates the folders itself when it opens for writing.
    CreateDirectoriesForPath(destinationPath.Text());
    if (!platform::CopyFile(sourcePath.Text(), destinationPath.Text())) return false;
    fileSystem.AddFile(folder.Text(), destinationName);
    return true;
  }
  // Only these three flags decide the route. A deflated entry without kEntryCopyCompressed, for
  // example, matches neither raw case and is unpacked by the CVirtualFile route.
  const u8 packing = entry.flags & (kEntryDeflated | kEntryCopyCompressed | kEntryText);
  if (packing == (kEntryDeflated | kEntryCopyCompressed) || packing == 0) {
    // The stored bytes already are the standalone file.
    CFileStream from(sourcePath.Text(), kModeRead, entry.offset,
                     i32(entry.size > 0x7FFFFFFF ? 0x7FFFFFFF : entry.size));
    CFileStream to(destinationPath.Text(), kModeWrite);
    const bool copied = from.IsOpen() && to.IsOpen() && CopyStream(from, to);
    // Close stands first so that it runs even after a failed copy. Its own failure counts too, and
    // the file is closed before it is deleted.
    const bool closed = to.Close() && copied;
    if (!closed) {
      platform::DeleteFile(destinationPath.Text());
      return false;
    }
    fileSystem.AddFile(folder.Text(), destinationName);
    return true;
  }
  CVirtualFile from(sourceName, kModeRead);
  u32 writeMode = kModeWrite;
  if (entry.flags & kEntryText) writeMode |= kModeText;
  if (entry.flags & kEntryCopyCompressed) writeMode |= kModeDeflate6;
  CVirtualFile to(destinationName, writeMode);
  if (!from.IsOpen() || !to.IsOpen()) {
    to.SetState(kStreamError);
    return false;
  }
  // The result is not tested here, because a failed copy has already marked the destination with
  // kStreamError.
  CopyStream(from, to);
  return to.Close();
}
