// The saved-unit buffers' records, their stream form and the sort.
#include "players/saved_unit_buffers.h"

#include <utility>
#include <vector>

#include "core/stream.h"

namespace {

constexpr u32 kCrewEntryBytes = 20;
constexpr u32 kCargoItemBytes = 4 + 8 + 4;
constexpr u32 kKeepGrowBy = 0xFFFFFFFFu;

void CrewFields(CFieldTransfer& io, SavedCrewEntry& entry) {
  io.Record(entry.recordId);
  io.Value(entry.hitPoints);
  io.Value(entry.experience);
  io.Value(entry.experienceLevel);
  io.Value(entry.ammo);
}

// A nested list's header; false, with the stream failed and the container named, when it
// announces more entries than the bytes left can hold.
bool ReadNestedHeader(CTransfer& t, const char* name, u32 minBytes, u32& count, u32& growBy) {
  if (!t.IsGood()) return false;
  return ReadContainerHeader(t.Stream(), name, minBytes, count, growBy);
}

template <class Element, class Each>
void NestedList(CFieldTransfer& io, const char* name, u32 minBytes, std::vector<Element>& list,
                u32& listGrowBy, Each each) {
  CTransfer& t = io.Transfer();
  if (!t.IsReading()) {
    u32 count = u32(list.size());
    t.U32(count).U32(listGrowBy);
    for (Element& element : list) each(element);
    return;
  }
  u32 count = 0, growBy = 0;
  list.clear();
  if (!ReadNestedHeader(t, name, minBytes, count, growBy)) return;
  if (growBy != kKeepGrowBy) listGrowBy = growBy;
  if (i32(count) <= 0) return;
  list.reserve(count);
  for (u32 i = 0; i < count; ++i) {
    each(list.emplace_back());
    if (!t.IsGood()) {
      list.pop_back();
      FailContainerLoad(t.Stream(), name, i, count);
      return;
    }
  }
}

// What the sort compares of a unit, worked out once: the condition as hit points per
// hundred of the maximum (in 64 bits), and whether the maximum is usable at all.
struct CSortKey {
  bool conditionKnown = false;
  i64 condition = 0;
  u32 hitPoints = 0;
  u32 level = 0;
};

CSortKey SortKeyOf(const SavedUnitRecord& unit) {
  const bool known = i32(unit.maxHitPoints) > 0;
  return {known, known ? i64(unit.hitPoints) * 100 / i64(unit.maxHitPoints) : 0, unit.hitPoints,
          unit.experienceLevel};
}

// Whether c comes strictly before r in ascending order: a unit without a usable maximum has
// the lowest condition of all; equal keys fall through to the next.
bool Precedes(const CSortKey& c, const CSortKey& r, u32 flags) {
  if (flags & 2) {
    if (c.conditionKnown != r.conditionKnown) return !c.conditionKnown;
    if (c.condition != r.condition) return c.condition < r.condition;
  }
  if ((flags & 1) && c.hitPoints != r.hitPoints) return c.hitPoints < r.hitPoints;
  return (flags & 4) && c.level < r.level;
}

// Whether c replaces the reference r as the next record; among equals the first found stays,
// in either direction.
bool SortsBefore(const CSortKey& c, const CSortKey& r, u32 flags) {
  return (flags & 8) ? Precedes(r, c, flags) : Precedes(c, r, flags);
}

}  // namespace

void CSavedUnitEntry::Fields(CFieldTransfer& io) {
  io.Record(unit.recordId);
  io.Value(unit.hitPoints);
  io.Value(unit.maxHitPoints);
  io.Value(unit.experienceLevel);
  io.Value(unit.mineCount);
  for (u32& ammo : unit.ammo) io.Value(ammo);
  for (SavedCrewEntry& entry : unit.crew) CrewFields(io, entry);
  NestedList(io, "saved cargo", kCargoItemBytes, unit.cargo, unit.cargoGrowBy,
             [&io](SavedCargoItem& item) {
               io.Record(item.recordId);
               NestedList(io, "saved cargo members", kCrewEntryBytes, item.members,
                          item.membersGrowBy,
                          [&io](SavedCrewEntry& member) { CrewFields(io, member); });
               io.Value(item.value);
             });
}

CSavedUnitBuffer* CSavedUnitBuffers::Find(i32 bufferId) {
  for (CSavedUnitBuffer& buffer : *this)
    if (buffer.bufferId == bufferId) return &buffer;
  return nullptr;
}

CSavedUnitBuffer& CSavedUnitBuffers::FindOrAdd(i32 bufferId) {
  if (CSavedUnitBuffer* buffer = Find(bufferId)) return *buffer;
  CSavedUnitBuffer& added = AddNew();
  added.bufferId = bufferId;
  return added;
}

void CSavedUnitBuffers::Remove(i32 bufferId) {
  for (i32 i = 0; i < GetSize(); ++i)
    if ((*this)[i].bufferId == bufferId) return RemoveAt(i);
}

i32 CSavedUnitBuffers::CountOf(i32 bufferId) {
  const CSavedUnitBuffer* buffer = Find(bufferId);
  return buffer ? buffer->units.GetSize() : 0;
}

void SortSavedUnits(CSavedUnitArray& units, u32 flags) {
  const i32 count = units.GetSize();
  if (count < 2) return;
  if (!(flags & 7)) flags |= 1;
  std::vector<CSortKey> keys;
  keys.reserve(size_t(count));
  for (const CSavedUnitEntry& entry : units) keys.push_back(SortKeyOf(entry.unit));
  for (i32 i = 0; i + 1 < count; ++i) {
    i32 best = i;
    for (i32 c = i + 1; c < count; ++c)
      if (SortsBefore(keys[size_t(c)], keys[size_t(best)], flags)) best = c;
    if (best == i) continue;
    std::swap(units[i].unit, units[best].unit);
    std::swap(keys[size_t(i)], keys[size_t(best)]);
  }
}
