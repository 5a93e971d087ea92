// The race table: race number to the race's record, rebuilt after every parameter load, and
// the race's display names.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

class CRecordEntry;

void BuildRaceTable();
// Null for a number without race.
const CRecordEntry* GetRaceRecord(i32 race);
i32 GetRaceTableSize();
u32 GetRaceCount();
// Translations of "translateRace" and "translateRaceFull" followed by the race's name; the
// empty string for a number without race.
CWideString GetRaceDisplayName(i32 race);
CWideString GetRaceFullName(i32 race);
// The translation of "translateChooseRaceNo" followed by the race's name: any race but it.
CWideString GetRaceExclusionName(i32 race);
