// The setup screen's maps: the list of missions that hold a game of two or more (the game's,
// the editor's and the downloaded ones, sorted by their shown text), and the cache of their
// level information, so a map selected again is not read from its file again while the screen
// is open.
#pragma once

#include "core/hash_map.h"
#include "core/string_arrays.h"
#include "gamedata/game_setup.h"
#include "gamedata/mission_file.h"
#include "platform/types.h"

// What reads a mission's level information; ReadLevelInfo outside tests.
using LevelInfoReader = i32 (*)(const u8 missionId[16], CLevelListEntry& entry, u32 request);

// The rows of the setup screen stand for the present start entries among the first eight.
inline constexpr i32 kSetupRows = 8;
i32 CountSetupStarts(const CLevelInfo& info);
// The index of the k-th present entry among the first eight, -1 past the last.
i32 SetupStartEntry(const CLevelInfo& info, i32 k);

class CLevelInfoCache {
 public:
  static constexpr u32 kBuiltBuckets = 17;
  static constexpr u32 kOpenedBuckets = 113;

  explicit CLevelInfoCache(LevelInfoReader reader = ReadLevelInfo);
  // Each opening of the screen starts from an empty cache.
  void Reset();
  // The level information of the mission, from the cache or its file (then cached); false
  // when the file cannot be read, which caches nothing.
  bool Load(const CFileId& id, CLevelListEntry& out);
  // The same without filling the cache on a miss.
  bool Peek(const CFileId& id, CLevelListEntry& out) const;
  i32 GetCount() const { return map_.GetCount(); }
  u32 GetBucketCount() const { return map_.GetBucketCount(); }
  LevelInfoReader Reader() const { return reader_; }
  void SetReader(LevelInfoReader reader) { reader_ = reader; }

 private:
  CHashMap<CGuidKeyTraits, CLevelListEntry> map_;
  LevelInfoReader reader_ = ReadLevelInfo;
};

// The shown texts and mission ids of every qualifying mission, sorted by text (ASCII letters
// folded, markers included); false when "Levels" holds no mission at all. A mission qualifies
// when its name holds no "!", its level information reads and two of its first eight entries
// are start positions.
bool BuildSetupMapList(LevelInfoReader reader, CWideStringArray& entries, CFileIdArray& ids);

// ASCII letters folded to lower case, everything else by value.
i32 CompareFoldedWide(const char16_t* a, const char16_t* b);
i32 CompareFoldedNarrow(const char* a, const char* b);
