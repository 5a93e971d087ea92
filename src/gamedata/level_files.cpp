// Reading and writing level files, the terrain-set fallback and the empty level's terrain.
#include "gamedata/level_files.h"

#include <cstring>

#include "core/file_system.h"
#include "core/resource_strings.h"
#include "core/stream.h"
#include "core/stream_header.h"
#include "core/trace_log.h"
#include "core/translation.h"
#include "core/virtual_file.h"
#include "gamedata/level.h"
#include "gamedata/level_console.h"
#include "gamedata/level_services.h"
#include "gamedata/terrain_set.h"
#include "platform/guid.h"

namespace {

// Moves a level's terrain between level files and the shared cell maps. A load finds the file by
// GUID, reads a compressed one through once to prove it whole, settles the version, and then lets
// CLevel::LoadLevelFile check the header and fill one map after another. Saving writes the same
// fields in the same order, without seeking, so the reader, the writer and ReadLevelFileMaps must
// change together. ReadLevelFileMaps takes the same body into arrays of its own and leaves the
// cell maps alone.
bool IsOnGrid(i64 value) { return value % 16 == 0; }

bool IsAllZero(const u8 guid[16]) {
  for (i32 i = 0; i < 16; ++i)
    if (guid[i]) return false;
  return true;
}

// Row by row with x innermost is the cell order of the file; swapping the loops would transpose
// the terrain. CellIndex gets world coordinates, so a level away from the origin fills its own
// part of the shared maps.
template <class Visit>
void ForEachCell(const CLevel& level, Visit visit) {
  for (i32 y = level.rect.y0; y < level.rect.y1; ++y)
    for (i32 x = level.rect.x0; x < level.rect.x1; ++x) visit(CellIndex(x, y));
}

// The GUID is cleared first, so a failed lookup leaves zeros. Callers that ignore the answer, such
// as the version 3 header path, rely on that.
bool GuidOfFile(const char* name, u8 guid[16]) {
  std::memset(guid, 0, 16);
  CFileEntry entry;
  if (!FileSystem().Lookup(name, &entry) || !entry.hasGuid) return false;
  entry.guid.ToBytes(guid);
  return true;
}

}  // namespace

void GetCurrentTerrainSetGuid(u8 guid[16]) { terrainSet.id.ToBytes(guid); }

bool IsCurrentTerrainSet(const u8 guid[16]) { return CInt4::FromBytes(guid) == terrainSet.id; }

u32 ReadContentVersion(CStream& stream, u32 recordedTag, u32 oldBodyTag, u32 firstHeaderVersion,
                       u32 lastHeaderVersion) {
  // For 0x0400444C the version is 4, and the low 24 bits 0x00444C match those of kLevelTagV3, so
  // the range 4 to 4 accepts it. A recorded 0x0300444C fails that range.
  u32 version = recordedTag >> 24;
  if ((recordedTag >> 16) != 0) {
    // Only the known content tags: the two letters, a zero byte, the version.
    if ((recordedTag & 0xFFFFFF) != (oldBodyTag & 0xFFFFFF)) return 0;
    return version >= firstHeaderVersion && version <= lastHeaderVersion ? version : 0;
  }
  // Only this path consumes four bytes of the body. In both cases the stream then stands at the
  // first field, which for a level file is the width.
  u32 word = 0;
  stream.ReadU32(word);
  return stream.IsGood() && word == oldBodyTag ? oldBodyTag >> 24 : 0;
}

// Being at least 1 and a multiple of 16 makes 16 the smallest accepted size.
bool IsLevelRectangleValid(i32 width, i32 height, i32 originX, i32 originY) {
  return width >= 1 && height >= 1 && originX >= 0 && originY >= 0 &&
         originX + width <= kMapSize && originY + height <= kMapSize && IsOnGrid(width) &&
         IsOnGrid(height) && IsOnGrid(originX) && IsOnGrid(originY);
}

// The comparison is strict, so a level 64 cells wide takes a border of at most 31, which leaves
// two columns inside. The 64-bit parameters keep a huge unsigned border from a file from turning
// negative.
bool IsLevelBorderValid(i64 border, i64 width, i64 height) {
  return border >= 0 && border < width / 2 && border < height / 2;
}

