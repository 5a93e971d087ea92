// The statistics tables: building tabs and columns, their saved form and the cell values.
#include "frontend/statistics.h"

#include "core/stream.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"

// Builds the tabs and columns of the statistics tables, copies, saves and loads them, and works
// out the number in a cell. A column names its source by a value id, which GetStatisticsCellValue
// applies to a row's player record. Tabs enter through AddTabText, which brings the preset columns
// of kinds 0 to 5. Tabs and columns are addressed by index, so a tab must exist before its columns
// and a column before it is sorted by. The per-player ids count places in a list of players, so
// the rows must list them in the order used when the columns were built.
CServiceSlot<IStatisticsTables> statisticsTables("statistics tables");

namespace {

CWideString TranslatedKey(const char* key) {
  CWideString text;
  if (key) GetTranslationHook()(text, key);
  return text;
}

void CopyList(CIntArray& to, const CIntArray& from) {
  to.SetSize(from.GetSize());
  for (i32 i = 0; i < from.GetSize(); ++i) to[i] = from[i];
}

// The form's save functions are not const because the arrays' are not; nothing changes.
template <class A>
void SaveArray(CStream& stream, const A& array) {
  const_cast<A&>(array).Save(stream);
}

// Array elements load through the traits in the header, which drop the element's bool result, so a
// failure inside a column is seen only through the stream's state.
bool LoadArray(CStream& stream, CSerializable& array) {
  array.Load(stream);
  return stream.IsGood();
}

struct CPresetColumn {
  const char* key;
  i32 valueId;
  i32 flags;
  bool parentIsFirst;  // the money tab's columns take its money-spent column as reference
};

// The flags 0x07 join bar (0x01), growing bar (0x02) and counting number (0x04).
constexpr CPresetColumn kSummaryColumns[] = {
    {"translateStatisticsHarvestedMoney", 0, 0x07, false},
    {"translateStatisticsBuildings", 1, 0x07, false},
    {"translateStatisticsUnits", 2, 0x07, false},
    {"translateStatisticsTotalScore", 4, 0x07, false},
};
// 0x17 is 0x07 plus the share of the parent column (0x10); 0x97 also hides the column when empty
// (0x80).
constexpr CPresetColumn kMoneyColumns[] = {
    {"translateStatisticsMoneySpent", 6, 0x07, false},
    {"translateStatisticsBuildingsCost", 7, 0x17, true},
    {"translateStatisticsUnitsCost", 8, 0x17, true},
    {"translateStatisticsAmmoCost", 9, 0x97, true},
    {"translateStatisticsMoneyGiven", 10, 0x97, true},
};
constexpr CPresetColumn kUnitStatisticsColumns[] = {
    {"translateStatisticsUnitsBuild", 2, 0x07, false},
    {"translateStatisticsUnitsDestroyed", 55, 0x07, false},
    {"translateStatisticsUnitsLost", 11, 0x07, false},
};
// Level 0 has id 13 and level 2 id 15; GetStatisticsCellValue subtracts the same 13, so the two
// must change together.
constexpr i32 kExperienceFirstValueId = 13;
constexpr i32 kDestroyedTotalFlags = 0x47;
constexpr i32 kPlayerColumnFlags = 0x2c;
constexpr i32 kExperienceColumnFlags = 0x24;

// Indexed by tab kind, so the order must follow the cases in AddTabText.
constexpr const char* kDefaultTabKeys[] = {
    "translateStatisticsTabSummary", "translateStatisticsTabMoney", "translateStatisticsTabUnitsStat",
    "translateStatisticsTabUnits",   "translateStatisticsTabHumans", "translateStatisticsTabBuildings",
};
constexpr i32 kPresetKinds = 6;

template <size_t N>
void AddPresetColumns(CStatistics& tables, i32 tab, const CPresetColumn (&columns)[N]) {
  i32 first = -1;
  for (const CPresetColumn& preset : columns) {
    const i32 index =
        tables.AddNamedColumn(tab, preset.key, preset.valueId, preset.flags, preset.parentIsFirst ? first : -1);
    // Keeps the index of the first column only; on a new money tab that is 0, which the four later
    // columns store as their parent.
    if (first < 0) first = index;
  }
}

// Goes from a place in the list of players to a player number, and from there into the record's
// table. With listedPlayers {0, 2, 5}, listed 1 reads table[2]. A place outside the list or a
// number outside the table gives 0.
i64 PlayerValue(const CStatisticsRows& rows, const u32 (CPlayerRecord::*table)[kStatisticPlayers],
                const CPlayerRecord& record, i32 listed) {
  if (listed < 0 || listed >= rows.listedCount || !rows.listedPlayers) return 0;
  const i32 player = rows.listedPlayers[listed];
  return player >= 0 && player < kStatisticPlayers ? i64((record.*table)[player]) : 0;
}

}  // namespace

