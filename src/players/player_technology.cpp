// The technology state of a player slot: research, record lines and production lists.
#include "players/player_technology.h"

#include <algorithm>
#include <utility>

#include "core/archive_stream.h"
#include "core/stream.h"
#include "core/transfer.h"
#include "gamedata/class_ids.h"
#include "gamedata/parameter_database.h"
#include "gamedata/parameter_streams.h"
#include "players/global_player.h"
#include "players/player_containers.h"

namespace {

// A record id holds its group's number in the high half and the record's place in that group in
// the low half: 0x00050002 is record 2 of group 5. A line is the one entry a group has in a line
// list, naming the record it has reached.
constexpr u32 kGroupMask = 0xFFFF0000u;
// These values are compared with the kind of a record group and choose its line list. Groups of
// another kind have no lines and are skipped.
constexpr u32 kKindUnits = 1;
constexpr u32 kKindWeapons = 2;
constexpr u32 kKindAmmunition = 3;
constexpr u32 kKindBuildings = 4;
constexpr u32 kKindSix = 6;

// Unit records: the weapon record ids of the four slots and the nine crew seats, whose high
// half is the seat kind.
constexpr i32 kWeaponSlotValues[4] = {45, 47, 49, 51};
constexpr i32 kFirstSeatValue = 53;
constexpr i32 kSeatCount = 9;

constexpr bool SameGroup(u32 a, u32 b) { return (a & kGroupMask) == (b & kGroupMask); }

// Searched from the front because production lists keep the order the caller gave them, not the
// order of ids.
i32 FindOfGroup(const CIntArray& list, i32 recordId) {
  for (i32 i = 0; i < list.GetSize(); ++i)
    if (SameGroup(list[i], u32(recordId))) return i;
  return -1;
}

// The entry of a group in a line list, -1 for none.
i32 LineOf(const CSortedIntArray& lines, u32 recordId) {
  // The search starts from the group's lowest possible id, so it finds the line whatever record it
  // has reached. In a list of 0x00020000 and 0x00050003, id 0x00050001 lands on the second entry
  // and matches. Id 0x00030001 lands there too, but the group differs and the result is -1.
  const i32 at = lines.LowerBound(recordId & kGroupMask);
  return at < lines.GetSize() && SameGroup(lines[at], recordId) ? at : -1;
}

bool RecordField(const CRecordEntry& record, i32 index, u32& value) {
  if (index >= record.GetFieldCount()) return false;
  value = record.GetValue(index);
  return true;
}

// A unit that a weapon of its own or a gunner's seat arms.
bool IsArmedUnitRecord(i32 recordId) {
  const CRecordEntry* unit = GetRecordEntry(recordId);
  if (!unit) return false;
  for (i32 slot : kWeaponSlotValues) {
    u32 weapon = 0;
    // A slot the record is too short for, or one holding -1, counts as empty. The others must name
    // a record whose first value is the weapon class.
    if (!RecordField(*unit, slot, weapon) || i32(weapon) == -1) continue;
    const CRecordEntry* weaponRecord = GetRecordEntry(i32(weapon));
    if (weaponRecord && weaponRecord->GetValue(0) == kClassWeapon) return true;
  }
  for (i32 seat = 0; seat < kSeatCount; ++seat) {
    u32 entry = 0;
    if (!RecordField(*unit, kFirstSeatValue + seat, entry)) continue;
    // An entry of 0x00020007 gives seat kind 2, which arms the unit even when all four slots are
    // empty.
    const u32 kind = entry >> 16;
    if (kind == 2 || kind == 3) return true;
  }
  return false;
}

// Returns 1 both when the record was added and when its group was already listed, so callers that
// need to know must compare sizes. Returns 0 when the group has no line yet. A position outside
// the present entries, such as -1, appends.
i32 AddToList(CIntArray& list, const CSortedIntArray& lines, i32 recordId, i32 position) {
  if (FindOfGroup(list, recordId) >= 0) return 1;
  if (LineOf(lines, u32(recordId)) < 0) return 0;
  if (position >= 0 && position < list.GetSize())
    list.InsertAt(position, u32(recordId));
  else
    list.Add(u32(recordId));
  return 1;
}

// Writes the elements straight in without sorting. A sorted list stays sorted because its source
// is one too.
void CopyValues(CGrowArray<u32>& to, const CGrowArray<u32>& from) {
  to.SetSize(from.GetSize());
  for (i32 i = 0; i < from.GetSize(); ++i) to[i] = from[i];
}

// The name lists of the stream hold i32 ids; the lists here hold them as u32.
void SaveNames(CStream& stream, const CGrowArray<u32>& values, bool research) {
  CGrowArray<i32> ids;
  ids.SetSize(values.GetSize());
  for (i32 i = 0; i < values.GetSize(); ++i) ids[i] = i32(values[i]);
  if (research)
    WriteResearchIndexArray(stream, ids);
  else
    WriteRecordIdArray(stream, ids);
}

void LoadNames(CStream& stream, CGrowArray<u32>& values, bool research) {
  CGrowArray<i32> ids;
  if (research)
    ReadResearchIndexArray(stream, ids);
  else
    ReadRecordIdArray(stream, ids);
  // Emptied before the stream is checked, so a failed read leaves an empty list rather than the
  // old contents.
  values.SetSize(0, -1, true);
  if (!stream.IsGood()) return;
  values.SetSize(ids.GetSize());
  for (i32 i = 0; i < ids.GetSize(); ++i) values[i] = u32(ids[i]);
}

void SortStably(CSortedIntArray& list) {
  std::stable_sort(list.begin(), list.end(), list.GetComparator());
}

constexpr const char* kTechnologyName = "technology lists";

void TransferNames(CTransfer& t, CGrowArray<u32>& values, bool research) {
  if (t.IsReading())
    LoadNames(t.Stream(), values, research);
  else
    SaveNames(t.Stream(), values, research);
}

// A load that stops early says at which list; false then.
bool TransferTechnology(CTransfer& t, CPlayerTechnology& tech) {
  // The order of owner, race, nine lists and flags is the saved layout. The first two lists hold
  // research indexes and the other seven record ids, which go through different stream functions,
  // so moving a list across that border changes how it is read.
  t.Ref(tech.owner, kClassGlobalPlayer).U32(tech.race);
  CGrowArray<u32>* lists[] = {&tech.inventedResearch, &tech.availableResearch,
                              &tech.buildingLines,    &tech.unitLines,
                              &tech.weaponLines,      &tech.kindSixLines,
                              &tech.ammunitionLines,  &tech.productionBuildings,
                              &tech.productionUnits};
  const u32 count = u32(sizeof lists / sizeof lists[0]) + 1;
  for (u32 n = 0; n < count; ++n) {
    if (t.IsReading() && !t.IsGood()) {
      FailContainerLoad(t.Stream(), kTechnologyName, n, count);
      return false;
    }
    if (n + 1 < count)
      TransferNames(t, *lists[n], n < 2);
    else
      t.Nested(tech.productionUnitFlags);
  }
  // The check in the loop runs before each item, so a failure in the last one, the flags, would
  // pass unnoticed without this.
  if (t.IsReading() && !t.IsGood()) {
    FailContainerLoad(t.Stream(), kTechnologyName, count - 1, count);
    return false;
  }
  return true;
}

}  // namespace

