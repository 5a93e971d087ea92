// The terrain renderer core: the start-up pools and tables, the level start with and without
// a water cube and with a failing render path, the draw entry, the block reads of the file
// loader, the visible-area and marker getters, the slope vector and the lighting vectors of a
// grid point.
#include "terrain/terrain_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "platform/diagnostics.h"
#include "platform/window.h"
#include "render/render_device.h"
#include "data_writers/dds_writer.h"
#include "support/null_render_device.h"
#include "support/texture_files.h"
#include "terrain/terrain_batch_sets.h"

namespace {

using testing_support::NullRenderDevice;

// The problem reporter below captures nothing, so it reaches the lines it collects through this
// function.
std::vector<std::string>& ShownBoxes() {
  static std::vector<std::string> lines;
  return lines;
}
// Held while a line is added, so that reports from different threads do not damage the vector.
std::mutex gShownBoxesLock;

std::vector<u32>& PathDrawFlags() {
  static std::vector<u32> flags;
  return flags;
}

class TerrainCoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests replace function members of these global paths and change flag 0, so both paths
    // and the flag are saved here and put back in TearDown.
    savedShader = ShaderTerrainPath;
    savedFixed = FixedTerrainPath;
    savedFlags[0] = terrainPathFlags[0];
    ShownBoxes().clear();
    PathDrawFlags().clear();
    // Ends whatever video an earlier test left running, so that the start below is a fresh
    // headless one.
    platform::ShutdownVideo();
    ASSERT_TRUE(platform::InitVideo(platform::VideoBackEndKind::Headless));
    platform::SetProblemReporter([](const char* line) {
      std::lock_guard<std::mutex> guard(gShownBoxesLock);
      ShownBoxes().push_back(line);
    });
  }
  void TearDown() override {
    // Shutdown keeps the arrows texture to the process's end, so it is released by hand. A bump
    // texture left over could spoil the test that expects none after Startup.
    CTerrainX::Shutdown();
    CTerrainX::Textures().shade.Release();
    CTerrainX::Textures().bump.Release();
    CTerrainX::Textures().arrows.Release();
    platform::SetProblemReporter(nullptr);
    platform::ShutdownVideo();
    ShaderTerrainPath = savedShader;
    FixedTerrainPath = savedFixed;
    terrainPathFlags[0] = savedFlags[0];
    // Init leaves its chosen path here, and that copy may hold a test's own functions even after
    // the two globals are restored.
    CTerrainX::renderPath = CTerrainRenderPath();
  }
  CTerrainRenderPath savedShader;
  CTerrainRenderPath savedFixed;
  u32 savedFlags[1] = {};
  fixture::TextureFiles files;
};

TEST_F(TerrainCoreTest, StartupFillsThePoolsTexturesAndTables) {
  for (const char* name : {"Textures\\Symbolic.tex", "Textures\\TerrainBump.tex", "Textures\\Arrows.tex",
                           "Textures\\resource.tex"}) {
    files.Put(name);
  }
  // With flag 0 set, Startup also loads the bump texture; the next test shows the other side.
  terrainPathFlags[0] = 1;
  // Set before Startup to show that the start fills the colour table anew: marker 5 reads 1.0 in
  // its first component afterwards, not 0.25.
  CTerrainX::SetMarkerColour(5, 0.25f, 0.5f, 0.75f);
  CTerrainX::Startup();
  for (u32 kind = 0; kind < kTerrainKindCount; ++kind) {
    EXPECT_EQ(TerrainBatchSet.BatchCount(kind), 20u) << kind;
    EXPECT_EQ(TerrainBatchSet.InUse(kind), 0u) << kind;
  }
  // The quad set has its 20 batches from the start; the last one is checked as well, so the slots
  // are filled and not just counted.
  EXPECT_EQ(EffectQuadSet.batches.GetSize(), 20);
  EXPECT_NE(EffectQuadSet.batches[19].Get(), nullptr);
  EXPECT_EQ(EffectQuadSet.cap, 20u);
  EXPECT_NE(TerrainTriangleSet.Batch(19), nullptr);
  for (const CRefPtr<CTexture>* held : {&CTerrainX::Textures().symbol, &CTerrainX::Textures().bump, &CTerrainX::Textures().arrows,
                                        &CTerrainX::Textures().resource}) {
    EXPECT_NE(held->Get(), nullptr);
  }
  // No file was put for the shade texture, so Startup makes it by itself, as a single image of 256
  // by 256.
  ASSERT_NE(CTerrainX::Textures().shade.Get(), nullptr);
  ASSERT_EQ(CTerrainX::Textures().shade->images.GetSize(), 1);
  EXPECT_EQ(CTerrainX::Textures().shade->images[0]->width, 256u);
  EXPECT_EQ(CTerrainX::Textures().shade->images[0]->height, 256u);
  // 256 * 256, one light for each cell of the grid.
  EXPECT_EQ(CTerrainX::cellLights.GetSize(), 65536);
  EXPECT_EQ(CTerrainX::gridWidth, 256);
  EXPECT_EQ(CTerrainX::MarkerColour(5)[0], 1.0f);
  EXPECT_EQ(CTerrainX::MarkerColour(62)[2], 1.0f);

  // TearDown calls Shutdown again after this, so a second call in a row has to work.
  CTerrainX::Shutdown();
  EXPECT_EQ(CTerrainX::Textures().symbol.Get(), nullptr);
  EXPECT_EQ(CTerrainX::Textures().resource.Get(), nullptr);
  EXPECT_EQ(CTerrainX::Textures().shade.Get(), nullptr);
  EXPECT_NE(CTerrainX::Textures().arrows.Get(), nullptr);  // kept to the process's end
}

