// Stream form of the building-type count map.
#include "players/player_containers_counts.h"

#include "core/grow_array.h"
#include "core/stream.h"
#include "players/player_containers.h"

namespace {

struct CCountEntry {
  u32 key = 0;
  CBuildingTypeCount value{};
};

constexpr const char* kCountsName = "building type counts";

}  // namespace

void CBuildingTypeCountMap::SaveCounts(CStream& stream) {
  stream.WriteU32(u32(GetCount()));
  for (Node* node = First(); node; node = Next(node)) {
    SaveRecordReference(stream, i32(node->key));
    SaveRecordReference(stream, node->value.recordId);
    stream.WriteI32(node->value.count);
  }
}

void CBuildingTypeCountMap::LoadCounts(CStream& stream) {
  RemoveAll();
  u32 declared = 0;
  stream.ReadU32(declared);
  if (!stream.IsGood()) {
    FailContainerLoad(stream, kCountsName, 0, 0);
    return;
  }
  if (declared > kMaxArrayLoadCount || declared > stream.BytesLeftBound() / kMinStreamBytes) {
    FailContainerLoad(stream, kCountsName, 0, declared);
    return;
  }
  CGrowArray<CCountEntry, CUnsavedRecordTraits<CCountEntry>> entries;
  for (u32 i = 0; i < declared; ++i) {
    CCountEntry entry;
    LoadRecordReference(stream, entry.key);
    LoadRecordReference(stream, entry.value.recordId);
    stream.ReadI32(entry.value.count);
    if (!stream.IsGood()) {
      FailContainerLoad(stream, kCountsName, i, declared);
      return;
    }
    entries.Add(entry);
  }
  // Inserting at the chain heads from the last entry back restores each chain's order; a
  // key met again going back is an earlier duplicate, which the later entry overrides.
  for (i32 i = entries.GetSize() - 1; i >= 0; --i)
    if (!Find(entries[i].key)) SetAt(entries[i].key, entries[i].value);
}
