// The terrain's two console groups: the entries in order with their kinds, ranges and
// defaults, the stop at a duplicate name, the range checks, and the commands' answers.
#include "terrain/terrain_console.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/console.h"
#include "core/console_entry.h"
#include "platform/clock.h"
#include "render/render_device.h"
#include "render/shader_effects.h"
#include "support/null_render_device.h"
#include "support/source_tree.h"
#include "support/temp_folder.h"
#include "support/texture_files.h"
#include "terrain/shader_terrain_path.h"
#include "terrain/surface_console.h"
#include "terrain/terrain_display.h"
#include "terrain/water_simulation.h"

namespace {

// The console and the variables behind its entries are global, so each test starts from an empty
// console and puts back the values that the commands here change. Otherwise a test that expects a
// default, such as the 8 of WaterTextureTiling, would depend on the order of the tests.
class TerrainConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetConsole(); }
  void TearDown() override {
    ResetConsole();
    FogSmoothPasses = 0;
    WaterTextureTiling = 8;
    terrainDisplayMode = 0;
    for (float& c : SurfaceTintColor) c = 1.0f;
  }
};

// The expected form of one entry, at its place in the order of registration. A row such as {12,
// kConsoleFloat, 1, 0} has its maximum below its minimum, which checks the kind and skips the
// range.
struct EntryShape {
  i32 index;
  u32 kind;  // kConsoleInt, kConsoleDword, kConsoleFloat; 0 for a function
  i32 minimum, maximum;  // for ranged int and u32 entries; maximum < minimum: full range
};

// Compares the listed entries only; places left out of the list are not looked at. The ASSERT
// leaves just this helper, so after a missing entry the calling test still runs its remaining
// checks.
void ExpectShapes(i32 offset, const std::initializer_list<EntryShape>& shapes) {
  for (const EntryShape& shape : shapes) {
    const CConsoleEntry* entry = Console().GetEntry(offset + shape.index);
    ASSERT_NE(entry, nullptr) << shape.index;
    if (shape.kind == 0) {
      EXPECT_TRUE(entry->IsFunction()) << shape.index;
      continue;
    }
    EXPECT_FALSE(entry->IsFunction()) << shape.index;
    EXPECT_EQ(entry->GetKind(), shape.kind) << shape.index;
    if (shape.maximum < shape.minimum) continue;
    if (shape.kind == kConsoleInt) {
      EXPECT_EQ(entry->GetMinimum().asInt, shape.minimum) << shape.index;
      EXPECT_EQ(entry->GetMaximum().asInt, shape.maximum) << shape.index;
    } else if (shape.kind == kConsoleDword) {
      EXPECT_EQ(entry->GetMinimum().asDword, u32(shape.minimum)) << shape.index;
      EXPECT_EQ(entry->GetMaximum().asDword, u32(shape.maximum)) << shape.index;
    } else {
      // For a float entry only the upper end is compared; the minimum in the row serves just to
      // mark whether there is a range.
      EXPECT_EQ(entry->GetMaximum().asFloat, float(shape.maximum)) << shape.index;
    }
  }
}

TEST_F(TerrainConsoleTest, ThirtyEightEntriesInOrderWithKindsRangesAndDefaults) {
  // The answer is the number of entries registered, so the full count also says that no name was
  // refused on the way.
  ASSERT_EQ(RegisterTerrainConsoleEntries(), kTerrainConsoleEntryCount);
  ASSERT_EQ(Console().GetEntryCount(), kTerrainConsoleEntryCount);
  ExpectShapes(0, {{0, 0, 0, 0},      {1, 0, 0, 0},       {2, 0, 0, 0},         {3, kConsoleInt, 0, 1},
                   {4, kConsoleInt, 0, 1}, {8, kConsoleDword, 0, 1}, {12, kConsoleFloat, 1, 0},
                   {20, kConsoleDword, 0, 255}, {21, kConsoleDword, 0, 255}, {22, kConsoleFloat, 1, 0},
                   {24, 0, 0, 0},     {26, 0, 0, 0},      {28, kConsoleDword, 0, 255},
                   {29, kConsoleDword, 1, 255}, {30, kConsoleDword, 0, 65535}, {32, kConsoleDword, 0, 65535},
                   {33, kConsoleInt, 1, 0}, {35, kConsoleInt, 1, 0}, {37, kConsoleDword, 0, 20}});
  EXPECT_EQ(std::string(Console().GetEntry(35)->GetName().Text()), "EnableAlphaTerrain");
  EXPECT_EQ(std::string(Console().GetEntry(37)->GetName().Text()), "FogSmoothPasses");
  EXPECT_EQ(DrawRain, 1);
  EXPECT_EQ(FogBorderWidth, 8u);
  EXPECT_EQ(ViewDistanceMax, 80.0f);
  EXPECT_EQ(UnderwaterDepthLimit, 80u);
  // WaterSimulation is another name for the third path flag, so a value set through one is read
  // through the other.
  EXPECT_EQ(&WaterSimulation, &terrainPathFlags[2]);
}