// as_const selects the const overload, which keeps this from calling itself. Casting const away is
// valid because the object is not const here.
CSortedIntArray* CPlayerTechnology::LineListOfKind(u32 groupKind) {
  return const_cast<CSortedIntArray*>(std::as_const(*this).LineListOfKind(groupKind));
}

const CSortedIntArray* CPlayerTechnology::LineListOfKind(u32 groupKind) const {
  switch (groupKind) {
    case kKindUnits:
      return &unitLines;
    case kKindWeapons:
      return &weaponLines;
    case kKindAmmunition:
      return &ammunitionLines;
    case kKindBuildings:
      return &buildingLines;
    case kKindSix:
      return &kindSixLines;
    default:
      return nullptr;
  }
}

// Race 0 is shared by all races for ammunition alone. Research is looser: there race 0 is open to
// every race.
bool CPlayerTechnology::RaceHasGroup(u32 groupRace, u32 groupKind) const {
  return i32(groupRace) == race || (groupRace == 0 && groupKind == kKindAmmunition);
}

bool CPlayerTechnology::RaceHasResearch(u32 researchRace) const {
  return researchRace == 0 || i32(researchRace) == race;
}

// A record without research requirements passes.
bool CPlayerTechnology::AllInvented(const CRecordEntry& record) const {
  for (i32 i = 0; i < record.GetResearchCount(); ++i)
    if (!inventedResearch.Contains(u32(record.GetResearchIndex(i)))) return false;
  return true;
}