TEST_F(TerrainCoreTest, WithoutVertexShadersNoBumpTextureIsLoaded) {
  // The file is there, so a null texture below comes from the flag and not from a failed load.
  files.Put("Textures\\TerrainBump.tex");
  terrainPathFlags[0] = 0;
  CTerrainX::Startup();
  EXPECT_EQ(CTerrainX::Textures().bump.Get(), nullptr);
}

TEST_F(TerrainCoreTest, TheLevelStartsWithOrWithoutItsCubeAndAFailingPathInitShowsTheBox) {
  NullRenderDevice device;
  // Added before Create, so that the device offers cube textures in this format from the
  // beginning.
  device.fixture.formats.push_back({0, platform::gfx::kResourceCubeTexture, platform::gfx::kFormatA8R8G8B8});
  ASSERT_EQ(device.Create(), 1u);
  terrainPathFlags[0] = 1;
  // No cube file exists yet. A level without one is normal: no texture and no message.
  CTerrainX::Init();
  EXPECT_EQ(CTerrainX::Textures().cube.Get(), nullptr);
  EXPECT_TRUE(ShownBoxes().empty());
  EXPECT_EQ(CTerrainX::loadBuffer.GetSize(), 0);

  testing_support::DdsCubeLayout layout;
  for (auto& face : layout.faces) face = testing_support::DdsFacePixels(4, 1, [](u32, u32, u32) { return 0xFF204060u; });
  files.Put("WaterResources\\CubeTexture.dds", testing_support::WriteDdsCube(layout));
  CTerrainX::Init();
  EXPECT_NE(CTerrainX::Textures().cube.Get(), nullptr);

  std::vector<u8> cut = testing_support::WriteDdsCube(layout);
  // Half a file cannot be loaded. The cube of the previous level must not remain in its place, and
  // the failure is still no reason for the box.
  cut.resize(cut.size() / 2);
  files.Put("WaterResources\\CubeTexture.dds", cut);
  CTerrainX::Init();
  EXPECT_EQ(CTerrainX::Textures().cube.Get(), nullptr);
  EXPECT_TRUE(ShownBoxes().empty());

  // Any answer but 0 would do as a failure here; flag 0 cleared makes Init choose this path.
  FixedTerrainPath.init = [] { return 3; };
  terrainPathFlags[0] = 0;
  CTerrainX::Init();
  ASSERT_EQ(ShownBoxes().size(), 1u);
  EXPECT_EQ(ShownBoxes()[0], "uuppsss..: YOU'RE SUCKED!!!");
  terrainPathFlags[0] = 1;
  CTerrainX::Init();  // the shader path's init always succeeds
  // Still the one box from before, so the changed fixed path was not asked this time.
  EXPECT_EQ(ShownBoxes().size(), 1u);
}

