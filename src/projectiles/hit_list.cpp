/*
 * Sorts, stores and prunes a list of hit entries. The sort puts larger distances first, and a load
 * adds the entries in their saved order without sorting again. Both stream functions insist on an
 * archive stream, and pruning finds an object's world through its player.
 */
#include "projectiles/hit_list.h"

#include <utility>

#include "core/archive_stream.h"
#include "core/stream.h"
#include "core/transfer.h"
#include "gamedata/worlds.h"

namespace {

// Object token, distance, part, position and direction.
constexpr u64 kEntryStreamBytes = 4 + 4 + 4 + 6 + 3;

void SortRange(CHitEntry* entries, i32 low, i32 high) {
  while (low < high) {
    const i32 pivot = entries[low + (high - low) / 2].distance;
    i32 i = low;
    i32 j = high;
    while (i <= j) {
      while (entries[i].distance > pivot) ++i;
      while (entries[j].distance < pivot) --j;
      // Equal distances are swapped too. Distances 3, 9, 5 become 9, 3, 5 in the first pass around
      // pivot 9, then 9, 5, 3.
      if (i <= j) {
        std::swap(entries[i], entries[j]);
        ++i;
        --j;
      }
    }
    // The smaller side recursively, so that the depth stays logarithmic.
    if (j - low < high - i) {
      SortRange(entries, low, j);
      low = i;
    } else {
      SortRange(entries, i, high);
      high = j;
    }
  }
}

void TransferEntry(CTransfer& t, CHitEntry& entry) {
  t.Ref(entry.object, kClassMapObject).U32(entry.distance).U32(entry.part);
  t.Position(entry.position).Angles(entry.direction);
}

}  // namespace

void CHitList::SortByDistance() {
  if (size > 1) SortRange(data, 0, size - 1);
}

bool CHitList::Save(CStream& stream) {
  if (!AsArchiveStream(stream)) {
    stream.SetState(kStreamFailed);
    return false;
  }
  stream.WriteU32(u32(size)).WriteU32(u32(growBy));
  for (CHitEntry& entry : *this) WriteForm(stream, entry, TransferEntry);
  return stream.IsGood();
}

bool CHitList::Load(CStream& stream) {
  CArchiveStream* archive = AsArchiveStream(stream);
  u32 count = 0;
  u32 savedGrowBy = 0;
  stream.ReadU32(count).ReadU32(savedGrowBy);
  // The count is checked against the bytes left before any entry is made; at 21 bytes each, 10
  // entries need 210. The product is 64-bit because a large count would overflow 32 bits.
  if (!archive || !stream.IsGood() || u64(count) * kEntryStreamBytes > stream.BytesLeftBound()) {
    stream.SetState(kStreamFailed);
    return false;
  }
  // All ones leaves the list's own grow-by in place.
  if (savedGrowBy != 0xFFFFFFFFu) growBy = i32(savedGrowBy);
  RemoveAll();
  for (u32 i = 0; i < count && stream.IsGood(); ++i) {
    CHitEntry entry;
    ReadForm(stream, entry, TransferEntry);
    Add(std::move(entry));
  }
  return stream.IsGood();
}

const CLevel* WorldOfPlayer(CGeneric& object) {
  CObjectOwner* player = object.GetPlayer();
  if (!player) return nullptr;
  const i32 index = player->GetWorldIndex();
  return index >= 0 && index < kWorldCount ? worlds[index] : nullptr;
}

void CHitList::ReleaseObjectsOfWorld(const CLevel* world) {
  // The index stays put after a removal, since another entry may then stand there.
  for (i32 i = 0; i < size;) {
    CMapObject* object = data[i].object.Get();
    // Objects without a player stay, even if world is null, which WorldOfPlayer would also return
    // for them.
    if (object && object->GetPlayer() && WorldOfPlayer(*object) == world)
      RemoveAt(i);
    else
      ++i;
  }
}
