// Reading and writing the level part of missions, and the map-list header reader.
#include "gamedata/mission_file.h"

#include <cstring>

#include "core/file_system.h"
#include "core/stream.h"
#include "core/virtual_file.h"
#include "gamedata/level_files.h"
#include "gamedata/level_services.h"
#include "gamedata/session_state.h"

namespace {


// Visits row by row, x fastest. The streams hold no coordinates, so writer and loader agree on
// which cell a value belongs to only through this order.
template <class Visit>
void ForEachLevelCell(const CLevel& level, Visit visit) {
  for (i32 y = level.rect.y0; y < level.rect.y1; ++y)
    for (i32 x = level.rect.x0; x < level.rect.x1; ++x) visit(CellIndex(x, y));
}

}  // namespace

u32 ReadMissionVersion(CStream& stream, u32 recordedTag) {
  return ReadContentVersion(stream, recordedTag, kMissionTagV6, 7, 9);
}

// Unlike CPointTable::Load, pairs go into the table as they are read, so a failure midway leaves
// the earlier ones in place. The size test needs 8 bytes for each pair before the first is read.
bool ReadMissionPoints(CStream& stream, CPointTable& table) {
  u16 count = 0;
  stream.ReadU16(count);
  if (!stream.IsGood() || u64(count) * 8 > stream.BytesLeftBound()) {
    stream.SetState(kStreamFailed);
    return false;
  }
  for (u32 i = 0; i < count && stream.IsGood(); ++i) {
    u32 key = 0;
    u32 value = 0;
    stream.ReadU32(key).ReadU32(value);
    if (stream.IsGood()) table.Set(key, value);
  }
  return stream.IsGood();
}

void WriteMissionPoints(CStream& stream, const CPointTable& table) {
  stream.WriteU16(u16(table.GetCount()));
  const CPointTable::CMap& map = table.Map();
  for (auto* node = map.First(); node; node = map.Next(node))
    stream.WriteU32(node->key).WriteU32(node->value);
}

i32 WriteMissionLevelPart(CLevel& level, CStream& stream, CStream* levelFile, u32 levelVersion) {
  // The player entries: each slot's race in bits 4..7, bit 2 for the players owning objects.
  const u16 owners = levelObjects->PlayersOwningObjects(level);
  for (i32 n = 0; n < kLevelPlayerEntries; ++n) {
    // Only the race and ownership bits are cleared and set anew; the entry's other flags survive.
    // Race 3 goes in as 0x30.
    u32& flags = level.info.players[n].flags;
    flags &= ~(kEntryOwnsObjects | kEntryRaceMask);
    flags |= (u32(sessionState->PlayerSlotRace(n)) << kEntryRaceShift) & kEntryRaceMask;
    if (owners & (1u << n)) flags |= kEntryOwnsObjects;
  }
  // The sum must be in the record before info.Save writes it.
  u32 sum = 0;
  ForEachLevelCell(level, [&](i32 i) { sum += cellMaps.cellValue[i]; });
  level.info.cellValueSum = sum;
  if (!level.info.Save(stream)) return 0;
  if (!level.terrainChanged) {
    stream.WriteU16(0);
  } else {
    CLevelFileHeader header;
    // Changed terrain is stored as differences from the level file, which is read in step with the
    // writing: first its header, then the altitudes, then tile, surface and cellValue. The order
    // of these loops is therefore bound to the level file's layout as well as to the mission's.
    if (!levelFile || !ReadLevelFileHeader(*levelFile, levelVersion, header)) return 0;
    stream.WriteU16(1);
    // Differences wrap at 16 bits: altitude 5 over a file value of 10 is stored as 65531, and the
    // loader's 10 + 65531 wraps back to 5. The byte maps below do the same modulo 256.
    ForEachLevelCell(level, [&](i32 i) {
      u16 value = 0;
      levelFile->ReadU16(value);
      stream.WriteU16(u16(cellMaps.altitude[i] - value));
    });
    for (u8* map : {cellMaps.tile, cellMaps.surface, cellMaps.cellValue}) {
      ForEachLevelCell(level, [&](i32 i) {
        u8 value = 0;
        levelFile->ReadU8(value);
        stream.WriteU8(u8(map[i] - value));
      });
    }
    // One check covers all the level file reads above. On failure part of the mission is already
    // in the stream, so the caller must discard it.
    if (!levelFile->IsGood()) return 0;
    stream.WriteU32(level.seaLevel);
    // Sea level and height layers are written whole, not as differences.
    ForEachLevelCell(level, [&](i32 i) { stream.WriteU16(cellMaps.heightLayer[i]); });
  }
  WriteMissionPoints(stream, level.markPoints);
  WriteMissionPoints(stream, level.productionPoints);
  levelObjectLines->WriteObjectLines(level, stream);
  // The loader takes object lines until it meets an empty one; this zero ends the list.
  stream.WriteU32(0);
  return stream.IsGood() ? 1 : 0;
}

