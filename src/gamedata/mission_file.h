// The mission file (".mis"): its version, the level part (terrain changes, points, object
// lines), and the header reader of map lists.
#pragma once

#include "core/strings.h"
#include "platform/types.h"
#include "gamedata/level.h"

class CStream;
class CVirtualFile;

// Object lines longer than this are refused.
inline constexpr u32 kMaxObjectLineBytes = 4096;

// The mission version (6 to 9) from the recorded tag or, for version 6, the first body word;
// 0 when refused.
u32 ReadMissionVersion(CStream& stream, u32 recordedTag);
// Opens the mission file registered for missionId into file and reads its version; 0 when
// it is not registered, cannot be opened or has no version listed. name: its file name.
u32 OpenMissionFile(const u8 missionId[16], CVirtualFile& file, CNarrowString* name = nullptr);
// Fields 1 and 2 of the mission body. The player entries are refreshed first: bits 4..7 the
// race of each player slot (sessionState), bit 2 set for the players whose objects stand on
// the level (levelObjects) and clear for the others. levelFile: the level file's body (after
// a version 3 tag word) in version levelVersion, needed only when the level's terrain changed
// (null then fails).
i32 WriteMissionLevelPart(CLevel& level, CStream& stream, CStream* levelFile, u32 levelVersion);
// The level part; versionWord: the mission tag's upper half (version << 8), load flags below.
// The terrain changes it adds leave the level's terrain-changed flag as it was.
i32 LoadLevelObjectLines(CLevel& level, CStream& stream, u32 versionWord);
// u16 count, then {key, value}; a key already present gets the new value.
bool ReadMissionPoints(CStream& stream, CPointTable& table);
void WriteMissionPoints(CStream& stream, const CPointTable& table);

struct CLevelListEntry {
  CLevelInfo record;
  CNarrowString levelName;
  u8 terrainSetId[16] = {};
  CNarrowString terrainSetPath;
  u8 terrainType = 0;
};
// Reads a mission's header and the header of the level file it names; request: upper half 0
// or the version the mission must have, lower half load flags.
i32 ReadLevelInfo(const u8 missionId[16], CLevelListEntry& entry, u32 request);