void CStatisticsColumn::Assign(const CStatisticsColumn& other) {
  name = other.name;
  player = other.player;
  valueId = other.valueId;
  kind = other.kind;
  flags = other.flags;
  groupSize = other.groupSize;
  parent = other.parent;
  for (i32 i = 0; i < kStatisticsUserDataSlots; ++i) userData[i] = other.userData[i];
  CopyList(finalValues, other.finalValues);
  CopyList(shownValues, other.shownValues);
  CopyList(barPercents, other.barPercents);
}

// The order of the fields is the saved form, and Load must read the same one. An empty column
// takes 4 bytes for the name, 24 for the six numbers, 64 for the user data and 24 for the three
// lists, 116 in all, which is kStatisticsColumnMinBytes; a new field has to change that constant
// too.
bool CStatisticsColumn::Save(CStream& stream) const {
  WriteWideString(stream, name);
  stream.WriteI32(player).WriteI32(valueId).WriteI32(kind).WriteI32(flags).WriteI32(groupSize).WriteI32(parent);
  for (i32 value : userData) stream.WriteI32(value);
  SaveArray(stream, finalValues);
  SaveArray(stream, shownValues);
  SaveArray(stream, barPercents);
  return stream.IsGood();
}

bool CStatisticsColumn::Load(CStream& stream) {
  ReadWideString(stream, name);
  stream.ReadI32(player).ReadI32(valueId).ReadI32(kind).ReadI32(flags).ReadI32(groupSize).ReadI32(parent);
  for (i32& value : userData) stream.ReadI32(value);
  // Stops before the lists, so that no list count is taken from a stream that has already failed.
  if (!stream.IsGood()) return false;
  return LoadArray(stream, finalValues) && LoadArray(stream, shownValues) && LoadArray(stream, barPercents);
}

void CStatisticsTab::Assign(const CStatisticsTab& other) {
  name = other.name;
  kind = other.kind;
  limitWidth = other.limitWidth;
  columns.SetSize(other.columns.GetSize());
  for (i32 i = 0; i < other.columns.GetSize(); ++i) columns[i].Assign(other.columns[i]);
}

bool CStatisticsTab::Save(CStream& stream) const {
  WriteWideString(stream, name);
  stream.WriteI32(kind);
  SaveArray(stream, columns);
  stream.WriteI32(limitWidth);
  return stream.IsGood();
}

bool CStatisticsTab::Load(CStream& stream) {
  ReadWideString(stream, name);
  stream.ReadI32(kind);
  if (!stream.IsGood() || !LoadArray(stream, columns)) return false;
  stream.ReadI32(limitWidth);
  return stream.IsGood();
}

void CStatistics::Reset() {
  tabs.SetSize(0, -1, true);
  sortTab = -1;
  sortColumn = -1;
  sortOrder = 1;
}

CStatisticsTab& CStatistics::AppendTab(const CWideString& name, i32 kind, i32 limitWidth) {
  tabs.SetSize(tabs.GetSize() + 1);
  CStatisticsTab& tab = tabs[tabs.GetSize() - 1];
  tab.name = name;
  tab.kind = kind;
  tab.limitWidth = limitWidth;
  return tab;
}

void CStatistics::AddPlayerColumns(CStatisticsTab& tab, i32 baseValueId, i32 totalValueId) {
  // The index is a pointer distance, so tab must be an element of tabs and not a copy.
  const i32 index = i32(&tab - tabs.begin());
  i32 numbers[kStatisticPlayers] = {};
  const i32 listed = ListStatisticsPlayers(numbers);
  // The id carries the place k, not the player number: with players 0, 2 and 5 listed, the units
  // tab gets ids 39, 40 and 41, and player 2 is found again through place 1. At most 16 players
  // are listed, so the ids end before that of the total.
  for (i32 k = 0; k < listed; ++k) AddPlayerColumn(index, numbers[k], baseValueId + k, kPlayerColumnFlags, -1);
  AddNamedColumn(index, "translateStatisticsDestroyedTotal", totalValueId, kDestroyedTotalFlags, -1);
}

