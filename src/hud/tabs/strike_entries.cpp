// The strike page's entries: their order by record id and their stream form.
#include "hud/tabs/strike_entries.h"

#include "buildings/building.h"
#include "core/archive_stream.h"
#include "gamedata/class_ids.h"
#include "objects/generic.h"

CBuilding* CStrikeBuildingEntry::Building() const {
  return building ? AsBuilding(static_cast<CGeneric*>(building.Get())) : nullptr;
}

// Only the building reference is read; the other fields stay as they were. A stream that is no
// archive is marked failed and the entry is left alone.
void CStrikeBuildingTraits::Load(CStream& stream, CStrikeBuildingEntry& entry) {
  CArchiveStream* archive = AsArchiveStream(stream);
  if (!archive) {
    stream.SetState(kStreamFailed);
    return;
  }
  entry.building.Attach(ReadCountedObjectAs<CBuilding>(*archive, kClassBuilding));
}

void CStrikeBuildingTraits::Save(CStream& stream, const CStrikeBuildingEntry& entry) {
  CArchiveStream* archive = AsArchiveStream(stream);
  if (!archive) {
    stream.SetState(kStreamFailed);
    return;
  }
  archive->WriteObjectPtr(entry.building.Get());
}

// Halves the range [low, high) until it is empty. For 20 in 10, 20, 30, middle 1 lowers high to 1,
// middle 0 raises low to 1, and the answer is 1.
i32 CStrikeBuildingArray::LowerBound(u32 recordId) const {
  i32 low = 0, high = GetSize();
  while (low < high) {
    const i32 middle = (low + high) / 2;
    if ((*this)[middle].recordId < recordId) low = middle + 1;
    else high = middle;
  }
  return low;
}

i32 CStrikeBuildingArray::Find(u32 recordId) const {
  const i32 at = LowerBound(recordId);
  return at < GetSize() && (*this)[at].recordId == recordId ? at : -1;
}

// An equal id does not stop the insertion: the new entry lands before the old one, so callers
// wanting one entry per record call Find first.
i32 CStrikeBuildingArray::InsertSorted(const CStrikeBuildingEntry& entry) {
  const i32 at = LowerBound(entry.recordId);
  InsertAt(at, entry);
  return at;
}
