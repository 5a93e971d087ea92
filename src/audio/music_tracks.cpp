// The race's music pack and the search of the music folder.
#include "audio/music_tracks.h"

#include "core/file_system.h"
#include "core/resource_strings.h"
#include "gamedata/parameter_database.h"
#include "gamedata/race_table.h"
#include "gamedata/record_entry.h"
#include "gamedata/record_values.h"

// The race record holds the pack's record id, resolved from the name before it when the
// parameters load.
const CRecordEntry* MusicPackOf(i32 race) {
  const CRecordEntry* raceRecord = GetRaceRecord(race);
  if (!raceRecord || kValueRaceMusicPack >= raceRecord->GetFieldCount() ||
      raceRecord->IsStringField(kValueRaceMusicPack))
    return nullptr;
  const i32 id = i32(raceRecord->GetValue(kValueRaceMusicPack));
  return id == kNoRecord ? nullptr : GetRecordEntry(id);
}

void AddMusicMatches(CNarrowStringArray& list, const char* pattern) {
  CNarrowString path;
  MakeResourcePath(path, kResourceMusic + 1, nullptr, pattern);
  CFileSystem& files = FileSystem();
  CNarrowString name;
  const i32 search = files.FindFirst(path.Text(), &name);
  if (search < 0) return;
  do {
    list.Add(name);
  } while (files.FindNext(search, &name) == 0);
  files.FindClose(search);
}