i32 CStatistics::AddTab(const char* key, i32 kind, i32 limitWidth) {
  return AddTabText(TranslatedKey(key), kind, limitWidth);
}

i32 CStatistics::AddTabText(const CWideString& name, i32 kind, i32 limitWidth) {
  const i32 index = tabs.GetSize();
  AppendTab(name, kind, limitWidth);
  // The unsigned comparison also turns away negative kinds; such a tab stays without columns and
  // keeps the caller's name and limit.
  if (u32(kind) >= u32(kPresetKinds)) return index;
  switch (kind) {
    case 0: AddPresetColumns(*this, index, kSummaryColumns); break;
    case 1: AddPresetColumns(*this, index, kMoneyColumns); break;
    case 2: {
      AddPresetColumns(*this, index, kUnitStatisticsColumns);
      AddGroupColumn(index, "translateStatisticsExperience", kStatisticExperienceLevels);
      for (i32 level = 0; level < kStatisticExperienceLevels; ++level) {
        const i32 column = AddPlayerColumn(index, -1, kExperienceFirstValueId + level, kExperienceColumnFlags, -1);
        tabs[index].columns[column].name.Format(u"%d", level);
      }
      break;
    }
    case 3: AddPlayerColumns(tabs[index], kStatisticsUnitsOfListed, kStatisticsUnitsTotal); break;
    case 4: AddPlayerColumns(tabs[index], kStatisticsHumansOfListed, kStatisticsHumansTotal); break;
    default: AddPlayerColumns(tabs[index], kStatisticsBuildingsOfListed, kStatisticsBuildingsTotal); break;
  }
  CStatisticsTab& tab = tabs[index];
  // Preset kinds override the caller's limit: 0 for kinds 0 to 2, 1 for the three per-player tabs.
  tab.limitWidth = kind <= 2 ? 0 : 1;
  if (tab.name.IsEmpty()) tab.name = TranslatedKey(kDefaultTabKeys[kind]);
  return index;
}

void CStatistics::AddDefaultTabs() {
  // Kind 4, the humans tab, is left out. The tabs are appended, so the sort below means the
  // summary tab only when the tables were empty before.
  for (i32 kind : {0, 1, 2, 3, 5}) AddTabText(TranslatedKey(kDefaultTabKeys[kind]), kind, 1);
  sortTab = 0;
  // Column 3 of the summary is the total score, value id 4.
  sortColumn = 3;
  sortOrder = 1;
}

i32 CStatistics::AddGroupColumn(i32 tab, const char* key, i32 groupSize) {
  const i32 column = AddNamedColumn(tab, key, -1, 0, -1);
  if (column < 0) return -1;
  CStatisticsColumn& added = tabs[tab].columns[column];
  // AddPlayerColumn marks each new column as a value column, so the kind is changed afterwards.
  added.kind = kStatisticsGroupColumn;
  added.groupSize = groupSize;
  return column;
}

i32 CStatistics::AddPlayerColumn(i32 tab, i32 player, i32 valueId, i32 flags, i32 parent) {
  if (tab < 0 || tab >= tabs.GetSize()) return -1;
  CStatisticsColumnArray& columns = tabs[tab].columns;
  columns.SetSize(columns.GetSize() + 1);
  CStatisticsColumn& column = columns[columns.GetSize() - 1];
  column.player = player;
  column.valueId = valueId;
  column.kind = kStatisticsValueColumn;
  column.flags = flags;
  column.parent = parent;
  return columns.GetSize() - 1;
}

i32 CStatistics::AddNamedColumn(i32 tab, const char* key, i32 valueId, i32 flags, i32 parent) {
  const i32 column = AddPlayerColumn(tab, -1, valueId, flags, parent);
  if (column >= 0) tabs[tab].columns[column].name = TranslatedKey(key);
  return column;
}

void CStatistics::SetUserData(i32 tab, i32 column, i32 index, i32 value) {
  if (tab < 0 || tab >= tabs.GetSize() || !tabs[tab].HasColumn(column)) return;
  if (index < 0 || index >= kStatisticsUserDataSlots) return;
  // The slot is a player number: a kStatisticsUserValue column shows userData[n] in the row of
  // player n.
  tabs[tab].columns[column].userData[index] = value;
}

void CStatistics::SetSortOrder(i32 tab, i32 column, i32 order) {
  if (tab >= 0 && tab < tabs.GetSize() && tabs[tab].HasColumn(column)) {
    sortTab = tab;
    sortColumn = column;
    sortOrder = order;
    return;
  }
  sortTab = -1;
  sortColumn = -1;
  sortOrder = 1;
}

