// The directory of a .wd archive: where it lies (its length in the file's last u32) and its
// entries, read from a stream with every count and length checked against the bytes left.
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/strings.h"
#include "platform/types.h"

class CStream;

inline constexpr u32 kArchiveTag = 0x02004457;  // "WD", version 2
inline constexpr u32 kWholeFile = 0xFFFFFFFF;   // entry size of a loose file

struct CArchiveEntry {
  CNarrowString name;  // in the name space; may hold folder parts
  u8 flags = 0;        // the stream header flags, 0x40 for a link
  u32 offset = 0;
  u32 size = 0;  // stored bytes
  CNarrowString headerName;
  u32 tag = 0;
  bool hasGuid = false;
  CInt4 guid;
  CNarrowString link;  // another name, or ">" and GUID text

  // The directory form of one entry. Load checks each length against the bytes left.
  bool Load(CStream& stream);
  bool Save(CStream& stream) const;
};

struct CArchiveEntryTraits {
  static constexpr u32 kMinStreamBytes = 14;
  static void Construct(CArchiveEntry* entry) { new (entry) CArchiveEntry; }
  static void Destroy(CArchiveEntry* entry) { entry->~CArchiveEntry(); }
  static void Load(CStream& stream, CArchiveEntry& entry) { entry.Load(stream); }
  static void Save(CStream& stream, const CArchiveEntry& entry) { entry.Save(stream); }
};

struct CArchiveDirectory {
  u64 stamp = 0;
  CGrowArray<CArchiveEntry, CArchiveEntryTraits> entries;
};

// The smallest directory: stamp, count and the closing length word.
inline constexpr u32 kMinDirectoryLength = 8 + 2 + 4;

// Checks the closing length word of an archive of fileSize bytes whose header ends at
// dataStart; true with the file offset where the directory begins.
bool LocateArchiveDirectory(u32 fileSize, u32 dataStart, u32 directoryLength, u32* start);

// Reads stamp, count and entries from a stream that covers the directory up to and
// including its closing length word (plainly or through inflate). Every entry that is not a
// link must lie within the first dataEnd bytes of the file. False, with the directory
// emptied, when anything is missing, cut short or out of range.
bool ReadArchiveDirectory(CStream& stream, u32 dataEnd, CArchiveDirectory& directory);

// Both steps over an archive on disk (a game path); compressed is the archive header's
// flag 0x01, dataStart its header length.
bool ReadArchiveFileDirectory(const char* path, bool compressed, u32 dataStart,
                              CArchiveDirectory& directory);
