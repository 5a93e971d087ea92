// The setup screen's map list and its level-information cache.
#include "frontend_screens/setup_maps.h"

#include <cstring>
#include <utility>

#include "core/file_system.h"
#include "core/resource_strings.h"
#include "core/strings.h"
#include "core/translation.h"

namespace {

constexpr u32 kMissionPattern = 0x1302;  // "Levels", "%s.mis"

// The three sources in the order they are searched, with the marker each one's rows carry.
struct MapSource {
  const char* folder;
  const char16_t* marker;
};
constexpr MapSource kMapSources[] = {
    {"", u""},
    {"Editor\\", u"<0xFF00FF00>*<*> "},
    {"Download\\", u"<0xFF0000FF>*<*> "},
};

template <class C>
i32 CompareFolded(const C* a, const C* b) {
  for (;; ++a, ++b) {
    char16_t x = char16_t(*a), y = char16_t(*b);
    if (x >= 'A' && x <= 'Z') x = char16_t(x + 32);
    if (y >= 'A' && y <= 'Z') y = char16_t(y + 32);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

CWideString FileStem(const char* path) {
  const char* slash = std::strrchr(path, '\\');
  const char* start = slash != nullptr ? slash + 1 : path;
  const char* dot = std::strchr(start, '.');
  const CNarrowString stem(start, i32(dot != nullptr ? dot - start : i32(std::strlen(start))));
  return stem.ToWide();
}

CFileId IdOfFile(const char* name) {
  CFileId id;
  CFileEntry entry;
  if (FileSystem().Lookup(name, &entry) != nullptr && entry.hasGuid) entry.guid.ToBytes(id.bytes);
  return id;
}

// Adds the qualifying missions of one source; false when its pattern matches nothing.
bool ListSource(const MapSource& source, LevelInfoReader reader, CWideStringArray& entries,
                CFileIdArray& ids) {
  // The source's folder stands before the whole mission pattern: the editor saves as
  // "Editor\Levels\<name>.mis", a received map lies at "Download\Levels\<name>.mis".
  CNarrowString missions;
  MakeResourcePath(missions, kMissionPattern, nullptr, "*");
  const CNarrowString pattern = JoinTextNarrow(source.folder, missions);
  CFileSystem& files = FileSystem();
  CNarrowString name;
  const i32 search = files.FindFirst(pattern.Text(), &name);
  if (search < 0) return false;
  for (i32 more = 0; more == 0; more = files.FindNext(search, &name)) {
    if (std::strchr(name.Text(), '!') != nullptr) continue;
    const CFileId id = IdOfFile(name.Text());
    CLevelListEntry info;
    if (reader(id.bytes, info, 0) == 0 || CountSetupStarts(info.record) < 2) continue;
    const CWideString shown = info.record.name.IsEmpty() ? FileStem(name.Text())
                                                         : Translate(info.record.name.Text());
    CWideString text(source.marker);
    text += shown;
    entries.Add(text);
    ids.Add(id);
  }
  files.FindClose(search);
  return true;
}

}  // namespace

i32 CompareFoldedWide(const char16_t* a, const char16_t* b) { return CompareFolded(a, b); }
i32 CompareFoldedNarrow(const char* a, const char* b) { return CompareFolded(a, b); }

i32 CountSetupStarts(const CLevelInfo& info) {
  i32 count = 0;
  for (i32 i = 0; i < kSetupRows; ++i) count += (info.players[i].flags & kEntryStartSet) ? 1 : 0;
  return count;
}

i32 SetupStartEntry(const CLevelInfo& info, i32 k) {
  for (i32 i = 0; i < kSetupRows; ++i) {
    if (!(info.players[i].flags & kEntryStartSet)) continue;
    if (k-- == 0) return i;
  }
  return -1;
}

CLevelInfoCache::CLevelInfoCache(LevelInfoReader reader) : reader_(reader) {
  map_.SetBucketCount(kBuiltBuckets);
}

void CLevelInfoCache::Reset() {
  map_.RemoveAll();
  map_.SetBucketCount(kOpenedBuckets);
}

bool CLevelInfoCache::Load(const CFileId& id, CLevelListEntry& out) {
  if (Peek(id, out)) return true;
  if (reader_(id.bytes, out, 0) == 0) return false;
  map_.SetAt(CInt4::FromBytes(id.bytes), out);
  return true;
}

bool CLevelInfoCache::Peek(const CFileId& id, CLevelListEntry& out) const {
  return map_.Lookup(CInt4::FromBytes(id.bytes), out);
}

bool BuildSetupMapList(LevelInfoReader reader, CWideStringArray& entries, CFileIdArray& ids) {
  entries.SetSize(0);
  ids.SetSize(0);
  for (const MapSource& source : kMapSources) {
    // Without a mission of the game's own the screen has nothing to offer.
    if (!ListSource(source, reader, entries, ids) && &source == &kMapSources[0]) return false;
  }
  // A selection sort that swaps only when strictly lower, so equal texts keep their order.
  const i32 count = entries.GetSize();
  for (i32 i = 0; i + 1 < count; ++i) {
    i32 lowest = i + 1;
    for (i32 j = i + 2; j < count; ++j)
      if (CompareFoldedWide(entries[j].Text(), entries[lowest].Text()) < 0) lowest = j;
    if (CompareFoldedWide(entries[lowest].Text(), entries[i].Text()) >= 0) continue;
    std::swap(entries[i], entries[lowest]);
    std::swap(ids[i], ids[lowest]);
  }
  return true;
}
