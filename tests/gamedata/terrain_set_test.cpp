// Loading terrain-set files by GUID: both tag forms, optional masks, the pattern list's end,
// refused files and the current id.
#include "gamedata/terrain_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_system.h"
#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "gamedata/level_services.h"
#include "gamedata/worlds.h"
#include "gamedata/tile_transitions.h"
#include "data_writers/le_bytes.h"
#include "support/scoped_service.h"
#include "support/wd_archive_writer.h"

namespace {

using testing_support::PutU16;
using testing_support::PutU32;

// Writes small terrain-set files into a temporary folder, loads them by GUID and checks the
// resulting global terrain set, its tile transitions and the calls made on the way. A file
// description is turned into body bytes, wrapped in a header and registered with the file system,
// which gives the id that the load takes. One recording object stands in for both the environment
// reader and the progress display. The current id, the transitions, the world slot and the file
// system are global, so the fixture resets them around the tests.
struct TerrainSetFile {
  u32 recordedTag = kTerrainSetTagV5;
  u32 tagWord = kTerrainSetTagV4;
  std::string setName = "Marsh";
  u8 terrainType = 3;
  std::vector<u16> patterns;
  bool terminate = true;
  bool withEnvironment = true;
  std::string environment = "Sand";
  i32 masks = 2;  // how many of the two masks follow
};

// Text is stored as a 32-bit byte count followed by the characters, with no terminating zero.
void PutText(std::vector<u8>& out, const std::string& text) {
  PutU32(out, u32(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

// The body's layout depends on the tag recorded in the header: with the V5 tag it starts directly
// at the terrain type, otherwise a tag word and the set's name come first. The switches leave out
// the tail, so that a test can make a file that ends early.
std::vector<u8> Body(const TerrainSetFile& f) {
  std::vector<u8> out;
  if (f.recordedTag != kTerrainSetTagV5) {
    PutU32(out, f.tagWord);
    PutText(out, f.setName);
  }
  out.push_back(f.terrainType);
  for (u16 p : f.patterns) PutU16(out, p);
  if (f.terminate) PutU16(out, 0xFFFF);
  if (!f.withEnvironment) return out;
  PutText(out, f.environment);
  if (f.masks > 0) PutU32(out, 0x0F);
  if (f.masks > 1) PutU32(out, 0xF0);
  return out;
}

CInt4 IdOf(const fixture::Guid& guid) { return CInt4::FromBytes(guid.data()); }

// LoadTerrainSet hands this answer back as its own result, which lets the tests tell a real load
// (7) from an id that is already current (1) and from a refusal (0).
i32 environmentAnswer = 7;
i32 rebuilds = 0;
std::vector<std::string> environments;
std::vector<i32> steps;

// Every rebuild of the world's ground layer reports progress 11 last, so those reports count
// the rebuilds; the terrain set's own report (1) is the one kept in steps.
struct CRecordingLoader : ITerrainEnvironment, ILoadingProgress {
  i32 ReadLevelEnvironment(const char* path) override {
    environments.push_back(path);
    return environmentAnswer;
  }
  void AdvanceLoadingProgress(i32 step) override {
    if (step == 11) ++rebuilds;
    if (step < 8) steps.push_back(step);
  }
};

class TerrainSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetVirtualFileSystem();
    ClearTerrainSetId();
    rebuilds = 0;
    environments.clear();
    steps.clear();
    world.rect = {0, 0, 8, 8};
    worlds[0] = &world;
  }
  void TearDown() override {
    // The level is a member of the fixture, so the global slot must let go of it before it is
    // destroyed.
    worlds[0] = nullptr;
    ClearTerrainSetId();
    ResetTileTransitions();
    ResetVirtualFileSystem();
  }

  // Declared before the two services because they are bound to it; members are built in this order
  // and destroyed in reverse, so the loader outlives both.
  CRecordingLoader loader;
  testing_support::ScopedService<ITerrainEnvironment> environment{terrainEnvironment, loader};
  testing_support::ScopedService<ILoadingProgress> progress{loadingProgress, loader};
  CLevel world;

  // The GUID is made from the seed, so files within one test need different seeds to get different
  // ids.
  CInt4 Put(const std::string& name, const TerrainSetFile& file, u8 seed) {
    fixture::HeaderParts header;
    header.name = name;
    header.tag = file.recordedTag;
    header.guid = fixture::MakeGuid(seed);
    const std::string relative = "Terrains\\" + name + ".dat";
    fixture::WriteHostFile(folder.HostOf(relative), fixture::LooseFile(header, Body(file)),
                           fixture::FileTimeFromUnix(1600000000));
    FileSystem().AddFile(folder.Game().c_str(), relative.c_str());
    return IdOf(*header.guid);
  }

  fixture::TempFolder folder;
};

TEST_F(TerrainSetTest, VersionFiveTakesTheFileNameAndBothMasks) {
  TerrainSetFile file;
  file.patterns = {0x001, 0x200, 0xFFF};
  const CInt4 id = Put("Desert", file, 1);
  ASSERT_EQ(LoadTerrainSet(id), 7);
  EXPECT_EQ(terrainSet.id, id);
  EXPECT_STREQ(terrainSet.name.Text(), "Desert");
  EXPECT_EQ(terrainSet.terrainType, 3);
  EXPECT_EQ(terrainSet.surfaceMaskA, 0x0Fu);
  EXPECT_EQ(terrainSet.surfaceMaskB, 0xF0u);
  EXPECT_EQ(environments, std::vector<std::string>{"Terrains\\Sand.tex"});
  EXPECT_EQ(rebuilds, 1);
  EXPECT_EQ(steps, std::vector<i32>{1});
  const u16* words = nullptr;
  // Tiles 0 and 1 share the canonical pattern 0x001, in file order.
  ASSERT_EQ(GetTileTransitionEntry(0x001, &words), 2);
  EXPECT_EQ(words[0], 0);
  // Pattern 0x200 becomes 0x001 by transform 3, and the transform is kept above the nine bits of
  // the tile number: 3 << 9 | 1 = 1537.
  EXPECT_EQ(words[1], u16(3 << 9 | 1));

  // The id is already current, so the load returns early with 1 and the rebuild count stays the
  // same.
  EXPECT_EQ(LoadTerrainSet(id), 1);
  EXPECT_EQ(rebuilds, 1);
}

TEST_F(TerrainSetTest, VersionFourReadsItsNameAndMissingMasksAreZero) {
  TerrainSetFile file;
  file.recordedTag = kTerrainSetTagV4;
  file.masks = 0;
  file.patterns = {0x049};
  ASSERT_EQ(LoadTerrainSet(Put("Any", file, 2)), 7);
  EXPECT_STREQ(terrainSet.name.Text(), "Marsh");
  EXPECT_EQ(terrainSet.surfaceMaskA, 0u);
  EXPECT_EQ(terrainSet.surfaceMaskB, 0u);
}

TEST_F(TerrainSetTest, FullPatternListNeedsNoTerminator) {
  TerrainSetFile file;
  // The values 0 to 7 repeat 64 times over the 512 tiles, so pattern 0 ends up with 64 entries.
  for (u16 n = 0; n < 512; ++n) file.patterns.push_back(u16(n & 7));
  file.terminate = false;
  ASSERT_EQ(LoadTerrainSet(Put("Full", file, 3)), 7);
  const u16* words = nullptr;
  EXPECT_EQ(GetTileTransitionEntry(0x000, &words), 64);
  // The environment name follows the last pattern directly; reading it correctly shows that no
  // word was consumed as a terminator.
  EXPECT_EQ(environments, std::vector<std::string>{"Terrains\\Sand.tex"});
}

TEST_F(TerrainSetTest, RefusedFilesClearTheCurrentId) {
  TerrainSetFile good;
  good.patterns = {0x001};
  const CInt4 goodId = Put("Good", good, 4);
  TerrainSetFile wrongTag = good;
  wrongTag.recordedTag = kTerrainSetTagV4;
  // The V4 tag in the header makes the body carry this word, which differs from the V4 tag
  // expected there.
  wrongTag.tagWord = 0x03004454;
  TerrainSetFile cut = good;
  cut.withEnvironment = false;
  // The third id belongs to no registered file, so a failed lookup is covered beside the two bad
  // bodies.
  const CInt4 refused[] = {Put("WrongTag", wrongTag, 5), Put("Cut", cut, 6), IdOf(fixture::MakeGuid(7))};
  for (const CInt4& id : refused) {
    // The good set is loaded before each refusal so that there is an id to clear. The answer 7
    // instead of 1 also proves that the previous round cleared it.
    ASSERT_EQ(LoadTerrainSet(goodId), 7);
    EXPECT_EQ(LoadTerrainSet(id), 0);
    EXPECT_EQ(terrainSet.id, CInt4());
  }
  // Three rounds give three rebuilds, all from the good set; the refused files add none.
  EXPECT_EQ(rebuilds, 3);
  // With the id cleared the good set really loads again.
  EXPECT_EQ(LoadTerrainSet(goodId), 7);
  EXPECT_EQ(rebuilds, 4);
}

}  // namespace
