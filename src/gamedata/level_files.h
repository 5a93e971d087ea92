// The level file (".lnd"): content tags, the body's reader and writer, the terrain maps it
// fills, the terrain-set fallback, and the editor's save of a level.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

class CLevel;
class CStream;

inline constexpr u32 kLevelTagV3 = 0x0300444C;  // first body word of a version 3 file
inline constexpr u32 kLevelTagV4 = 0x0400444C;
inline constexpr u32 kMissionTagV6 = 0x0600444D;  // first body word of a version 6 file
inline constexpr u32 kMissionTagV9 = 0x0900444D;
inline constexpr u32 kTerrainSetTag = 0x05004454;
inline constexpr u32 kLevelFileMode = 0x6001;  // read through inflate
inline constexpr u32 kLevelWriteMode = 0x6002;  // write, deflate level 6

// The current terrain set's GUID (all zero when none is loaded), and whether guid is it.
void GetCurrentTerrainSetGuid(u8 guid[16]);
bool IsCurrentTerrainSet(const u8 guid[16]);

// The file's version (the tag's top byte) from its recorded tag, which must be oldBodyTag's
// letters and zero byte under a version firstHeaderVersion..lastHeaderVersion, or from the
// first body word when the recorded tag's upper half is 0 (that word must be oldBodyTag
// exactly). 0 when refused.
u32 ReadContentVersion(CStream& stream, u32 recordedTag, u32 oldBodyTag, u32 firstHeaderVersion,
                       u32 lastHeaderVersion);
bool IsLevelRectangleValid(i32 width, i32 height, i32 originX, i32 originY);
bool IsLevelBorderValid(i64 border, i64 width, i64 height);

// Longer level and terrain-set names in a level file fail the stream.
inline constexpr u32 kMaxLevelNameBytes = 4096;
// Fields 1 to 5 of a level file body (after the version 3 tag word).
struct CLevelFileHeader {
  u32 width = 0;
  u32 height = 0;
  u32 border = 0;
  CNarrowString name;
  u8 terrainSetId[16] = {};  // version 3: the id of the terrain set its name gives
};
// The whole header; false when it is cut short, its border does not fit its size or a name
// is refused. The fields are the caller's to check against what it expects.
bool ReadLevelFileHeader(CStream& stream, u32 version, CLevelFileHeader& header);
// The same from the border on, for a caller that has read width and height into header.
bool ReadLevelFileHeaderAfterSize(CStream& stream, u32 version, CLevelFileHeader& header);
// Unknown GUIDs fall back to "Terrains\Teren1.dat" (all zero when that is missing too).
void ResolveTerrainSetGuid(u8 guid[16]);
// GUID of Terrains\<name>.dat, all zero when no such file is registered. False then.
bool GuidOfTerrainSetName(const CNarrowString& name, u8 guid[16]);
// GUID of Levels\<name>.lnd, all zero when no such file is registered. False then.
bool LookUpLevelFileId(const CNarrowString& name, u8 guid[16]);
// Fills the level's rectangle as a new level; loads the default terrain set when none is.
bool FillEmptyTerrain(CLevel& level);
// Fields 1 to 11 of the version 4 body.
bool WriteLevelFileBody(const CLevel& level, CStream& stream);
// The maps a level file stores over a rectangle of its size, row by row.
struct CLevelFileMaps {
  i32 cells = 0;
  u16* altitude = nullptr;
  u8* tile = nullptr;
  u8* surface = nullptr;
  u8* cellValue = nullptr;
  u16* heightLayer = nullptr;
  CLevelFileMaps() = default;
  CLevelFileMaps(const CLevelFileMaps&) = delete;
  CLevelFileMaps& operator=(const CLevelFileMaps&) = delete;
  ~CLevelFileMaps();
};
// Reads the maps of the level file of that GUID for a level of width x height; false when the
// file is missing, of another size or cut short.
bool ReadLevelFileMaps(const u8 levelId[16], i32 width, i32 height, CLevelFileMaps& maps);
// Opens the level file of that GUID, checks its tag and size, and loads it at the origin.
i32 LoadLevelFromFile(CLevel& level, const u8 levelId[16], i32 originX, i32 originY);
// A level or mission file whose header says it is compressed is whole only when its zlib
// stream runs to its end and its check value: the readers stop where their fields end, so a
// damage behind them, or one that still inflates, is found only by reading it all.
bool IsCompressedFileWhole(const char* name);