TEST_F(TerrainCoreTest, TheDrawSetsItsStatesAndHandsTheFlagsToThePathOfTheLastInit) {
  NullRenderDevice device;
  ASSERT_EQ(device.Create(), 1u);
  ShaderTerrainPath.draw = [](u32 flags) { PathDrawFlags().push_back(flags); };
  // The added 0x100 marks calls that went to the fixed path, so the recorded numbers tell which
  // path drew.
  FixedTerrainPath.draw = [](u32 flags) { PathDrawFlags().push_back(flags | 0x100); };
  terrainPathFlags[0] = 1;
  CTerrainX::Init();
  terrainPathFlags[0] = 0;  // a later device change waits for the next level
  device.log.clear();
  CTerrainX::Draw(kTerrainDrawGround | kTerrainDrawUnderwater);
  CTerrainX::Draw(kTerrainDrawWater);
  // Ground and underwater together are 6, water is 1. Both arrive unchanged and without 0x100, so
  // the shader path drew although the flag was cleared after Init.
  EXPECT_EQ(PathDrawFlags(), (std::vector<u32>{6, 1}));
  // The record is kept and put back after the first query, so that the second one also searches
  // the full log.
  const platform::gfx::GfxCallLog drawn = device.log;
  // Twelve calls for each of the two draws.
  EXPECT_EQ(device.Calls("SetTextureStageState").size(), 2u * 4 * 3);
  device.log = drawn;
  bool zWrite = false;
  for (const std::vector<u32>& call : device.Calls("SetRenderState")) {
    // One call that turns depth writing on is enough, whatever else the draws set. The size is
    // tested first, so a shorter entry is never read past its end.
    zWrite = zWrite || (call.size() >= 2 && call[0] == platform::gfx::kRsZWriteEnable && call[1] == 1);
  }
  EXPECT_TRUE(zWrite);
}

// Blocks are 4096 bytes and only a short read ends the loop. A file of 4096 therefore takes a
// second, empty read, while 4097 ends with a read of one byte. 12288 is three full blocks and an
// empty read, and just meets its limit. With 12289 the fourth read brings one byte too many, and
// everything read so far is dropped: total 0 and an empty buffer.
TEST(TerrainFileBlocks, ReadsInBlocksUntilAShortReadAndRefusesWhatPassesTheLimit) {
  const struct {
    u32 size;
    u32 limit;
    u32 reads;
    u32 total;
  } cases[] = {
      {0, kTerrainLoadLimit, 1, 0},       {100, kTerrainLoadLimit, 1, 100}, {4096, kTerrainLoadLimit, 2, 4096},
      {4097, kTerrainLoadLimit, 2, 4097}, {12288, 12288, 4, 12288},         {12289, 12288, 4, 0},
  };
  for (const auto& c : cases) {
    std::vector<u8> bytes(c.size);
    for (u32 i = 0; i < c.size; ++i) bytes[i] = u8(i * 7 + 1);
    u8* data = bytes.data();
    u32 size = c.size;
    CMemoryStream stream(&data, &size, kModeRead);
    CByteArray buffer;
    // A start value that no case expects, so the total must be written even when it is 0.
    u32 total = 99;
    EXPECT_EQ(ReadTerrainFileBlocks(stream, buffer, c.limit, &total), c.reads) << c.size;
    ASSERT_EQ(total, c.total) << c.size;
    ASSERT_EQ(u32(buffer.GetSize()), c.total) << c.size;
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), bytes.begin())) << c.size;
  }
}

TEST(TerrainFileLoad, AnsweresTheBytesOrZeroForAMissingOrEmptyFile) {
  fixture::TextureFiles files;
  files.Put("Terrains\\Five.bin", std::vector<u8>(5000, 0x5A));
  files.Put("Terrains\\Empty.bin", std::vector<u8>());
  const u8* data = nullptr;
  u32 size = 0;
  ASSERT_EQ(CTerrainX::LoadFile("Terrains\\Five.bin", &data, &size, 16), 1);
  ASSERT_EQ(size, 5000u);
  // 5000 bytes are more than one block of 4096, so the last byte comes from beyond the first
  // block.
  EXPECT_EQ(data[4999], 0x5A);
  for (const char* name : {"Terrains\\Empty.bin", "Terrains\\Missing.bin"}) {
    // A pointer and size that are not empty, to show that a failed load clears both instead of
    // leaving the old values.
    data = reinterpret_cast<const u8*>(name);
    size = 1;
    EXPECT_EQ(CTerrainX::LoadFile(name, &data, &size, 0), 0) << name;
    EXPECT_EQ(data, nullptr) << name;
    EXPECT_EQ(size, 0u) << name;
  }
}

