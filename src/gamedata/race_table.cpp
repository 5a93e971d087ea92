// The race table over the kind-10 groups of the parameter database.
#include "gamedata/race_table.h"

#include "core/file_system.h"
#include "core/grow_array.h"
#include "core/translation.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_types.h"
#include "gamedata/record_values.h"

namespace {

// Group numbers above this are not races; keeps a hostile race number from sizing the table.
constexpr u32 kMaxRaceNumber = 0xFFFF;

using CRaceTable = CGrowArray<const CRecordEntry*, CUnsavedRecordTraits<const CRecordEntry*>>;

// The table is a function-local static, so it is constructed on the first call and can be used
// whatever the start-up order of other files.
CRaceTable& RaceTable() {
  static CRaceTable table;
  return table;
}

// Counts the race groups accepted, not the table's slots: groups for races 0 and 2 give a count of
// 2 but a table size of 3.
u32 raceCount = 0;

// A null record or a record without a name string ends in the empty string, before any key is
// joined or looked up.
CWideString TranslateRaceKey(const char* prefix, i32 race) {
  const CRecordEntry* record = GetRaceRecord(race);
  const char* name = record ? record->GetString(kValueRaceName) : nullptr;
  if (!name) return CWideString();
  return Translate(JoinTextNarrow(prefix, CNarrowString(name)).Text());
}

}  // namespace

void BuildRaceTable() {
  CRaceTable& table = RaceTable();
  table.SetSize(0);
  raceCount = 0;
  for (const CRecordGroup& group : GetRecordGroups()) {
    if (group.kind != kGroupKindRaces || group.race > kMaxRaceNumber) continue;
    i32 race = i32(group.race);
    if (race >= table.GetSize()) table.SetSize(race + 1);
    // The table borrows a pointer into the group's own records, so it must be rebuilt whenever
    // those change. A group without records stores null yet is still counted, and a later group of
    // the same number replaces the pointer.
    table[race] = group.records.IsEmpty() ? nullptr : &group.records[0];
    ++raceCount;
  }
}

const CRecordEntry* GetRaceRecord(i32 race) {
  const CRaceTable& table = RaceTable();
  return race >= 0 && race < table.GetSize() ? table[race] : nullptr;
}

i32 GetRaceTableSize() { return RaceTable().GetSize(); }
u32 GetRaceCount() { return raceCount; }

CWideString GetRaceDisplayName(i32 race) { return TranslateRaceKey("translateRace", race); }
CWideString GetRaceFullName(i32 race) { return TranslateRaceKey("translateRaceFull", race); }
CWideString GetRaceExclusionName(i32 race) { return TranslateRaceKey("translateChooseRaceNo", race); }
