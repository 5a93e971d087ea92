// Loading a terrain-set file: its tag, name, terrain type, corner patterns, environment
// name and surface masks.
#include "gamedata/terrain_set.h"

#include <cstring>

#include "core/archive_stream.h"
#include "core/file_system.h"
#include "core/virtual_file.h"
#include "gamedata/cell_maps.h"
#include "gamedata/level_services.h"
#include "gamedata/tile_transitions.h"
#include "gamedata/worlds.h"

CTerrainSet terrainSet;
CServiceSlot<ITerrainEnvironment> terrainEnvironment("terrain environment");

namespace {

// "Terrains\Desert.dat" names the set "Desert".
CNarrowString SetNameFromFileName(const CNarrowString& fileName) {
  const char* text = fileName.Text();
  const char* start = text;
  for (const char* c = text; *c; ++c)
    if (*c == '\\' || *c == '/') start = c + 1;
  // The search for the dot starts after the last separator, so a dot in a folder name does not cut
  // the set name short.
  const char* dot = std::strrchr(start, '.');
  const i32 length = dot ? i32(dot - start) : i32(std::strlen(start));
  CNarrowString name;
  name.Assign(start, length);
  return name;
}

// Every failure comes after the tile table was emptied. If the old id stayed, the next request for
// that set would return 1 at once and leave the table without its tiles. The other fields of
// terrainSet keep their former values.
i32 FailLoad() {
  ClearTerrainSetId();
  return 0;
}

}  // namespace

void ClearTerrainSetId() { terrainSet.id = CInt4(); }

i32 LoadTerrainSet(const CInt4& id) {
  if (id == terrainSet.id) return 1;
  ResetTileTransitions();
  u8 guid[16];
  id.ToBytes(guid);
  const CNarrowString fileName = FileSystem().GetNameByGuid(guid);
  CFileEntry entry;
  if (fileName.Length() == 0 || !FileSystem().Lookup(fileName.Text(), &entry)) return FailLoad();
  auto* file = new CVirtualFile();
  if (!file->Open(fileName.Text(), kModeRead)) {
    delete file;
    return FailLoad();
  }
  CArchiveStream stream(file);
  CNarrowString name;
  // With the V5 tag in the directory entry, the data starts at the terrain type and the name comes
  // from the file name. Otherwise the stream must begin with the V4 tag word, followed by the
  // name.
  if (entry.tag == kTerrainSetTagV5) {
    name = SetNameFromFileName(fileName);
  } else {
    u32 tagWord = 0;
    stream.ReadU32(tagWord);
    if (!stream.IsGood() || tagWord != kTerrainSetTagV4) return FailLoad();
    ReadNarrowString(stream, name);
  }
  u8 terrainType = 0;
  stream.ReadU8(terrainType);
  // A key's position in the list is its tile number, so the order in the file matters; 0xFFFF ends
  // the list early.
  for (u32 n = 0; n < u32(kMaxTerrainTiles) && stream.IsGood(); ++n) {
    u16 key = 0;
    stream.ReadU16(key);
    if (!stream.IsGood() || key == 0xFFFF) break;
    AddTileTransition(key, n);
  }
  CNarrowString environment;
  ReadNarrowString(stream, environment);
  if (!stream.IsGood()) return FailLoad();
  // The masks are optional: a file that ends after the environment name still loads, with both
  // masks 0.
  u32 maskA = 0;
  u32 maskB = 0;
  stream.ReadU32(maskA);
  if (stream.IsGood())
    stream.ReadU32(maskB);
  else
    maskA = 0;
  stream.Close();
  terrainSet.name = name;
  terrainSet.terrainType = terrainType;
  terrainSet.surfaceMaskA = maskA;
  terrainSet.surfaceMaskB = maskB;
  // The rebuild runs once the new type and masks are in place, and the id is set only after it.
  RebuildAllCellMaps(nullptr, 0);
  terrainSet.id = id;
  FormatString(terrainSet.environmentPath, "Terrains\\%s.tex", environment.Text());
  const i32 answer = terrainEnvironment->ReadLevelEnvironment(terrainSet.environmentPath.Text());
  loadingProgress->AdvanceLoadingProgress(1);
  return answer;
}
