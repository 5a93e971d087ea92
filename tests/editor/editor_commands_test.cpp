// The command queue and the commands that change the editor's switches and the heights.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "core/random.h"
#include "gamedata/block_grid.h"
#include "editor/editor_fixture.h"
#include "mesh/camera_settings.h"
#include "objects/generic.h"
#include "terrain_analysis/surface_painting.h"

namespace editor_test {
namespace {

using EditorCommandTest = EditorTest;

// One tick carries out every command waiting, in the order posted: what one click of the panel
// posts together (the race, the group, the tab's tool) takes effect together.
TEST_F(EditorCommandTest, AFullQueueRefusesTheSixthAndOneTickRunsTheFiveInOrder) {
  CEditorInterface* editor = StartedEditor();
  ASSERT_NE(editor, nullptr);
  // Taken before the first post, so the later live counts are compared with this start and not
  // with zero.
  const i32 ordersBefore = LiveEditorCommands();
  // Each command carries its own number as its value, so command k acts on surface layer k and the
  // result shows which commands ran. Five posts fill the queue, and each must be accepted with 1.
  for (u32 k = 0; k < 5; ++k) ASSERT_EQ(Post(kEditorCmdLayerSwitch, k), 1);
  COrder* sixth = MakeEditorOrder(kEditorCmdLayerSwitch, 5);
  ASSERT_NE(sixth, nullptr);
  EXPECT_EQ(PostEditorCommand(sixth), 0);
  // PostEditorCommand answered 0 and did not take the order over, so its reference still belongs
  // to the caller. Without this release the live count below would be one higher than the five
  // that wait in the queue.
  sixth->Release();
  EXPECT_EQ(LiveEditorCommands(), ordersBefore + 5);
  GameTick(0);
  // Layers 0 to 4 have gone to 0, while 5 to 7 still read 1. Layer 5 is the one the refused sixth
  // command named, so a refusal leaves no trace.
  for (u32 j = 0; j < 8; ++j) EXPECT_EQ(surfaceLayerSwitches.on[j], j < 5 ? 0 : 1) << j;
  EXPECT_EQ(CountEditorCommands(), 0);
  // The tick has let go of the five it ran, so the live count is back where it began.
  EXPECT_EQ(LiveEditorCommands(), ordersBefore);
  editor->SelectToolMode(kToolTextures);
  // The sizes neither rise nor fall throughout: 4 is not the first, the largest or the smallest,
  // so only running them in posting order ends on it.
  for (u32 size : {1u, 6u, 4u}) ASSERT_EQ(Post(kEditorCmdRange, size), 1);
  GameTick(0);
  EXPECT_EQ(editor->textureSize, 4) << "the last posted size is the one kept";
}

TEST_F(EditorCommandTest, SwitchCommandsSetTheirFlagBits) {
  CEditorInterface* editor = StartedEditor();
  ASSERT_NE(editor, nullptr);
  struct Case {
    u16 command;
    u32 bit;
  };
  for (const Case& c : {Case{kEditorCmdTrash, kEditorTextureTrash}, Case{kEditorCmdAutoTexture, kEditorAutoTexture},
                        Case{kEditorCmdFlag6, kEditorFlagBit6}}) {
    // The value is the new state of the bit: 1 sets it and 0 clears it, and each state is read
    // back before the next command.
    Run(c.command, 1);
    EXPECT_NE(editorGlobals.flags & c.bit, 0u) << c.command;
    Run(c.command, 0);
    EXPECT_EQ(editorGlobals.flags & c.bit, 0u) << c.command;
  }
  // This command takes a number and not just a switch: the 2 goes into WorldMargin, and the flag
  // is set beside it.
  Run(kEditorCmdViewMargin, 2);
  EXPECT_EQ(WorldMargin, 2);
  EXPECT_NE(editorGlobals.flags & kEditorViewMargin, 0u);
  // An id without a body is dropped.
  const u32 flags = editorGlobals.flags;
  Run(340, 1);
  EXPECT_EQ(editorGlobals.flags, flags);
}

// Each corner moves by at most 49 and the map is the same for the same seed: a hash pins the
// order of the draws.
TEST_F(EditorCommandTest, RougheningMovesEachCornerByAtMost49InAPinnedOrder) {
  CEditorInterface* editor = StartedEditor();
  ASSERT_NE(editor, nullptr);
  const CCellRect world = worlds[0]->rect;
  // Filled row by row, x within y. The two walks further down use the same order, so a running
  // index i finds the old altitude of the same corner.
  std::vector<u16> before;
  for (i32 y = world.y0; y < world.y1; ++y)
    for (i32 x = world.x0; x < world.x1; ++x) before.push_back(cellMaps.altitude[CellIndex(x, y)]);
  // The seed is set right before the command, since another draw from this bank in between would
  // shift the whole sequence.
  randomBank[kRandomEditor] = 3;
  const u32 passes = EditorLightingPasses();
  Run(kEditorCmdRoughen, 0);
  // The command lights the map once for the whole change, not once for each corner.
  EXPECT_EQ(EditorLightingPasses(), passes + 1);
  u32 hash = 2166136261u;
  size_t i = 0;
  bool anyMoved = false;
  for (i32 y = world.y0; y < world.y1; ++y)
    for (i32 x = world.x0; x < world.x1; ++x, ++i) {
      const i32 after = cellMaps.altitude[CellIndex(x, y)];
      EXPECT_LE(std::abs(after - i32(before[i])), 49);
      anyMoved = anyMoved || after != before[i];
      // An FNV-1a style step: XOR first, then multiply. As each step builds on the last, the same
      // altitudes met in another order give another hash.
      hash = (hash ^ u32(after)) * 16777619u;
    }
  EXPECT_TRUE(anyMoved);
  // The same draws again give the same map.
  u32 again = 2166136261u;
  // The bank is put back to the same seed, and the loop below works out the expected map from the
  // saved altitudes without running the command.
  randomBank[kRandomEditor] = 3;
  i = 0;
  for (i32 y = world.y0; y < world.y1; ++y)
    for (i32 x = world.x0; x < world.x1; ++x, ++i) {
      // Each corner takes one draw: the bank is advanced and stored, and the bits from 16 up are
      // used. With seed 3 the first state is 3 x 214013 + 2531011 = 3173050, which gives u = 48.
      const u32 u = (randomBank[kRandomEditor] = randomBank[kRandomEditor] * 214013u + 2531011u) >> 16;
      // The low 15 bits choose the sign, and the mask 0x31 leaves sizes made of 32, 16 and 1,
      // hence at most 49. For u = 48, which is below 0x4000, the first corner goes down by 48.
      const i32 delta = (u & 0x7FFF) < 0x4000 ? -i32(u & 0x31) : i32(u & 0x31);
      // Cut to 16 bits before hashing, as the altitude map holds u16 values.
      again = (again ^ u32(u16(before[i] + delta))) * 16777619u;
    }
  EXPECT_EQ(hash, again);
  EXPECT_EQ(editor->modified, 1);
}

TEST_F(EditorCommandTest, InvertingGivesTheHighestLessTheAltitudeWithOneLightingPass) {
  CEditorInterface* editor = StartedEditor();
  ASSERT_NE(editor, nullptr);
  const CCellRect world = worlds[0]->rect;
  // Gives the map a spread of altitudes within 2000..2899, so that the highest differs from most
  // corners and the inversion is visible.
  for (i32 y = world.y0; y < world.y1; ++y)
    for (i32 x = world.x0; x < world.x1; ++x) SetEditorAltitude(u16(2000 + (x * 7 + y * 3) % 900), x, y);
  // The setters above only gather a rectangle to light. It is flushed before the passes are
  // counted, so that the one pass counted later is the command's own.
  FlushEditorLighting();
  std::vector<u16> before;
  u16 highest = 0;
  for (i32 y = world.y0; y < world.y1; ++y)
    for (i32 x = world.x0; x < world.x1; ++x) {
      before.push_back(cellMaps.altitude[CellIndex(x, y)]);
      highest = std::max(highest, before.back());
    }
  const u32 passes = EditorLightingPasses();
  Run(kEditorCmdInvert, 0);
  EXPECT_EQ(EditorLightingPasses(), passes + 1);
  size_t i = 0;
  // The highest corner ends at 0x300 (768) and lower ones end above it: with a highest of 2899, an
  // altitude of 2000 becomes 899 + 768 = 1667.
  for (i32 y = world.y0; y < world.y1; ++y)
    for (i32 x = world.x0; x < world.x1; ++x, ++i)
      ASSERT_EQ(cellMaps.altitude[CellIndex(x, y)], u16(highest - before[i] + 0x300)) << x << ", " << y;
  EXPECT_TRUE(PendingLightingRect().IsEmpty());
  EXPECT_EQ(editor->modified, 1);
}

TEST_F(EditorCommandTest, SetEditorAltitudeMovesTheFloorByTheDifference) {
  ASSERT_NE(StartedEditor(), nullptr);
  const i32 cell = CellIndex(10, 12);
  const u16 floor = cellMaps.floor[0][cell], altitude = cellMaps.altitude[cell];
  SetEditorAltitude(u16(altitude + 100), 10, 12);
  EXPECT_EQ(cellMaps.altitude[cell], altitude + 100);
  // The floor is raised by the same 100 and is not set to the altitude, so the distance between
  // the two stays as it was.
  EXPECT_EQ(cellMaps.floor[0][cell], u16(floor + 100));
  // The rectangle's far edges are exclusive, so the single cell (10, 12) is pending as 10, 12 to
  // 11, 13.
  EXPECT_EQ(PendingLightingRect(), (CCellRect{10, 12, 11, 13}));
  FlushEditorLighting();
  EXPECT_TRUE(PendingLightingRect().IsEmpty());
}

// The height command moves only the height bits and keeps them within 0..8191.
TEST_F(EditorCommandTest, PassiveHeightStaysWithinItsBitsAndKeepsTheLayer) {
  CEditorInterface* editor = StartedEditor();
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(session_fixture::PlaceObjects(1), 1);
  CObjectRef<CGeneric> passive;
  // The callback overwrites the reference at each entry it is given; one object was placed, so
  // that is the one it should end on.
  WalkBlockList(BlockIndex(0, 0), [&](CObjectBase* entry) { passive.Reset(AsGeneric(entry)); });
  ASSERT_TRUE(passive);
  editor->selectedPassive.Reset(passive.Get());
  // The layer sits above the height in the same word. From 8190 a step up has room for one, and
  // going past 8191 would carry into the layer bits.
  passive->position.z = u16((1 << kLayerShift) | 8190);
  Run(kEditorCmdPassiveHeight, 1);
  EXPECT_EQ(passive->position.Height(), 8191);
  EXPECT_EQ(passive->position.Layer(), 1);
  passive->position.z = u16((1 << kLayerShift) | 5);
  // The value 0 lowers. From 5 the height stops at 0; going below would borrow from the layer
  // bits.
  Run(kEditorCmdPassiveHeight, 0);
  EXPECT_EQ(passive->position.Height(), 0);
  EXPECT_EQ(passive->position.Layer(), 1);
  editor->selectedPassive.Release();
}

TEST_F(EditorCommandTest, ASaveWithoutANameClearsTheSaveStateAndSavesNothing) {
  CEditorInterface* editor = StartedEditor();
  ASSERT_NE(editor, nullptr);
  // The question flags are raised by hand, as if a save were waiting for its answer, so that the
  // command has something to clear.
  editorGlobals.flags |= kEditorAwaitingAnswer | kEditorQuestionBits | kEditorSaveTurnedSaveAs;
  editor->modified = 1;
  // Neither text nor hasName is set, which is how the save-as dialog reports that no name was
  // given.
  CEditorCommand* cancelled = new CEditorCommand(kEditorCmdSave);
  ASSERT_EQ(PostEditorCommand(cancelled), 1);
  GameTick(0);
  EXPECT_EQ(editorGlobals.flags & (kEditorAwaitingAnswer | kEditorQuestionBits | kEditorSaveTurnedSaveAs), 0u);
  // The level still counts as changed, because nothing was written.
  EXPECT_EQ(editor->modified, 1);
  EXPECT_TRUE(session_test::FileBytes("Editor\\Levels\\Nameless.mis").empty());

  CEditorCommand* named = new CEditorCommand(kEditorCmdSave);
  named->text = CNarrowString("Edited");
  named->hasName = 1;
  ASSERT_EQ(PostEditorCommand(named), 1);
  GameTick(0);
  // The mark goes once the level is saved under its name.
  EXPECT_EQ(editor->modified, 0);
  EXPECT_FALSE(session_test::FileBytes("Editor\\Levels\\Edited.mis").empty());
}

}  // namespace
}  // namespace editor_test
