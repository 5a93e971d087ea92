// CFileSystem: one case-insensitive name space over loose files and .wd archives, where each
// name belongs to the newest source that holds it, plus the global instance and the free
// functions that work on virtual names.
#pragma once

#include <mutex>

#include "core/archive_directory.h"
#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/hash_map.h"
#include "core/name_table.h"
#include "core/strings.h"
#include "platform/types.h"

// Entry flags: those of the stream header, 0x02 and 0x40 only in entries.
inline constexpr u8 kEntryDeflated = 0x01;
inline constexpr u8 kEntryCopyCompressed = 0x02;
inline constexpr u8 kEntryText = 0x04;
inline constexpr u8 kEntryHeaderName = 0x08;
inline constexpr u8 kEntryTag = 0x10;
inline constexpr u8 kEntryGuid = 0x20;
inline constexpr u8 kEntryLink = 0x40;

// Packed to 48 bytes so that an entry with its table links fills one cache line.
struct CFileEntry {
  u8 flags = 0;
  bool hasGuid = false;
  u32 offset = 0;           // where the data starts in the source (a loose file: its header)
  u32 size = kWholeFile;    // stored bytes; kWholeFile marks a loose file
  u32 tag = 0;
  i32 source = -1;          // index into the sources; a link's source path is the link text
  CInt4 guid;
  CNarrowString name;       // the header name
};

struct CSourceRecord {
  CNarrowString path;  // disk path of a loose file or an archive, or the text of a link
  u64 stamp = 0;       // Win32 file time; an archive's is the stamp in its directory
};

struct CSearchSlot {
  CNarrowString pattern;
  i32 cursor = -2;  // -2 free, -1 before the first name, 0 finished, 1 at nextName
  CNarrowString nextName;
  u32 nextBucket = 0;
};

inline constexpr i32 kMaxLinkDepth = 16;

class CFileSystem {
 public:
  // An empty registrySubkey leaves the file system empty (no settings read, nothing found).
  CFileSystem(const char* moduleName, const char* productName, const char* appGuidText,
              u32 programTag, const char* registrySubkey, const char* dataPathValue,
              const char* outputDirValue);
  CFileSystem(const CFileSystem&) = delete;
  CFileSystem& operator=(const CFileSystem&) = delete;

  void AddPath(const char* folder, const char* pattern);
  void AddFile(const char* folder, const char* name);

  // The disk path of the file holding name (links followed), valid until the next
  // registration; null when it is not registered. The final target's entry is copied out.
  const char* Lookup(const char* name, CFileEntry* entry = nullptr) const;
  // The same, with the path copied into a string of the caller's own, for threads other than
  // the one that registers files (the music stream opens its tracks on the sound thread).
  bool LookupPath(const char* name, CNarrowString* path, CFileEntry* entry = nullptr) const;
  u64 GetFileStamp(const char* name) const;
  CNarrowString GetNameByGuid(const u8 guid[16]) const;
  bool LookupGuid(const u8 guid[16], CNarrowString* name) const;

  // Searches over all names in the name map's order. FindFirst: a handle >= 0 with the first
  // match, or -1. FindNext: 0 with the next match, -1 at the end, -2 for a bad handle.
  // FindClose: -1, or -2 for a bad handle.
  i32 FindFirst(const char* pattern, CNarrowString* name);
  i32 FindNext(i32 handle, CNarrowString* name);
  i32 FindClose(i32 handle);
  i32 SearchSlotsInUse() const;

  // The next free name for a pattern with '?' places, e.g. "Save\????????.tmp".
  CNarrowString& MakeNumberedName(CNarrowString& out, const char* pattern) const;

  void RemoveEntry(const char* name);
  i32 OnDeviceChange(u32 wParam, u32 lParam);
  // For a name inside an archive: the name the archive itself is registered under.
  CNarrowString GetArchiveName(const char* name) const;

  const CNarrowString& GetOutputFolder() const { return outputFolder; }
  i32 GetNameCount() const {
    const std::lock_guard<std::recursive_mutex> hold(tableLock);
    return names.GetCount();
  }

 private:
  // Files are registered on the main thread while other threads look names up; every public
  // call holds this, and what leaves a call is copied out of the tables.
  mutable std::recursive_mutex tableLock;
  using CNameMap = CNameTable<CFileEntry>;
  using CGuidMap = CHashMap<CGuidKeyTraits, CNarrowString>;

  void ReadSettings(const char* registrySubkey, const char* dataPathValue,
                    const char* outputDirValue, CNarrowString* dataPath);
  void AddDataPath(const CNarrowString& dataPath);
  void RegisterModule(const char* moduleName, const char* productName, const char* appGuidText,
                      u32 programTag);

  void AddPathAt(const char* folder, const CNarrowString& pattern, i32 depth);
  void WalkFolder(const char* folder, const CNarrowString& prefix, const CNarrowString& segment,
                  const CNarrowString& rest, i32 depth);
  void RegisterArchiveEntries(CArchiveDirectory& directory, i32 archiveSource);

  const CFileEntry* Resolve(const char* name, i32 depth) const;
  const CNameMap::Node* ResumeSearch(const CSearchSlot& search) const;
  i32 FindSource(const char* path) const;
  // The source for path, given stamp; *appended tells whether it is new.
  i32 UseSource(const char* path, u64 stamp, bool* appended);
  void DropLastSource();
  u64 StampOf(i32 source) const;

  // The clash rule; false when entry was dropped.
  bool Register(CNarrowString key, CFileEntry entry);
  void ForgetName(const char* key);
  void ForgetGuidOf(const char* key, const CFileEntry& entry);
  void ForgetNamesOfSource(i32 source);

  CNameMap names;
  CGuidMap guids;
  CGrowArray<CSourceRecord, CUnsavedRecordTraits<CSourceRecord>> sources;
  CGrowArray<CSearchSlot, CUnsavedRecordTraits<CSearchSlot>> searches;
  CNarrowString outputFolder;
  CHashMap<CNarrowKeyTraits, i32> sourceIndex;  // path -> index into sources
};

// The global file system. Until StartVirtualFileSystem it is an empty one.
CFileSystem& FileSystem();
// Builds the global file system from the settings: the "FileSystem" key of the product key
// ("DataPath", "OutputDir"; user scope first, then machine scope).
void StartVirtualFileSystem(const char* moduleName, const char* productName,
                            const char* appGuidText, u32 programTag);
// Drops the global file system (tests); the next FileSystem() is an empty one.
void ResetVirtualFileSystem();

// A name that stays inside the output folder: not empty, not absolute, no drive letter, no
// "\\" server, no ".." component. Written names from outside must pass this.
bool IsConfinedName(const char* name);

CNarrowString GetDiskPath(const char* name);
bool DeleteVirtualFile(const char* name);
bool CopyVirtualFile(const char* destinationName, const char* sourceName);
