// The race's music pack and the search of the music folder.
#include "audio/music_tracks.h"

#include "core/file_system.h"
#include "core/resource_strings.h"
#include "gamedata/parameter_database.h"
#include "gamedata/race_table.h"
#include "gamedata/record_entry.h"

namespace {

// The race record's field naming the race's music pack.
constexpr i32 kRaceMusicPackField = 32;

}  // namespace

const CRecordEntry* MusicPackOf(i32 race) {
  const CRecordEntry* raceRecord = GetRaceRecord(race);
  const char* name = raceRecord ? raceRecord->GetString(kRaceMusicPackField) : nullptr;
  if (!name) return nullptr;
  return GetRecordEntry(GetRecordIdByName(name));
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