bool ReadLevelFileHeader(CStream& stream, u32 version, CLevelFileHeader& header) {
  stream.ReadU32(header.width).ReadU32(header.height);
  return stream.IsGood() && ReadLevelFileHeaderAfterSize(stream, version, header);
}

bool ReadLevelFileHeaderAfterSize(CStream& stream, u32 version, CLevelFileHeader& header) {
  stream.ReadU32(header.border);
  if (!stream.IsGood() || !IsLevelBorderValid(header.border, header.width, header.height))
    return false;
  if (!stream.ReadString(header.name, kMaxLevelNameBytes).IsGood()) return false;
  // Version 4 stores the terrain set's id, older files its name. A name that is not registered
  // does not fail the header: the id stays zero and ResolveTerrainSetGuid replaces it later.
  if (version >= 4) {
    stream.Read(header.terrainSetId, 16);
  } else {
    CNarrowString terrainName;
    if (!stream.ReadString(terrainName, kMaxLevelNameBytes).IsGood()) return false;
    GuidOfTerrainSetName(terrainName, header.terrainSetId);
  }
  return stream.IsGood();
}

void ResolveTerrainSetGuid(u8 guid[16]) {
  if (!IsAllZero(guid) && FileSystem().LookupGuid(guid, nullptr)) return;
  GuidOfFile("Terrains\\Teren1.dat", guid);
}

bool GuidOfTerrainSetName(const CNarrowString& name, u8 guid[16]) {
  CNarrowString path;
  MakeResourcePath(path, 4356, nullptr, name.Text());
  return GuidOfFile(path.Text(), guid);
}

bool LookUpLevelFileId(const CNarrowString& name, u8 guid[16]) {
  CNarrowString path;
  MakeResourcePath(path, 4865, nullptr, name.Text());
  return GuidOfFile(path.Text(), guid);
}

bool FillEmptyTerrain(CLevel& level) {
  if (terrainSet.id == CInt4()) {
    u8 guid[16];
    GuidOfTerrainSetName(CNarrowString("TEREN1"), guid);
    if (!LoadTerrainSet(CInt4::FromBytes(guid))) return false;
  }
  // Floor 0 equals the altitude and floor 1 is 2560, the same relation that LoadLevelFile sets up.
  // Tile 64 is the lowest value that does not raise layer1FloorFlag on loading.
  ForEachCell(level, [](i32 i) {
    cellMaps.altitude[i] = 2048;
    cellMaps.floor[0][i] = 2048;
    cellMaps.floor[1][i] = 2560;
    cellMaps.tile[i] = 64;
    cellMaps.surface[i] = 3;
    cellMaps.cellValue[i] = 0;
    cellMaps.heightLayer[i] = 0;
  });
  return true;
}