void CStatistics::Assign(const CStatistics& other) {
  if (&other == this) return;
  tabs.SetSize(other.tabs.GetSize(), other.tabs.GetGrowBy());
  for (i32 i = 0; i < other.tabs.GetSize(); ++i) tabs[i].Assign(other.tabs[i]);
  sortTab = other.sortTab;
  sortColumn = other.sortColumn;
  sortOrder = other.sortOrder;
}

bool CStatistics::Save(CStream& stream) const {
  SaveArray(stream, tabs);
  stream.WriteI32(sortTab).WriteI32(sortColumn).WriteI32(sortOrder);
  return stream.IsGood();
}

bool CStatistics::Load(CStream& stream) {
  if (!LoadArray(stream, tabs)) {
    // Tabs loaded up to the failure are dropped, and the stream is marked failed so that later
    // checks of it see the failure too.
    Reset();
    stream.SetState(kStreamFailed);
    return false;
  }
  stream.ReadI32(sortTab).ReadI32(sortColumn).ReadI32(sortOrder);
  return stream.IsGood();
}

i64 GetStatisticsCellValue(const CStatisticsRows& rows, i32 row, i32 column, const CStatisticsTab& tab) {
  if (!tab.HasColumn(column) || row < 0 || row >= rows.count || !rows.records) return 0;
  const CStatisticsColumn& cell = tab.columns[column];
  if (cell.kind == kStatisticsGroupColumn) return 0;
  const CPlayerRecord& record = rows.records[row];
  const u32* counters = record.counters;
  const i32 id = cell.valueId;
  // The id ranges come before the switch, whose cases hold the single ids. Id 15 reads
  // humansByLevel[2]; id 40 is place 1 of the listed players, since 40 - 39 = 1.
  if (id >= 13 && id <= 21) return record.humansByLevel[id - 13];
  if (id >= kStatisticsBuildingsOfListed && id < kStatisticsBuildingsTotal)
    return PlayerValue(rows, &CPlayerRecord::buildingsDestroyed, record, id - kStatisticsBuildingsOfListed);
  if (id >= kStatisticsUnitsOfListed && id < kStatisticsUnitsTotal)
    return PlayerValue(rows, &CPlayerRecord::unitsDestroyed, record, id - kStatisticsUnitsOfListed);
  if (id >= kStatisticsHumansOfListed && id < kStatisticsHumansTotal)
    return PlayerValue(rows, &CPlayerRecord::humansKilled, record, id - kStatisticsHumansOfListed);
  switch (id) {
    case 0: return counters[1];
    case 1: return counters[14];
    case 2: return counters[17];
    case 3: return counters[18];
    case 4: return record.score;
    case 5: return counters[0];
    case 6: return counters[6];
    // Widened before adding: 3,000,000,000 + 2,000,000,000 would wrap in 32 bits but gives
    // 5,000,000,000 here.
    case 7: return i64(counters[9]) + counters[7];
    case 8: return i64(counters[10]) + counters[8];
    case 9: return counters[11];
    case 10: return counters[13];
    case 11: return counters[21];
    case 12: return counters[22];
    case kStatisticsBuildingsTotal: return record.buildingsDestroyedSum;
    case kStatisticsUnitsTotal: return record.unitsDestroyedSum;
    case kStatisticsHumansTotal: return record.humansKilledSum;
    case kStatisticsUserValue:
      return record.playerNumber < u32(kStatisticsUserDataSlots) ? cell.userData[record.playerNumber] : 0;
    default: return 0;
  }
}

i32 ListStatisticsPlayers(i32 (&numbers)[kStatisticPlayers]) {
  i32 count = 0;
  // The second bound keeps count within numbers, since a slot adds at most one entry. If only
  // slots 0 and 3 qualify, numbers starts with 0, 3 and the answer is 2.
  for (i32 slot = 0; slot < kPlayerSlotCount && slot < kStatisticPlayers; ++slot) {
    const CGlobalPlayer* player = globalPlayers[slot];
    const CPlayer* part = player ? player->GetWorldPlayer(0) : nullptr;
    if (part && part->statisticsEnabled) numbers[count++] = slot;
  }
  return count;
}

CMissionEndStatistics& MissionEndStatistics() {
  // Built at the first call and shared by the later ones, so a change made through the reference
  // is seen by all callers.
  static CMissionEndStatistics statistics;
  return statistics;
}
