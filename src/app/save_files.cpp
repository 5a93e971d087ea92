// Save file names and their replacement on disk.
#include "app/save_files.h"

#include <cstdio>
#include <cstring>

#include "app/save_game.h"
#include "core/file_system.h"
#include "core/resource_strings.h"
#include "core/virtual_file.h"
#include "frontend/player_profiles.h"
#include "platform/files.h"

namespace {

constexpr u32 kSaveExtensionResource = 0x1B02;  // "*.sav"

const CNarrowString& SaveExtension() {
  // Computed once; the string table does not change while the process runs.
  static const CNarrowString extension = [] {
    char pattern[64] = {};
    LoadResourceString(kSaveExtensionResource, pattern, sizeof pattern);
    // Keeps the pattern from its last dot on, "*.sav" giving ".sav"; without a dot the extension
    // is empty.
    const char* dot = std::strrchr(pattern, '.');
    return CNarrowString(dot ? dot : "");
  }();
  return extension;
}

}  // namespace

CServiceSlot<ISaveFileDevice> saveFileDevice("save file device");

// The caller owns the stream and must check that it is open, because the object is returned even
// if opening failed.
CStream* ISaveFileDevice::OpenForWriting(const char* name) {
  return new CVirtualFile(name, kModeWrite | kModeDeflate6);
}

CNarrowString MakeSaveFileName(i32 number) {
  CNarrowString folder = GetCurrentSaveFolder();
  if (folder.IsEmpty() || folder[folder.Length() - 1] != '\\') folder.AppendChar('\\');
  CNarrowString name;
  // Six digits with leading zeros: 12 becomes 000012, and its companion 100012 fills the same
  // width.
  FormatString(name, "%s%06d%s", folder.Text(), number, SaveExtension().Text());
  return name;
}

// Reads the number between the last backslash and the last dot, so "000012.sav" in a folder gives
// 12. %d reads decimal despite the leading zeros and stops at the first other character. A name
// without a leading number, or of 32 characters or more, gives -1.
i32 ParseSaveNumber(const char* fileName) {
  if (!fileName) return -1;
  const char* start = std::strrchr(fileName, '\\');
  start = start ? start + 1 : fileName;
  const char* dot = std::strrchr(start, '.');
  const size_t length = dot ? size_t(dot - start) : std::strlen(start);
  char digits[32] = {};
  if (length == 0 || length >= sizeof digits) return -1;
  std::memcpy(digits, start, length);
  int number = -1;
  return std::sscanf(digits, "%d", &number) == 1 ? number : -1;
}

bool SaveFileExists(const char* name) { return FileSystem().GetFileStamp(name) != 0; }

bool SaveNumberExists(i32 number) { return SaveFileExists(MakeSaveFileName(number).Text()); }

// The rename comes first and the file list is changed only after it succeeds, so a failure leaves
// the list matching the disk. The old entry is then dropped and the new name added, which lets
// later lookups find the save.
bool ReplaceSaveFile(const char* temporaryName, const char* name) {
  if (!IsConfinedName(name)) return false;
  CFileSystem& fileSystem = FileSystem();
  const CNarrowString from = GetDiskPath(temporaryName);
  if (from.IsEmpty()) return false;
  const CNarrowString folder = fileSystem.GetOutputFolder();
  CNarrowString to = folder;
  to.Append(name);
  if (!platform::RenameFile(from.Text(), to.Text())) return false;
  fileSystem.RemoveEntry(temporaryName);
  fileSystem.AddFile(folder.Text(), name);
  return true;
}

i32 RestartCompanionNumber(const char* name) {
  const i32 n = ParseSaveNumber(name);
  // A companion has none of its own: 100012 is past the limit and gives -1, as does a name without
  // a number.
  return n >= 0 && n < kRestartCopyOffset ? n + kRestartCopyOffset : -1;
}