TEST_F(TerrainConsoleTest, TwentyFourSurfaceEntriesWithTheOptionFlagsAndTheTunnelsCommand) {
  ASSERT_EQ(RegisterSurfaceConsoleEntries(), kSurfaceConsoleEntryCount);
  EXPECT_EQ(surfaceConsoleRegistered, 1);
  ExpectShapes(0, {{0, kConsoleInt, 0, 1},  {1, kConsoleInt, 0, 1}, {7, kConsoleInt, 0, 1}, {9, 0, 0, 0},
                   {10, 0, 0, 0},           {13, kConsoleFloat, 0, 10}, {14, kConsoleFloat, 1, 0},
                   {17, kConsoleInt, 0, 2}, {18, kConsoleFloat, 0, 1000}, {19, 0, 0, 0}, {20, 0, 0, 0},
                   {21, kConsoleFloat, 0, 1000}, {22, kConsoleInt, 0, 10}, {23, kConsoleInt, 0, 1}});
  // The name is taken from the entry at its place, which ties the command to position 17 without
  // spelling it here. 2 is the top of its range 0 to 2 and must be accepted.
  const std::string displayMode = Console().GetEntry(17)->GetName().Text();
  ConsoleExecuteLine((displayMode + " 2").c_str(), false);
  EXPECT_EQ(terrainDisplayMode, 2);
  EXPECT_EQ(MinDrawDistance, 50.0f);
}

// Each case registers everything once to learn the name at place k, empties the console and takes
// that name with an entry of its own. The second run must then stop there. For k = 20 it answers
// 20, and the console holds those 20 entries plus the one that took the name, 21 in all; for k = 0
// only that one is left.
TEST_F(TerrainConsoleTest, ADuplicateAtKLeavesKToTheEndUnregistered) {
  const struct {
    i32 (*registerAll)();
    i32 k;
  } cases[] = {{RegisterTerrainConsoleEntries, 20}, {RegisterTerrainConsoleEntries, 0}, {RegisterSurfaceConsoleEntries, 9}};
  for (const auto& c : cases) {
    ResetConsole();
    // Makes sure that entry k exists before its name is read.
    ASSERT_GT(c.registerAll(), c.k);
    // Kept in a string of its own, because the reset that follows empties the console.
    const CNarrowString taken = Console().GetEntry(c.k)->GetName();
    ResetConsole();
    i32 other = 0;
    CConsoleEntry entry;
    entry.InitIntVariable(taken.Text(), other);
    ASSERT_EQ(entry.Register(), 1);
    EXPECT_EQ(c.registerAll(), c.k);
    EXPECT_EQ(Console().GetEntryCount(), c.k + 1);
  }
  // The last case registered the surface group in full before it was cut short, so this also shows
  // that the flag does not stay set from the earlier run.
  EXPECT_EQ(surfaceConsoleRegistered, 0);
}

TEST_F(TerrainConsoleTest, RangesRefuseValuesOutsideThem) {
  ASSERT_EQ(RegisterTerrainConsoleEntries(), kTerrainConsoleEntryCount);
  // Refused, not clamped: a clamped 21 would leave 20, but the variable keeps its 0. The next line
  // shows that the upper end itself belongs to the range.
  ConsoleExecuteLine("FogSmoothPasses 21", false);
  EXPECT_EQ(FogSmoothPasses, 0u);
  ConsoleExecuteLine("FogSmoothPasses 20", false);
  EXPECT_EQ(FogSmoothPasses, 20u);
  const std::string tiling = Console().GetEntry(29)->GetName().Text();
  // Entry 29 runs from 1 to 255, so 0 is just below it and the default 8 stays.
  ConsoleExecuteLine((tiling + " 0").c_str(), false);
  EXPECT_EQ(WaterTextureTiling, 8u);
}

TEST_F(TerrainConsoleTest, ColourCommandsTakeThreeOrFourNumbers) {
  const struct {
    const char* text;
    i32 tint, ambient;
  } cases[] = {{"1,0,0", 1, 1}, {"0.5,0.25,0,0.75", 1, 1}, {"1,0", 0, 0}, {"", 0, 0}, {"x,1,1", 0, 0}};
  for (const auto& c : cases) {
    // 9 is a value no case sets, so finding it afterwards shows that a refused text did not reach
    // the first component.
    for (float& v : SurfaceTintColor) v = 9.0f;
    EXPECT_EQ(ConsoleSetSurfaceTint(c.text), c.tint) << c.text;
    EXPECT_EQ(ConsoleSetSurfaceAmbient(c.text), c.ambient) << c.text;
    if (c.tint == 0) {
      EXPECT_EQ(SurfaceTintColor[0], 9.0f) << c.text;
    }
  }
  // Three numbers set the fourth component to 1. The loop above left it at 9, so the 1 can only
  // come from this command.
  ConsoleSetSurfaceTint("1,0,0");
  EXPECT_EQ(SurfaceTintColor[3], 1.0f);
  ConsoleSetSurfaceTint("0.5,0.25,0,0.75");
  EXPECT_EQ(SurfaceTintColor[3], 0.75f);
  // The ambient colour was last accepted in the second case, as 0.5,0.25,0,0.75. That it still
  // reads 0.5 shows that the three refused texts after it changed nothing here.
  EXPECT_EQ(SurfaceAmbientColor[0], 0.5f);
}

