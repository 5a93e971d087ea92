// Level files: the version 4 round trip with its stream header, version 3 fixtures, the size
// and border rules, the terrain-set fallback and hostile bodies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "core/stream_header.h"
#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "gamedata/level_files.h"
#include "support/level_writer.h"
#include "support/stream_buffers.h"

using testing_support::BuildLevelBody;
using testing_support::LevelFixture;
using testing_support::OwnedBuffer;

namespace {

// Builds level bodies in memory, runs them through the writer and the readers, and compares the
// results by field or by byte. A CLevel carries settings such as rectangle, name and border, while
// the cells live in the global cellMaps, which the tests share and do not restore, so a test must
// fill or load the cells it checks. Data goes from PaintPattern through SaveLevel to a byte vector
// and comes back through LoadBody. A version 3 body starts with a tag word that ReadContentVersion
// must take off before the size is read; a version 4 body starts with its size.
void PaintPattern(const CLevel& level) {
  for (i32 y = level.rect.y0; y < level.rect.y1; ++y) {
    for (i32 x = level.rect.x0; x < level.rect.x1; ++x) {
      i32 i = CellIndex(x, y);
      cellMaps.altitude[i] = u16(1000 + x * 7 + y);
      // Tile 10 lies only where x equals y. In the rectangle 16..80 by 32..80 that is the 48 cells
      // from (32, 32) to (79, 79).
      cellMaps.tile[i] = u8(x == y ? 10 : 64);
      cellMaps.surface[i] = u8((x + y) & 7);
      cellMaps.cellValue[i] = u8(x ^ y);
      // The top three bits are constant and x * 3 stays far below them: x = 79 gives 0xE0ED.
      cellMaps.heightLayer[i] = u16(0xE000 | (x * 3));
    }
  }
}

// Wipes the five maps that PaintPattern fills, so values found after a load must come from the
// file. The floor maps are left as they are. sizeof gives the full size here because the maps are
// arrays, not pointers.
void ClearMaps() {
  std::memset(cellMaps.altitude, 0, sizeof cellMaps.altitude);
  std::memset(cellMaps.tile, 0, sizeof cellMaps.tile);
  std::memset(cellMaps.surface, 0, sizeof cellMaps.surface);
  std::memset(cellMaps.cellValue, 0, sizeof cellMaps.cellValue);
  std::memset(cellMaps.heightLayer, 0, sizeof cellMaps.heightLayer);
}

// Gives the stream header and body as one byte vector. The stream works on the buffer through
// pointers, so the buffer is declared outside its scope, and the bytes are taken only after Close.
// The body is checked with EXPECT because ASSERT cannot be used in a function that returns a
// value.
std::vector<u8> SaveLevel(const CLevel& level, const u8 guid[16]) {
  OwnedBuffer buffer;
  {
    CMemoryStream stream(&buffer.data, &buffer.size, kModeWrite);
    stream.WriteStreamHeader(guid, "TestLevel", kLevelTagV4, false);
    EXPECT_TRUE(WriteLevelFileBody(level, stream));
    stream.Close();
  }
  return buffer.Bytes();
}

// Reads width and height, then the body, as the loaders do.
i32 LoadBody(CLevel& level, CStream& stream, u32 version, i32 originX, i32 originY) {
  // The stream must stand on the width. The version goes on in the top byte of a word, as in the
  // content tags: 4 becomes 0x04000000. The origin comes from the caller, as the body's leading
  // words give only a size. The result is 1 for a loaded level and 0 for a refused one.
  u32 width = 0;
  u32 height = 0;
  stream.ReadU32(width).ReadU32(height);
  u8 noId[16] = {};
  return level.LoadLevelFile(stream, noId, i32(width), i32(height), version << 24, originX,
                             originY);
}

TEST(LevelFiles, EmptyLevelRoundTripsByteExact) {
  CLevel level;
  ASSERT_EQ(level.CreateEmpty(64, 48, 16, 32), 1);
  EXPECT_EQ(level.terrainChanged, 1u);
  EXPECT_EQ(cellMaps.altitude[CellIndex(16, 32)], 2048);
  // The rectangle's ends are exclusive: 16 + 64 and 32 + 48 are both 80, so (79, 79) is the last
  // cell.
  EXPECT_EQ(cellMaps.floor[1][CellIndex(79, 79)], 2560);
  EXPECT_EQ(cellMaps.tile[CellIndex(20, 40)], 64);
  level.name = "Empty";
  level.borderWidth = 8;
  // Painting has to follow CreateEmpty, which puts its own starting values in the maps.
  PaintPattern(level);
  u8 guid[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  std::vector<u8> saved = SaveLevel(level, guid);

  StreamHeaderInfo header;
  ASSERT_TRUE(ReadMemoryStreamHeader(saved.data(), u32(saved.size()), &header));
  EXPECT_EQ(header.contentTag, kLevelTagV4);
  EXPECT_EQ(std::memcmp(header.guid, guid, 16), 0);

  ClearMaps();
  // The stream header is cut off here because LoadBody expects the body's width first.
  OwnedBuffer body(std::vector<u8>(saved.begin() + header.headerLength, saved.end()));
  CMemoryStream in(&body.data, &body.size, kModeRead);
  CLevel loaded;
  ASSERT_EQ(LoadBody(loaded, in, 4, 16, 32), 1);
  EXPECT_EQ(loaded.rect, (CCellRect{16, 32, 80, 80}));
  // Halfway between columns 16 and 80.
  EXPECT_EQ(loaded.centreColumn, 48);
  EXPECT_EQ(loaded.borderWidth, 8);
  EXPECT_EQ(loaded.terrainChanged, 0u);
  EXPECT_EQ(loaded.layer1FloorFlag, 1u);  // the diagonal carries floor pieces
  EXPECT_TRUE(loaded.name == "Empty");
  // The painted altitude here is 1000 + 20 * 7 + 40 = 1180. ClearMaps did not touch the floor, so
  // this match shows that loading worked the floor out anew.
  EXPECT_EQ(cellMaps.floor[0][CellIndex(20, 40)], cellMaps.altitude[CellIndex(20, 40)]);
  // A second save with the same guid compares name, border, sea level and cells at once, since a
  // field lost in loading would change the bytes.
  EXPECT_EQ(SaveLevel(loaded, guid), saved);
}

// Expected bytes of the level file body (version 4), laid out by the test support's
// own builder with every cell of every map given row by row.
TEST(LevelFiles, TheBodyFollowsTheFieldTable) {
  CLevel level;
  ASSERT_EQ(level.CreateEmpty(32, 16, 16, 32), 1);
  level.name = "Expected";
  level.borderWidth = 3;
  // The two bytes differ, so a swapped byte order would show.
  level.seaLevel = 0x0777;
  PaintPattern(level);

  LevelFixture fixture;
  fixture.version = 4;
  fixture.width = 32;
  fixture.height = 16;
  fixture.border = 3;
  fixture.name = "Expected";
  // Asked for at run time, so the expected bytes hold whichever terrain set is current.
  GetCurrentTerrainSetGuid(fixture.terrainSetId);
  fixture.seaLevel = 0x0777;
  // Rows are the outer loop because the body stores each map row by row. The first altitude is
  // that of cell (16, 32): 1000 + 112 + 32 = 1144.
  for (i32 y = 32; y < 48; ++y) {
    for (i32 x = 16; x < 48; ++x) {  // the pattern of PaintPattern, worked out here again
      fixture.altitudes.push_back(u16(1000 + x * 7 + y));
      fixture.tiles.push_back(u8(x == y ? 10 : 64));
      fixture.surfaces.push_back(u8((x + y) & 7));
      fixture.cellValues.push_back(u8(x ^ y));
      fixture.heightLayers.push_back(u16(0xE000 | (x * 3)));
    }
  }
  OwnedBuffer buffer;
  {
    CMemoryStream out(&buffer.data, &buffer.size, kModeWrite);
    ASSERT_TRUE(WriteLevelFileBody(level, out));
    out.Close();
  }
  EXPECT_EQ(buffer.Bytes(), BuildLevelBody(fixture));
}

TEST(LevelFiles, VersionThreeFixtureLoads) {
  LevelFixture fixture;
  OwnedBuffer body(BuildLevelBody(fixture));
  CMemoryStream in(&body.data, &body.size, kModeRead);
  // With a recorded tag of 0 the version is taken from the body's first word. This call also moves
  // the stream on to the width, where LoadBody has to start.
  ASSERT_EQ(ReadContentVersion(in, 0, kLevelTagV3, 4, 4), 3u);
  CLevel level;
  ASSERT_EQ(LoadBody(level, in, 3, 0, 0), 1);
  EXPECT_EQ(level.seaLevel, 1900);
  EXPECT_EQ(cellMaps.altitude[CellIndex(31, 31)], 2100);
  EXPECT_EQ(cellMaps.heightLayer[CellIndex(5, 5)], 0x2005);
  EXPECT_EQ(cellMaps.cellValue[CellIndex(0, 0)], 7);
  EXPECT_EQ(level.layer1FloorFlag, 0u);
}

TEST(LevelFiles, TheDisplayNameIsTheKeysTranslation) {
  // The name is the key's translation: a key without a translation shows itself.
  LevelFixture fixture;
  fixture.name = "translateLevelWithoutText";
  OwnedBuffer body(BuildLevelBody(fixture));
  CMemoryStream in(&body.data, &body.size, kModeRead);
  ASSERT_EQ(ReadContentVersion(in, 0, kLevelTagV3, 4, 4), 3u);
  CLevel level;
  ASSERT_EQ(LoadBody(level, in, 3, 0, 0), 1);
  EXPECT_TRUE(level.displayName == u"translateLevelWithoutText");
}

// A recorded tag that is not 0 decides alone and must be the version 4 tag. The body word counts
// only when nothing is recorded, and then it must be the version 3 tag. So 0x0300444C gives 3 as a
// body word but 0 as a recorded tag.
TEST(LevelFiles, ContentTags) {
  struct Case {
    u32 recorded;
    u32 bodyWord;
    u32 version;
  } cases[] = {
      {0x0400444C, 0, 4},           {0x0500444C, 0, 0},          {0x0400444D, 0, 0},
      {0, 0x0300444C, 3},           {0, 0x0400444C, 0},          {0x0300444C, 0, 0},
      {0x0401444C, 0, 0},           {0x0480444C, 0, 0},  // not known content tags
  };
  for (const Case& c : cases) {
    // The word is laid out low byte first: 0x0300444C becomes 4C 44 00 03.
    OwnedBuffer body(std::vector<u8>{u8(c.bodyWord), u8(c.bodyWord >> 8), u8(c.bodyWord >> 16),
                                     u8(c.bodyWord >> 24)});
    CMemoryStream in(&body.data, &body.size, kModeRead);
    EXPECT_EQ(ReadContentVersion(in, c.recorded, kLevelTagV3, 4, 4), c.version)
        << std::hex << c.recorded << " " << c.bodyWord;
  }
}

// Twice the border must stay below the smaller side: 31 passes on 64 cells, 32 does not, not even
// on 64 by 128. Sizes and origins go in steps of 16, so width 40 and origins 8 and 200 are
// refused, although 200 + 48 would fit the 256 grid. The border 0xFFFFFFFF would be -1 if taken as
// signed and so pass as a small one.
TEST(LevelFiles, SizeAndBorderRules) {
  struct Case {
    u32 width, height, border;
    i32 originX, originY;
    i32 result;
  } cases[] = {
      {64, 64, 31, 0, 0, 1},  {64, 64, 32, 0, 0, 0},    {64, 128, 32, 0, 0, 0},
      {64, 64, 0, 0, 0, 1},   {48, 64, 4, 200, 0, 0},   {40, 64, 4, 0, 0, 0},
      {64, 64, 4, 8, 0, 0},   {256, 256, 16, 0, 0, 1},  {64, 64, 0xFFFFFFFF, 0, 0, 0},
  };
  for (const Case& c : cases) {
    LevelFixture fixture;
    fixture.version = 4;
    fixture.width = c.width;
    fixture.height = c.height;
    fixture.border = c.border;
    OwnedBuffer body(BuildLevelBody(fixture));
    CMemoryStream in(&body.data, &body.size, kModeRead);
    CLevel level;
    EXPECT_EQ(LoadBody(level, in, 4, c.originX, c.originY), c.result)
        << c.width << "x" << c.height << " border " << c.border << " at " << c.originX;
  }
}

TEST(LevelFiles, HostileBodiesAreRefused) {
  LevelFixture fixture;
  fixture.version = 4;
  std::vector<u8> good = BuildLevelBody(fixture);
  // A name length of 0xFFFFFFFF, and a body cut short in its maps.
  std::vector<u8> hugeName(good.begin(), good.begin() + 12);
  // The three words kept before this are width, height and border, so these bytes stand where the
  // name length is read. Only 64 bytes follow the claimed 4294967295.
  hugeName.insert(hugeName.end(), {0xFF, 0xFF, 0xFF, 0xFF});
  hugeName.insert(hugeName.end(), 64, 0);
  std::vector<u8> cut(good.begin(), good.begin() + good.size() / 2);
  for (const std::vector<u8>& bytes : {hugeName, cut}) {
    OwnedBuffer body(bytes);
    CMemoryStream in(&body.data, &body.size, kModeRead);
    CLevel level;
    EXPECT_EQ(LoadBody(level, in, 4, 0, 0), 0);
  }
}

TEST(LevelFiles, HeaderReaderChecksBorderAndNames) {
  // A refusal by rule leaves the stream good, an overlong name marks it failed, and missing bytes
  // leave it at its end. The kept sizes stop inside one field: 12 + 4 + 9 + 8 = 33 covers three
  // words, the name with its length and 8 of the 16 id bytes, while the version 3 sum of 31 also
  // counts the tag word and ends 2 bytes into the 4-byte count.
  struct Case {
    const char* what;
    u32 version;
    u32 border;
    size_t nameBytes;
    size_t keptBytes;  // 0: the whole body
    bool read;
    u32 state;
  } cases[] = {
      {"version 4", 4, 4, 9, 0, true, kStreamGood},
      {"version 3, named terrain set", 3, 4, 9, 0, true, kStreamGood},
      {"name at the cap", 4, 4, kMaxLevelNameBytes, 0, true, kStreamGood},
      {"border as wide as half the level", 4, 16, 9, 0, false, kStreamGood},
      {"name above the cap", 4, 4, kMaxLevelNameBytes + 1, 0, false, kStreamFailed},
      {"terrain-set id cut short", 4, 4, 9, 12 + 4 + 9 + 8, false, kStreamEnd},
      {"terrain-set name count cut short", 3, 4, 9, 4 + 12 + 4 + 9 + 2, false, kStreamEnd},
  };
  for (const Case& c : cases) {
    LevelFixture fixture;
    fixture.version = c.version;
    fixture.border = c.border;
    fixture.name = std::string(c.nameBytes, 'n');
    std::vector<u8> bytes = BuildLevelBody(fixture);
    if (c.keptBytes) bytes.resize(c.keptBytes);
    OwnedBuffer body(bytes);
    CMemoryStream in(&body.data, &body.size, kModeRead);
    if (c.version == 3) {
      ASSERT_EQ(ReadContentVersion(in, 0, kLevelTagV3, 4, 4), 3u);
    }
    CLevelFileHeader header;
    EXPECT_EQ(ReadLevelFileHeader(in, c.version, header), c.read) << c.what;
    EXPECT_EQ(in.GetState(), c.state) << c.what;
    if (!c.read) continue;
    EXPECT_EQ(header.width, 32u) << c.what;
    EXPECT_EQ(header.border, 4u) << c.what;
    EXPECT_EQ(header.name.Length(), i32(c.nameBytes)) << c.what;
    // Reading the first altitude straight after the header shows that the reader stopped exactly
    // where the maps begin, in both versions.
    u16 firstAltitude = 0;
    in.ReadU16(firstAltitude);
    EXPECT_EQ(firstAltitude, fixture.altitude) << c.what;
  }
}

// Sides must be above 0 and, like the origin, multiples of 16, and the rectangle must end within
// 256 cells: 208 + 64 = 272 is too far, while 256 by 256 at 0 just fits.
TEST(LevelFiles, CreateEmptyRefusesRectanglesOffTheGrid) {
  struct Case {
    i32 width, height, x, y, result;
  } cases[] = {{96, 96, 0, 0, 1}, {100, 96, 0, 0, 0}, {64, 64, 208, 0, 0},
               {0, 64, 0, 0, 0},  {64, 64, 8, 0, 0},  {256, 256, 0, 0, 1}};
  for (const Case& c : cases) {
    CLevel level;
    EXPECT_EQ(level.CreateEmpty(c.width, c.height, c.x, c.y), c.result) << c.width << " " << c.x;
  }
}

TEST(LevelFiles, UnknownTerrainSetFallsBackToTheDefault) {
  // No file system entries: the fallback finds no default either, so the id is all zero.
  u8 guid[16] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  // The id is replaced in place; the nines make an untouched array show up.
  ResolveTerrainSetGuid(guid);
  for (u8 byte : guid) EXPECT_EQ(byte, 0);
}

}  // namespace
