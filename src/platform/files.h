// Files and folders in place of the Win32 file API. Every path given here is a game path:
// backslashes (or slashes) as separators, letters in any case, either relative to the current
// folder or absolute with a drive letter ("Z:\opt\orvanta"). Existing components are matched
// on disk without regard to letter case; components that do not exist keep their spelling.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

// Win32 file time: 100-nanosecond units since 1601-01-01 UTC.
using FileTime = u64;

struct FileInfo {
  bool isFolder = false;
  u64 size = 0;
  FileTime lastWrite = 0;
};

struct FolderEntry {
  std::string name;  // as stored on disk
  bool isFolder = false;  // a link to a folder counts as a folder
  bool isLink = false;    // the entry itself is a symbolic link
};

enum class FileAccess { Read, WriteCreate, WriteKeep };

class File {
 public:
  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Read: existing file, shared reading. WriteCreate: create or truncate. WriteKeep: open or
  // create without truncating. Writing creates no folders. *size gets the size at opening.
  bool Open(const char* gamePath, FileAccess access, i64* size = nullptr);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  // Both return false on a system failure; *moved holds the bytes moved.
  bool Read(void* buffer, u32 count, u32* moved);
  // Reads at a file offset without moving the file position.
  bool ReadAt(i64 offset, void* buffer, u32 count, u32* moved);
  bool Write(const void* buffer, u32 count, u32* moved);
  // origin 0 start, 1 current, 2 end; false on failure or a negative target.
  bool Seek(i64 offset, int origin, i64* newPosition = nullptr);
  i64 Size();
  // Nothing is buffered here, so there is nothing to hand on; the data reaches the disk when
  // the system writes it back (files that must survive a crash are synced where they are
  // replaced, see the settings store).
  bool Flush();

 private:
  int fd_ = -1;
};

// Maps a game path to the host path it names now (case-insensitive match of existing parts;
// of several spellings the exact one, else the first in byte order). "C:name" counts from the
// drive's root, "\name" from the root of the current folder's drive. False when a drive letter
// has no mapping and for UNC paths ("\\server\share").
bool ToHostPath(const char* gamePath, std::string* hostPath);
// The game path ("Z:\...") of a host path, through the drive whose folder holds it most
// closely; empty when no drive holds it.
std::string FromHostPath(const std::string& hostPath);

bool GetFileInfo(const char* gamePath, FileInfo* info);
// Entries of a folder whose names match a Win32-style wildcard ('*', '?', no case), without
// "." and "..", sorted by name (without case, then by bytes) so listings do not depend on the
// host. Names are the bytes stored on disk.
bool ListFolder(const char* gamePath, const char* wildcard, std::vector<FolderEntry>* entries);
bool CreateFolder(const char* gamePath);  // true also when it exists
bool DeleteFile(const char* gamePath);  // a link is removed, never its target
// Removes an empty folder; false for a link, a file or a folder that still holds entries.
bool RemoveFolder(const char* gamePath);
bool CopyFile(const char* fromGamePath, const char* toGamePath);
bool RenameFile(const char* fromGamePath, const char* toGamePath);  // replaces the target
// The system's reason for the latest failed file operation on this thread since
// ClearFileError ("" when none failed).
void ClearFileError();
std::string FileErrorText();

// The running program's file and the process's current folder, as game paths.
std::string ModuleFilePath();
std::string CurrentFolder();

// Drive letters: 'Z' maps to "/" unless set otherwise; the settings store fills the others at
// start-up and rebuilds the table on RegistryReload. letter is 'A'..'Z' (either case);
// hostFolder is absolute; an empty host folder removes the mapping.
void SetDriveMapping(char letter, const std::string& hostFolder);

}  // namespace platform