// The demo's three terrain effects, two techniques each, on the null device.
class TerrainCommandTest : public TerrainConsoleTest {
 protected:
  // The base comes first, because its console reset would otherwise remove the entries registered
  // below. The effect files are put in place before the device is created, since no test here
  // loads an effect itself.
  void SetUp() override {
    TerrainConsoleTest::SetUp();
    for (u32 slot : {kEffectBumpTerrain, kEffectWater, kEffectUnderwaterTerrain}) {
      const std::string name = ShaderEffectFileName(slot);
      // Opened as binary so that the bytes arrive unchanged on every platform.
      std::ifstream in(testing_support::SourceTreePath("data/demo/shaders/" + name), std::ios::binary);
      files.Put("shaders\\" + name, fixture::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    ASSERT_EQ(device.Create(), 1u);
    ASSERT_EQ(RegisterTerrainConsoleEntries(), kTerrainConsoleEntryCount);
  }
  // Runs before the fixture's members are destroyed, so the global effect references are let go
  // while the device still exists.
  void TearDown() override {
    for (CRefPtr<CShaderEffect>& slot : ShaderEffects) slot.Release();
    CurrentShaderEffect.Release();
    CurrentShaderEffectIndex = kNoShaderEffect;
    TerrainConsoleTest::TearDown();
  }
  // Runs an entry by its place, with its name and no arguments.
  void Run(i32 entry) { ConsoleExecuteLine(Console().GetEntry(entry)->GetName().Text(), false); }

  // Declared before the device and so destroyed after it.
  fixture::TextureFiles files;
  testing_support::NullRenderDevice device;
};

TEST_F(TerrainCommandTest, TheTechniqueCommandsStepTheirEffectAndWrap) {
  const struct {
    i32 entry;
    u32 slot;
  } cases[] = {{0, kEffectBumpTerrain}, {1, kEffectWater}, {2, kEffectUnderwaterTerrain}};
  for (const auto& c : cases) {
    // Without a drawable effect the technique checks below would mean nothing, so the test stops
    // here.
    ASSERT_TRUE(ShaderEffects[c.slot]->Drawable()) << c.slot;
    EXPECT_EQ(ShaderEffects[c.slot]->currentTechnique, 0u);
    Run(c.entry);
    // The command also makes its effect the current one. With two techniques the first run goes
    // from 0 to 1 and the second back to 0.
    EXPECT_EQ(CurrentShaderEffectIndex, c.slot);
    EXPECT_EQ(ShaderEffects[c.slot]->currentTechnique, 1u) << c.slot;
    Run(c.entry);
    EXPECT_EQ(ShaderEffects[c.slot]->currentTechnique, 0u) << "wrapped, " << c.slot;
  }
}

TEST_F(TerrainCommandTest, TheWaterCommandsActOnlyOnAnExistingSimulation) {
  // The global is put back at the end, as it points to a local object for the second half of the
  // test.
  CWaterSimulation* saved = WaterSimulationObject;
  WaterSimulationObject = nullptr;
  {
    // Without an output folder a save goes to the program's folder, which the other test
    // programs that save water bitmaps share: the commands run in a folder of their own.
    testing_support::TempFolder folder;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.Host());
    for (i32 entry : {24, 25, 26}) Run(entry);
    EXPECT_FALSE(std::filesystem::exists("WaterResources")) << "nothing saved without a simulation";
    // The current folder belongs to the whole process, so it is set back before the temporary
    // folder goes out of scope.
    std::filesystem::current_path(before);
  }

  CWaterSimulation simulation;
  WaterSimulationObject = &simulation;
  // A fixed clock makes the restart time exact: lastStepTime must read 5000.
  platform::SetSimulatedTickCount(5000);
  // Values other than 0, so that the command's reset can be seen.
  simulation.phase = 2;
  simulation.stepCounter = 40;
  Run(24);
  EXPECT_EQ(simulation.phase, 0u);
  EXPECT_EQ(simulation.stepCounter, 0u);
  EXPECT_EQ(simulation.lastStepTime, 5000u);
  Run(25);
  EXPECT_EQ(simulation.dropletChance, 0.0f);
  platform::ReleaseSimulatedTickCount();
  WaterSimulationObject = saved;
}

}  // namespace
