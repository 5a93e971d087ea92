// The engine set-up's console entries in their order and kinds, the stop at a duplicate name,
// and the colour and gamma commands.
#include "render/engine_console.h"

#include <gtest/gtest.h>

#include "core/console.h"
#include "core/console_entry.h"
#include "render/engine_settings.h"

namespace {

// The console, the light and the gamma values are shared by the whole process. The console is
// emptied on both sides of a test, and the other two return to their defaults afterwards.
class EngineConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetConsole(); }
  void TearDown() override {
    ResetConsole();
    sceneLight = CSceneLight();
    for (float& g : gammaValues) g = 0.0f;
  }
};

// Entries are fetched by position, so one added or moved in the registration shifts the numbers
// used here. Kinds are compared between entries instead of being named.
TEST_F(EngineConsoleTest, ThirtyOneEntriesInOrderWithTheirKindsAndRanges) {
  ASSERT_EQ(RegisterEngineConsoleEntries(), kEngineConsoleEntryCount);
  ASSERT_EQ(Console().GetEntryCount(), kEngineConsoleEntryCount);
  const CConsoleEntry* first = Console().GetEntry(0);
  const CConsoleEntry* level = Console().GetEntry(12);
  const CConsoleEntry* screenshot = Console().GetEntry(16);
  const CConsoleEntry* gamma = Console().GetEntry(21);
  const CConsoleEntry* factor = Console().GetEntry(30);
  EXPECT_EQ(first->GetKind(), Console().GetEntry(23)->GetKind());  // both int variables
  EXPECT_EQ(level->GetMaximum().asFloat, 255.0f);
  EXPECT_EQ(Console().GetEntry(19)->GetMaximum().asFloat, 1.0f);
  EXPECT_EQ(Console().GetEntry(9)->GetMaximum().asInt, 1);
  EXPECT_TRUE(screenshot->IsFunction());
  EXPECT_TRUE(gamma->IsFunction());
  EXPECT_FALSE(first->IsFunction());
  // Screenshot and the colour commands answer an int; gamma and frame capture answer nothing.
  EXPECT_EQ(screenshot->GetResultKind(), Console().GetEntry(17)->GetResultKind());
  EXPECT_NE(gamma->GetResultKind(), screenshot->GetResultKind());
  EXPECT_EQ(gamma->GetResultKind(), Console().GetEntry(22)->GetResultKind());
  EXPECT_NE(gamma->GetKind(), Console().GetEntry(22)->GetKind());  // text and int arguments
  EXPECT_EQ(factor->GetKind(), level->GetKind());
  EXPECT_EQ(frameCaptureSettings.width, -1);
  EXPECT_EQ(frameCaptureSettings.continueSequence, 0);
}

TEST_F(EngineConsoleTest, ADuplicateNameStopsTheRest) {
  ASSERT_EQ(RegisterEngineConsoleEntries(), kEngineConsoleEntryCount);
  // The name is copied, as the reset that follows removes the entry it came from.
  const CNarrowString tenth = Console().GetEntry(9)->GetName();
  ResetConsole();
  i32 taken = 0;
  CConsoleEntry entry;
  entry.InitIntVariable(tenth.Text(), taken);
  ASSERT_EQ(entry.Register(), 1);
  // Positions 0 to 8 register and position 9 meets the taken name, so 9 is returned. With the
  // test's own entry the console holds 10.
  EXPECT_EQ(RegisterEngineConsoleEntries(), 9);
  EXPECT_EQ(Console().GetEntryCount(), 10);
}

TEST_F(EngineConsoleTest, ColourAndGammaCommandsNeedThreeNumbers) {
  // The preset gives diffuse 0.5 and ambient 0.25. These values show that a refused command
  // changes nothing and that setting one colour leaves the other alone.
  PresetSceneLight();
  EXPECT_EQ(ConsoleSetDiffuseColor("0.1,0.2"), 0);
  EXPECT_EQ(sceneLight.diffuse[0], 0.5f);
  EXPECT_EQ(ConsoleSetDiffuseColor("0.1,0.2,0.3"), 1);
  EXPECT_EQ(sceneLight.diffuse[2], 0.3f);
  EXPECT_EQ(sceneLight.ambient[0], 0.25f);
  EXPECT_EQ(ConsoleSetAmbientColor("1, 2, 3"), 1);
  EXPECT_EQ(sceneLight.ambient[1], 2.0f);
  // The ambient command must write both the colour and its copy, or the two would drift apart.
  EXPECT_EQ(sceneLight.ambientCopy[1], 2.0f);
  EXPECT_EQ(sceneLight.direction[2], 1.7f);

  // This command returns nothing, so a refusal shows only in the gamma values staying at zero.
  ConsoleSetGamma("1.2,1.3");
  EXPECT_EQ(gammaValues[0], 0.0f);
  ConsoleSetGamma("1.2,1.3,1.4");
  EXPECT_EQ(gammaValues[0], 1.2f);
  EXPECT_EQ(gammaValues[2], 1.4f);
}

}  // namespace