TEST(TerrainGetters, VisibleAreaOrderMarkerFramesAndTheCursorCell) {
  // The rectangle goes in as {3, 5, 40, 50} but comes out as 3, 40, 5, 50: first both x limits,
  // then both y limits.
  CTerrainX::SetVABRect({3, 5, 40, 50});
  i32 out[4] = {};
  CTerrainX::GetVABRect(&out[0], &out[1], &out[2], &out[3]);
  EXPECT_EQ(std::vector<i32>(out, out + 4), (std::vector<i32>{3, 40, 5, 50}));
  CTerrainX::SetVABRect({});

  // Frames are set by an index from 0 but read by marker value, one higher: index 0 is read as
  // value 1 and index 62 as value 63. Value 0 means no marker and answers 0.
  CTerrainX::SetOverlayFrame(0, 77);
  CTerrainX::SetOverlayFrame(62, 88);
  CTerrainX::SetOverlayFrame(63, 99);  // no marker value 64
  EXPECT_EQ(CTerrainX::OverlayFrame(0), 0u);
  EXPECT_EQ(CTerrainX::OverlayFrame(1), 77u);
  EXPECT_EQ(CTerrainX::OverlayFrame(63), 88u);
  // The frames are shared by all tests, so the two that were set go back to 0.
  CTerrainX::SetOverlayFrame(0, 0);
  CTerrainX::SetOverlayFrame(62, 0);

  CTerrainX::SetCursorCell({7, 8, 1});
  CTerrainX::ResetCursorCell();
  EXPECT_EQ(CTerrainX::CursorCell().x, -1);
  EXPECT_EQ(CTerrainX::CursorCell().y, -1);
  EXPECT_EQ(CTerrainX::CursorCell().level, -1);
}

// The slope comes from the neighbours on both sides, with 256 altitude units to one step of
// height. The x part is minus the slope, the y part plus the slope, and z is 1.
TEST(TerrainPointNormal, FlatSlopedAndOnTheMapEdge) {
  // Gives back a reference, so the same helper reads and writes the altitude.
  auto at = [](i32 x, i32 y) -> u16& { return cellMaps.altitude[CellIndex(x, y)]; };
  for (i32 y = 0; y < 3; ++y)
    for (i32 x = 0; x < 3; ++x) at(x, y) = 1000;
  at(255, 10) = at(254, 10) = 0;
  float n[3] = {};
  CTerrainX::ComputePointNormal(&n[0], &n[1], &n[2], 1, 1);
  EXPECT_EQ(std::vector<float>(n, n + 3), (std::vector<float>{0.0f, 0.0f, 1.0f}));

  at(2, 1) = 1512;  // right 512 above left: dx 2
  CTerrainX::ComputePointNormal(&n[0], &n[1], &n[2], 1, 1);
  // The slope is (1512 - 1000) / 256 = 2, and the length of (-2, 0, 1) is the root of 5. The
  // result is multiplied by that length, not divided, so callers must not take it for a unit
  // vector. On flat ground the length is 1 and the difference does not show.
  const float s = std::sqrt(5.0f);
  EXPECT_FLOAT_EQ(n[0], -2.0f * s);
  EXPECT_FLOAT_EQ(n[1], 0.0f);
  EXPECT_FLOAT_EQ(n[2], s);

  at(0, 1) = 744;  // on column 0 the left neighbour is the point itself: dx (1000 - 744) / 256
  at(1, 1) = 1000;
  CTerrainX::ComputePointNormal(&n[0], &n[1], &n[2], 0, 1);
  EXPECT_FLOAT_EQ(n[0], -1.0f * std::sqrt(2.0f));
  at(255, 11) = 256;  // on the last column the right one is: dx 0, dy 1 downwards
  CTerrainX::ComputePointNormal(&n[0], &n[1], &n[2], 255, 10);
  EXPECT_FLOAT_EQ(n[0], 0.0f);
  EXPECT_FLOAT_EQ(n[1], std::sqrt(2.0f));
  // The altitude map is global, and later tests count on flat ground.
  for (i32 i = 0; i < kMapCells; ++i) cellMaps.altitude[i] = 0;
}

}  // namespace