// The stream must stand just behind width and height. Border, names and record are set before the
// later checks, so an answer of 0 can leave the level partly changed.
i32 CLevel::LoadLevelFile(CStream& stream, const u8 expectedLevelId[16], i32 width, i32 height,
                          u32 versionWord, i32 originX, i32 originY) {
  CLevelFileHeader header;
  header.width = u32(width);
  header.height = u32(height);
  if (!ReadLevelFileHeaderAfterSize(stream, versionWord >> 24, header)) return 0;
  borderWidth = i32(header.border);
  name = header.name;
  displayName = Translate(name.Text());  // an untranslated key shows its own text
  loadingProgress->SetLoadingText(displayName);
  // This comes before both uses of the id, so the progress display and LoadTerrainSet work with
  // the same fallback.
  ResolveTerrainSetGuid(header.terrainSetId);
  loadingProgress->BeginLoadingProgress(header.terrainSetId);
  // A record that already has a size binds the file to its size and level id. Otherwise the file's
  // size is taken over, and later loads into this level are held to it.
  if (info.recordFlags & kRecordSizeSet) {
    if (info.width != width || info.height != height) return 0;
    if (std::memcmp(expectedLevelId, info.levelId, 16) != 0) return 0;
  }
  info.width = u16(width);
  info.height = u16(height);
  info.recordFlags |= kRecordSizeSet;
  if (!LoadTerrainSet(CInt4::FromBytes(header.terrainSetId))) return 0;
  if (!stream.IsGood() || !IsLevelRectangleValid(width, height, originX, originY)) return 0;
  SetRectangle(originX, originY, originX + width, originY + height);
  // Each cell takes 2 + 1 + 1 + 1 + 2 = 7 bytes, and the sea level 4 more: 64 x 64 cells need
  // 28676. Testing this first refuses a short file before any cell is overwritten.
  u64 needed = u64(width) * u64(height) * 7 + 4;
  if (needed > stream.BytesLeftBound()) {
    stream.SetState(kStreamFailed);
    return 0;
  }
  ForEachCell(*this, [&](i32 i) {
    stream.ReadU16(cellMaps.altitude[i]);
    cellMaps.floor[0][i] = cellMaps.altitude[i];
  });
  ForEachCell(*this, [&](i32 i) {
    stream.ReadU8(cellMaps.tile[i]);
    cellMaps.floor[1][i] = 2560;
    if (cellMaps.tile[i] < 64) layer1FloorFlag = 1;
  });
  ForEachCell(*this, [&](i32 i) { stream.ReadU8(cellMaps.surface[i]); });
  ForEachCell(*this, [&](i32 i) { stream.ReadU8(cellMaps.cellValue[i]); });
  u32 fileSeaLevel = 0;
  stream.ReadU32(fileSeaLevel);
  // The file holds 32 bits between the byte maps and the height layers, of which the low 16 are
  // kept.
  seaLevel = u16(fileSeaLevel);
  ForEachCell(*this, [&](i32 i) { stream.ReadU16(cellMaps.heightLayer[i]); });
  loadingProgress->AdvanceLoadingProgress(2);
  if (!stream.IsGood()) return 0;
  terrainChanged = 0;
  return 1;
}

// The floors are not written because loading derives them. The id written is that of the terrain
// set loaded now, so the level's own set must be current.
bool WriteLevelFileBody(const CLevel& level, CStream& stream) {
  stream.WriteU32(u32(level.GetWidth()));
  if (!stream.IsGood()) return false;
  stream.WriteU32(u32(level.GetHeight()));
  if (!stream.IsGood()) return false;
  stream.WriteU32(u32(level.borderWidth));
  if (!stream.IsGood()) return false;
  WriteNarrowString(stream, level.name);
  u8 terrainSetId[16];
  GetCurrentTerrainSetGuid(terrainSetId);
  stream.Write(terrainSetId, 16);
  ForEachCell(level, [&](i32 i) { stream.WriteU16(cellMaps.altitude[i]); });
  ForEachCell(level, [&](i32 i) { stream.WriteU8(cellMaps.tile[i]); });
  ForEachCell(level, [&](i32 i) { stream.WriteU8(cellMaps.surface[i]); });
  ForEachCell(level, [&](i32 i) { stream.WriteU8(cellMaps.cellValue[i]); });
  stream.WriteU32(level.seaLevel);
  ForEachCell(level, [&](i32 i) { stream.WriteU16(cellMaps.heightLayer[i]); });
  return stream.IsGood();
}

CLevelFileMaps::~CLevelFileMaps() {
  delete[] altitude;
  delete[] tile;
  delete[] surface;
  delete[] cellValue;
  delete[] heightLayer;
}

// maps must come in empty, since its pointers are overwritten without being freed. After a failure
// its destructor still frees what was allocated.
bool ReadLevelFileMaps(const u8 levelId[16], i32 width, i32 height, CLevelFileMaps& maps) {
  CNarrowString fileName;
  CFileEntry entry;
  if (!FileSystem().LookupGuid(levelId, &fileName) || !FileSystem().Lookup(fileName.Text(), &entry))
    return false;
  CVirtualFile file(levelId, kLevelFileMode);
  if (!file.IsOpen() || !file.IsGood()) return false;
  u32 version = ReadContentVersion(file, entry.tag, kLevelTagV3, 4, 4);
  CLevelFileHeader header;
  // The rectangle test at origin 0 bounds the size before it is multiplied and used for the
  // allocations.
  if (version == 0 || !ReadLevelFileHeader(file, version, header) ||
      i64(header.width) != width || i64(header.height) != height ||
      !IsLevelRectangleValid(width, height, 0, 0))
    return false;
  i32 cells = width * height;
  maps.cells = cells;
  maps.altitude = new u16[cells];
  maps.tile = new u8[cells];
  maps.surface = new u8[cells];
  maps.cellValue = new u8[cells];
  maps.heightLayer = new u16[cells];
  // These arrays are indexed within the level, not by CellIndex: at width 64, cell (3, 2) is entry
  // 131.
  for (i32 i = 0; i < cells; ++i) file.ReadU16(maps.altitude[i]);
  file.Read(maps.tile, u32(cells)).Read(maps.surface, u32(cells)).Read(maps.cellValue, u32(cells));
  // Read only to step over it to the height layers.
  u32 seaLevel = 0;
  file.ReadU32(seaLevel);
  for (i32 i = 0; i < cells; ++i) file.ReadU16(maps.heightLayer[i]);
  return file.IsGood();
}