// Starts the slot afresh. Research without prerequisites becomes available, and each group of the
// race whose first record needs no research gets a line at that record; group 5 enters as
// 0x00050000. The race must be set before the loops, as both filter by it.
void CPlayerTechnology::Init(CGlobalPlayer* newOwner, i32 newRace) {
  owner = newOwner;
  race = newRace;
  for (CSortedIntArray* list : {&inventedResearch, &availableResearch, &buildingLines, &unitLines,
                                &weaponLines, &kindSixLines, &ammunitionLines})
    list->RemoveAll();
  productionBuildings.RemoveAll();
  productionUnits.RemoveAll();
  productionUnitFlags.RemoveAll();

  const CResearchTable& research = GetResearchTable();
  for (i32 i = 0; i < research.GetSize(); ++i)
    if (RaceHasResearch(research[i].race) && research[i].prerequisiteCount == 0)
      availableResearch.InsertUnique(u32(i));

  const CRecordGroupTable& groups = GetRecordGroups();
  for (i32 g = 0; g < groups.GetSize(); ++g) {
    const CRecordGroup& group = groups[g];
    CSortedIntArray* lines = LineListOfKind(group.kind);
    if (!lines || !RaceHasGroup(group.race, group.kind) || group.records.IsEmpty()) continue;
    if (group.records[0].GetResearchCount() == 0) lines->InsertUnique(u32(g) << 16);
  }
}

// Moves r to the invented research, then opens what it completes: further research first, record
// lines after. The research need not have been available. An index out of range or already
// invented changes nothing.
void CPlayerTechnology::AddResearch(i32 r) {
  const CResearchTable& research = GetResearchTable();
  if (r < 0 || r >= research.GetSize() || IsResearchInvented(r)) return;
  availableResearch.RemoveKey(u32(r));
  inventedResearch.Insert(u32(r));

  // Just the items that name r as a prerequisite can have become available now. If an item needs 3
  // and 7 and 3 is invented, adding 7 makes it available; adding an unrelated research leaves it
  // as it was.
  for (i32 j = 0; j < research.GetSize(); ++j) {
    const CResearchItem& item = research[j];
    if (j == r || !RaceHasResearch(item.race) || IsResearchInvented(j)) continue;
    bool needsR = false;
    bool allInvented = true;
    for (i32 p = 0; p < item.prerequisiteCount; ++p) {
      const i32 prerequisite = item.GetPrerequisiteIndex(p);
      needsR = needsR || prerequisite == r;
      allInvented = allInvented && IsResearchInvented(prerequisite);
    }
    if (needsR && allInvented) availableResearch.InsertUnique(u32(j));
  }

  const CRecordGroupTable& groups = GetRecordGroups();
  for (i32 g = 0; g < groups.GetSize(); ++g) {
    const CRecordGroup& group = groups[g];
    CSortedIntArray* lines = LineListOfKind(group.kind);
    if (!lines || !RaceHasGroup(group.race, group.kind)) continue;
    const u32 key = u32(g) << 16;
    // A line climbs one record at a time, in rising order. With the line at 0x00050001, completing
    // record 2 moves it to 0x00050002, and if r completes record 3 as well, the same pass goes on
    // to 0x00050003. When record 2 is still locked, completing record 3 does not move the line.
    for (i32 k = 0; k < group.records.GetSize(); ++k) {
      const CRecordEntry& record = group.records[k];
      bool needsR = false;
      for (i32 i = 0; i < record.GetResearchCount(); ++i)
        needsR = needsR || record.GetResearchIndex(i) == r;
      if (!needsR || !AllInvented(record)) continue;
      // Looked up anew for each record, because record 0 may have just inserted the line that
      // record 1 is to advance.
      const i32 at = LineOf(*lines, key);
      if (k == 0) {
        if (at < 0) lines->Insert(key);
      } else if (at >= 0 && (*lines)[at] == (key | u32(k - 1))) {
        (*lines)[at] = key | u32(k);
      }
    }
  }
}

bool CPlayerTechnology::IsResearchInvented(i32 research) const {
  return inventedResearch.Contains(u32(research));
}

bool CPlayerTechnology::IsResearchAvailable(i32 research) const {
  return availableResearch.Contains(u32(research));
}