// The level file's terrain must already be in the cell maps, because the differences are added to
// what stands there. A 0 return can leave the level partly changed.
i32 LoadLevelObjectLines(CLevel& level, CStream& stream, u32 versionWord) {
  u16 changed = 0;
  stream.ReadU16(changed);
  if (!stream.IsGood()) return 0;
  if (changed) {
    // Each cell takes 2 bytes of altitude, 3 of byte maps and 2 of height layer, and the sea level
    // 4 more: a 128 by 128 level needs 16384 * 7 + 4 = 114692. Checked before any cell is altered.
    u64 needed = u64(level.GetWidth()) * u64(level.GetHeight()) * 7 + 4;
    if (needed > stream.BytesLeftBound()) {
      stream.SetState(kStreamFailed);
      return 0;
    }
    ForEachLevelCell(level, [&](i32 i) {
      u16 difference = 0;
      stream.ReadU16(difference);
      cellMaps.altitude[i] = u16(cellMaps.altitude[i] + difference);
      // floor[0] follows the altitude, so it has to be refreshed with each changed cell.
      cellMaps.floor[0][i] = cellMaps.altitude[i];
    });
    ForEachLevelCell(level, [&](i32 i) {
      u8 difference = 0;
      stream.ReadU8(difference);
      cellMaps.tile[i] = u8(cellMaps.tile[i] + difference);
      cellMaps.floor[1][i] = 2560;
    });
    for (u8* map : {cellMaps.surface, cellMaps.cellValue}) {
      ForEachLevelCell(level, [&](i32 i) {
        u8 difference = 0;
        stream.ReadU8(difference);
        map[i] = u8(map[i] + difference);
      });
    }
    u32 seaLevel = 0;
    stream.ReadU32(seaLevel);
    level.seaLevel = u16(seaLevel);
    ForEachLevelCell(level, [&](i32 i) { stream.ReadU16(cellMaps.heightLayer[i]); });
    if (!stream.IsGood()) return 0;
  }
  loadingProgress->AdvanceLoadingProgress(3);
  if (!ReadMissionPoints(stream, level.markPoints)) return 0;
  // The version is in the top byte: version 9 arrives as 0x0900 in the upper half, and the shift
  // by 24 gives 9. Older missions carry no production points, so the table is emptied instead of
  // keeping earlier ones.
  if ((versionWord >> 24) >= 9) {
    if (!ReadMissionPoints(stream, level.productionPoints)) return 0;
  } else {
    level.productionPoints.Clear();
  }
  // Runs once the terrain is final and before the first object line, so that objects are parsed
  // against rebuilt maps.
  level.RebuildCellMaps(kRebuildReset | kRebuildKeepSuspended);
  loadingProgress->AdvanceLoadingProgress(7);
  CNarrowString line;
  // Both an empty line and a failed read end the loop; the state check after it tells them apart.
  // A line the parser refuses does not stop the load.
  while (stream.ReadString(line, kMaxObjectLineBytes).IsGood() && line.Length() > 0) {
    levelObjectLines->ParseObjectLine(level, line, versionWord & 0xFFFF);
  }
  if (!stream.IsGood()) return 0;
  // In the editor this step is left out, so the production points stay mere table entries there.
  bool editor = sessionState->GameMode() == kGameModeEditor;
  if (!editor) {
    level.productionPointsPlaced = 0;
    level.PlaceProductionPoints();
  }
  loadingProgress->AdvanceLoadingProgress(4);
  level.FinishObjectPlacement();
  level.NotifyObjectsLoaded();
  return 1;
}