bool IsCompressedFileWhole(const char* name) {
  CFileEntry entry;
  if (!name || !FileSystem().Lookup(name, &entry)) return false;
  if (!(entry.flags & kHeaderCompressed)) return true;
  CVirtualFile file;
  if (!file.Open(name, kLevelFileMode)) return false;
  // Far past any level: a stream that inflates further is no level file.
  constexpr u64 kMaxInflatedBytes = 512ull << 20;
  u8 chunk[16384];
  u32 got = 0;
  u64 total = 0;
  do {
    file.ReadCounted(chunk, sizeof chunk, &got);
    total += got;
  } while (file.IsGood() && total <= kMaxInflatedBytes);
  // Both tests are needed, as data can run out before the compressed stream has ended. Stopping at
  // the size limit leaves the state good and so counts as damaged.
  const bool whole = file.GetState() == kStreamEnd && file.CompressedStreamEnded();
  file.Close();
  if (!whole) WriteTraceLog("%s is damaged: its compressed stream does not end whole\n", name);
  return whole;
}

i32 LoadLevelFromFile(CLevel& level, const u8 levelId[16], i32 originX, i32 originY) {
  CNarrowString fileName;
  CFileEntry entry;
  if (!FileSystem().LookupGuid(levelId, &fileName) || !FileSystem().Lookup(fileName.Text(), &entry))
    return 0;
  if (!IsCompressedFileWhole(fileName.Text())) return 0;
  CVirtualFile file(levelId, kLevelFileMode);
  if (!file.IsOpen() || !file.IsGood()) return 0;
  u32 version = ReadContentVersion(file, entry.tag, kLevelTagV3, 4, 4);
  if (version == 0) return 0;
  u32 width = 0;
  u32 height = 0;
  file.ReadU32(width).ReadU32(height);
  // Compared unsigned, so a huge value cannot become a negative size in the casts below.
  if (!file.IsGood() || width > u32(kMapSize) || height > u32(kMapSize)) return 0;
  // LoadLevelFile takes the version from the top byte, so 4 is passed as 0x04000000.
  return level.LoadLevelFile(file, levelId, i32(width), i32(height), version << 24, originX,
                             originY);
}

i32 CLevel::SaveEditorLevel(const char* fileName) {
  CNarrowString path;
  if (saveLevelsToDataFolder) {
    MakeResourcePath(path, 4865, nullptr, fileName);
  } else {
    CNarrowString inner;
    MakeResourcePath(inner, 4865, nullptr, fileName);
    path = "Editor\\";
    path += inner.Text();
  }
  // Checked before the file is opened for writing, so a refused save leaves an existing file as it
  // was.
  if (!IsLevelBorderValid(borderWidth, GetWidth(), GetHeight())) return 0;
  u8 guid[16];
  if (!platform::NewGuid(guid)) return 0;
  CVirtualFile file(path.Text(), kLevelWriteMode);
  if (!file.IsOpen()) return 0;
  file.WriteStreamHeader(guid, fileName, kLevelTagV4, true);
  if (!WriteLevelFileBody(*this, file)) return 0;
  if (!file.IsGood() || !file.Close()) return 0;
  // The id is looked up again after closing, so the record carries what the file system has
  // registered for the path, or zeros when it finds nothing.
  if (!GuidOfFile(path.Text(), info.levelId)) std::memset(info.levelId, 0, 16);
  terrainChanged = 0;
  return 1;
}