// Takes over research and lines from a player of the same race; another race, null or the object
// itself is ignored. Owner, production lists and unit flags stay as they are.
void CPlayerTechnology::CopyFrom(const CPlayerTechnology* other) {
  if (!other || other->race != race || other == this) return;
  CopyValues(inventedResearch, other->inventedResearch);
  CopyValues(availableResearch, other->availableResearch);
  CopyValues(buildingLines, other->buildingLines);
  CopyValues(unitLines, other->unitLines);
  CopyValues(weaponLines, other->weaponLines);
  CopyValues(kindSixLines, other->kindSixLines);
  CopyValues(ammunitionLines, other->ammunitionLines);
}

// Answers with the record the group has reached, not the one asked about: for 0x00050000 with the
// line at 0x00050002 the result is 0x00050002. It is -1 when the kind has no list or the group no
// line.
i32 CPlayerTechnology::GetLine(u32 groupKind, i32 recordId) const {
  const CSortedIntArray* lines = LineListOfKind(groupKind);
  if (!lines) return -1;
  const i32 at = LineOf(*lines, u32(recordId));
  return at < 0 ? -1 : i32((*lines)[at]);
}

i32 CPlayerTechnology::GetUpdatedRecord(i32 recordId) const {
  return GetLine(kKindAmmunition, recordId);
}

// The caller need not know the record's kind: weapon lines are tried first, then the lines of kind
// six. -1 means that neither has the group.
i32 CPlayerTechnology::GetUpdatedObjectRecord(i32 recordId) const {
  const i32 weapon = GetLine(kKindWeapons, recordId);
  return weapon != -1 ? weapon : GetLine(kKindSix, recordId);
}

// Keeps productionUnitFlags in step with productionUnits: the flag at an index tells whether the
// unit at that index is armed.
i32 CPlayerTechnology::AddProductionUnit(i32 recordId, i32 position) {
  const i32 before = productionUnits.GetSize();
  if (!AddToList(productionUnits, unitLines, recordId, position)) return 0;
  // An unchanged size means the group was listed already, so a flag added now would shift all
  // later ones.
  if (productionUnits.GetSize() == before) return 1;
  const u32 flag = IsArmedUnitRecord(recordId) ? 1 : 0;
  // Compared with the size before the insertion, to take the same branch as AddToList. With three
  // units, position 3 appends in both lists.
  if (position >= 0 && position < before)
    productionUnitFlags.InsertAt(position, flag);
  else
    productionUnitFlags.Add(flag);
  return 1;
}

// Matches by group, so another record of the same line removes the entry too.
i32 CPlayerTechnology::RemoveProductionUnit(i32 recordId) {
  const i32 at = FindOfGroup(productionUnits, recordId);
  if (at < 0) return 0;
  productionUnits.RemoveAt(at);
  productionUnitFlags.RemoveAt(at);
  return 1;
}

void CPlayerTechnology::RemoveAllProductionUnits() {
  productionUnits.RemoveAll();
  productionUnitFlags.RemoveAll();
}

// Buildings carry no flags, so the shared list function is enough.
i32 CPlayerTechnology::AddProductionBuilding(i32 recordId, i32 position) {
  return AddToList(productionBuildings, buildingLines, recordId, position);
}

i32 CPlayerTechnology::RemoveProductionBuilding(i32 recordId) {
  const i32 at = FindOfGroup(productionBuildings, recordId);
  if (at < 0) return 0;
  productionBuildings.RemoveAt(at);
  return 1;
}

void CPlayerTechnology::RemoveAllProductionBuildings() { productionBuildings.RemoveAll(); }

bool CPlayerTechnology::Save(CStream& stream) {
  WriteForm(stream, *this, TransferTechnology);
  return true;
}

// Returns true on every path, so the result does not tell the caller that loading failed.
bool CPlayerTechnology::Load(CStream& stream) {
  if (!AsArchiveStream(stream)) {
    FailContainerLoad(stream, kTechnologyName, 0, 1);
    return true;
  }
  if (!ReadForm(stream, *this, TransferTechnology)) return true;
  // LowerBound needs ascending order, and the loaded ids are stored in the order the stream gave
  // them. The production lists are left out because their order is the player's own.
  for (CSortedIntArray* list : {&inventedResearch, &availableResearch, &buildingLines, &unitLines,
                                &weaponLines, &kindSixLines, &ammunitionLines})
    SortStably(*list);
  // Flags are read by the index of their unit: a list of another length must not be used.
  if (productionUnitFlags.GetSize() != productionUnits.GetSize()) {
    productionUnitFlags.SetSize(productionUnits.GetSize());
    FailContainerLoad(stream, "production unit flags", u32(productionUnitFlags.GetSize()),
                      u32(productionUnits.GetSize()));
  }
  return true;
}
