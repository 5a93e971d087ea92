/*
 * Keeps level information by map id in one process-wide map, and answers from it while both the
 * reader and the file's stamp are the same as at the last read. The lock is held for the lookup
 * and again for the store, but not while the reader runs. Two threads may therefore read the same
 * map at once, and the later store wins.
 */
#include "net_setup/room_level_cache.h"

#include <map>
#include <mutex>
#include <tuple>

#include "core/file_system.h"
#include "net_setup/room_choice_lists.h"

namespace {

struct CKeptLevel {
  RoomLevelReader reader = nullptr;
  u64 stamp = 0;
  CLevelListEntry entry;
};

using LevelKey = std::tuple<u32, u32, u32, u32>;

struct CLevelCache {
  std::mutex lock;
  std::map<LevelKey, CKeptLevel> levels;
};

CLevelCache& Cache() {
  static CLevelCache cache;
  return cache;
}

// The stamp of the file the id names now; 0 for none.
u64 StampOf(const u8 (&id)[16]) {
  const CNarrowString name = FileSystem().GetNameByGuid(id);
  return name.IsEmpty() ? 0 : FileSystem().GetFileStamp(name.Text());
}

}  // namespace

bool ReadCachedRoomLevel(const CInt4& mapId, RoomLevelReader reader, CLevelListEntry& out) {
  u8 id[16];
  mapId.ToBytes(id);
  // Taken before the read: if the file changes meanwhile, the result is kept under the old stamp
  // and the next call reads afresh.
  const u64 stamp = StampOf(id);
  const LevelKey key{mapId.values[0], mapId.values[1], mapId.values[2], mapId.values[3]};
  CLevelCache& cache = Cache();
  {
    std::lock_guard hold(cache.lock);
    const auto kept = cache.levels.find(key);
    if (kept != cache.levels.end() && kept->second.reader == reader && kept->second.stamp == stamp) {
      out = kept->second.entry;
      return true;
    }
  }
  CLevelListEntry read;
  // On failure out keeps what it held.
  if (reader(id, read, 0) == 0) return false;
  out = read;
  std::lock_guard hold(cache.lock);
  // As many as a list may hold; past that the oldest reads are no better than any.
  if (cache.levels.size() >= kRoomChoiceListCap) cache.levels.clear();
  cache.levels[key] = CKeptLevel{reader, stamp, read};
  return true;
}

void ForgetRoomLevels() {
  std::lock_guard hold(Cache().lock);
  Cache().levels.clear();
}