// On success the file stays open just past its version, ready for the record to be read. The name
// is handed out as soon as the mission is found, even when opening then fails.
u32 OpenMissionFile(const u8 missionId[16], CVirtualFile& file, CNarrowString* name) {
  CNarrowString missionName;
  CFileEntry missionEntry;
  if (!FileSystem().LookupGuid(missionId, &missionName) ||
      !FileSystem().Lookup(missionName.Text(), &missionEntry))
    return 0;
  if (name) *name = missionName;
  if (!IsCompressedFileWhole(missionName.Text())) return 0;
  if (!file.Open(missionName.Text(), kLevelFileMode) || !file.IsGood()) return 0;
  return ReadMissionVersion(file, missionEntry.tag);
}

// Follows a chain of files: mission record, then level file, then terrain set, each found through
// the id in the one before. The entry is filled along the way, so after a 0 return it may hold
// part of the data.
i32 ReadLevelInfo(const u8 missionId[16], CLevelListEntry& entry, u32 request) {
  CVirtualFile mission;
  const u32 version = OpenMissionFile(missionId, mission);
  if (version == 0) return 0;
  // The version sits shifted by 8 in the upper half: a request for version 8 has 0x0800 there. An
  // upper half of 0 accepts any version that OpenMissionFile accepts.
  if ((request >> 16) != 0 && (request >> 16) != (version << 8)) return 0;
  if (!entry.record.Load(mission, version)) return 0;
  mission.Close();
  CNarrowString levelName;
  CFileEntry levelEntry;
  if (!FileSystem().LookupGuid(entry.record.levelId, &levelName) ||
      !FileSystem().Lookup(levelName.Text(), &levelEntry))
    return 0;
  CVirtualFile levelFile(entry.record.levelId, kLevelFileMode);
  if (!levelFile.IsOpen() || !levelFile.IsGood()) return 0;
  u32 levelVersion = ReadContentVersion(levelFile, levelEntry.tag, kLevelTagV3, 4, 4);
  if (levelVersion == 0) return 0;
  CLevelFileHeader header;
  // A level file whose size differs from the mission's record is refused.
  if (!ReadLevelFileHeader(levelFile, levelVersion, header) ||
      header.width != entry.record.width || header.height != entry.record.height)
    return 0;
  entry.levelName = header.name;
  std::memcpy(entry.terrainSetId, header.terrainSetId, 16);
  levelFile.Close();
  // The id is resolved before the lookup and the open below, which both use the resolved one.
  ResolveTerrainSetGuid(entry.terrainSetId);
  // Cleared first, so a reused entry doesn't keep an earlier path when the lookup fails.
  entry.terrainSetPath = CNarrowString();
  CNarrowString terrainName;
  CFileEntry terrainEntry;
  if (!FileSystem().LookupGuid(entry.terrainSetId, &terrainName)) return 0;
  entry.terrainSetPath = terrainName;
  if (!FileSystem().Lookup(terrainName.Text(), &terrainEntry) || terrainEntry.tag != kTerrainSetTag)
    return 0;
  CVirtualFile terrain(entry.terrainSetId, kModeRead);
  if (!terrain.IsOpen()) return 0;
  terrain.ReadU8(entry.terrainType);
  return terrain.IsGood() ? 1 : 0;
}