namespace {

// Nine floats: three vectors of three components each, in the order the test below expects them.
void Vectors(i32 x, i32 y, float out[9]) { CTerrainX::ComputeLightingVectors(x, y, out); }

// On a plane both triangles of a cell have the same slope, so the way a cell is divided must not
// matter.
TEST(TerrainLightingVectors, APlaneGivesItsTangentsAndNormalWhateverTheDiagonals) {
  // z = x + 2 y in cells around (5, 5).
  for (i32 y = 0; y < 20; ++y)
    for (i32 x = 0; x < 20; ++x) cellMaps.altitude[CellIndex(x, y)] = u16(256 * x + 512 * y);
  const float r2 = 1.0f / std::sqrt(2.0f), r5 = 1.0f / std::sqrt(5.0f), r6 = 1.0f / std::sqrt(6.0f);
  // The plane rises 1 along x and 2 along y. The first vector is (1, 0, 1) turned round, the
  // second (0, 1, 2), the third the normal (-1, -2, 1), each divided by its length: the roots of
  // 2, 5 and 6.
  const float expected[9] = {-r2, 0.0f, -r2, 0.0f, r5, 2.0f * r5, -r6, -2.0f * r6, r6};
  for (u32 diagonals : {0u, 1u, 2u}) {  // none, all, every other cell
    // Bit 0x8000 of the tile choice sets a cell's diagonal. Adding the row number shifts the
    // pattern by one in every second row, which makes a chessboard instead of stripes.
    for (i32 i = 0; i < kMapCells; ++i)
      cellMaps.tileChoice[i] = diagonals == 1 || (diagonals == 2 && (i + i / kMapSize) % 2 == 0) ? 0x8000u : 0u;
    float out[9] = {};
    Vectors(5, 5, out);
    for (i32 k = 0; k < 9; ++k) EXPECT_NEAR(out[k], expected[k], 1e-6f) << diagonals << " " << k;
  }
  for (i32 i = 0; i < kMapCells; ++i) cellMaps.altitude[i] = 0, cellMaps.tileChoice[i] = 0;
  float flat[9] = {};
  Vectors(9, 9, flat);
  // Flat ground gives the axes themselves, the first again turned round.
  EXPECT_EQ(std::vector<float>(flat, flat + 9), (std::vector<float>{-1, 0, 0, 0, 1, 0, 0, 0, 1}));
}

TEST(TerrainLightingVectors, BorderPointsRepeatTheirInnerNeighbourAndANarrowLevelStaysOnTheMap) {
  // Uneven ground, so that neighbouring points differ and an equal result means something.
  for (i32 y = 0; y < kMapSize; ++y)
    for (i32 x = 0; x < kMapSize; ++x) cellMaps.altitude[CellIndex(x, y)] = u16((x * 37 + y * 91) % 700);
  auto same = [](i32 ax, i32 ay, i32 bx, i32 by) {
    float a[9] = {}, b[9] = {};
    Vectors(ax, ay, a);
    Vectors(bx, by, b);
    return std::vector<float>(a, a + 9) == std::vector<float>(b, b + 9);
  };
  EXPECT_TRUE(same(0, 7, 1, 7));
  EXPECT_TRUE(same(7, 0, 7, 1));
  EXPECT_TRUE(same(255, 7, 254, 7));
  // A point off the map is drawn in on both axes, 300 to 254 and -4 to 1.
  EXPECT_TRUE(same(300, -4, 254, 1));
  // The counter-check: two inner points next to each other do differ on this ground.
  EXPECT_FALSE(same(1, 7, 2, 7));

  CLevel narrow;
  // The limits now come from the level and not from the map, so (5, 5) answers like (1, 1).
  narrow.rect = {0, 0, 2, 2};
  CLevel* const previous = currentWorld;
  currentWorld = &narrow;
  EXPECT_TRUE(same(1, 1, 5, 5));
  float out[9] = {};
  Vectors(0, 0, out);
  // Fails on a NaN or an infinity, such as a division by a zero length would give.
  for (float value : out) EXPECT_TRUE(std::isfinite(value));
  // Must happen before the local level goes out of scope, since the global still points to it.
  currentWorld = previous;
  for (i32 i = 0; i < kMapCells; ++i) cellMaps.altitude[i] = 0;
}

}  // namespace
