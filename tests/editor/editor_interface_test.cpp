// The editor's start, its first tick, its end and the view values it lends out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "editor/editor_fixture.h"
#include "hud/interface_manager.h"
#include "mesh/camera_settings.h"
#include "players/global_player.h"
#include "players/hidden_blocks.h"
#include "players/player_slots.h"
#include "terrain/render_options.h"
#include "terrain/terrain_core.h"

namespace editor_test {
namespace {

using EditorStartTest = EditorTest;

TEST_F(EditorStartTest, StartsANewMapInModeThreeAndItsFirstTickFinishesTheTerrain) {
  CEditorInterface* editor = StartEditorStill();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(GameSession().gameMode.load(), kGameModeEditor);
  EXPECT_EQ(editor->GetClassId(), 0x104u);
  EXPECT_EQ(GameSession().tickCounter, 0x2000u);
  ASSERT_NE(worlds[0], nullptr);
  EXPECT_EQ(worlds[0]->GetWidth(), 96);
  EXPECT_EQ(worlds[0]->GetHeight(), 96);
  EXPECT_EQ(CountEditorCommands(), 1);  // the terrain's finish waits for the first tick
  EXPECT_EQ(editor->pendingMenuAction, -1);

  CTerrainX::SetMarkerColour(0, 0.0f, 0.0f, 0.0f);
  DisableRenderOption(12);
  GameTick(0);
  EXPECT_EQ(CountEditorCommands(), 0);
  EXPECT_EQ(editor->toolMode, kToolTextures);
  EXPECT_EQ(worlds[0]->info.liquidKind, 1);
  const float* colour = CTerrainX::MarkerColour(0);
  EXPECT_FLOAT_EQ(colour[0], 2.0f / 255.0f);
  EXPECT_FLOAT_EQ(colour[1], 204.0f / 255.0f);
  EXPECT_FLOAT_EQ(colour[2], 82.0f / 255.0f);
  EXPECT_NE(RenderOptionFlag(12), 0);
  ASSERT_NE(globalPlayers[0], nullptr);
  EXPECT_EQ(editor->player, globalPlayers[0]->GetWorldPlayer(0));
  // The editor's player sees the map's inside; only the ring two blocks wide stays hidden.
  const u16 bit = globalPlayers[0]->playerBit;
  EXPECT_EQ(hiddenBlockMap[0][12][12] & bit, 0);
  EXPECT_NE(hiddenBlockMap[0][0][0] & bit, 0);
  EXPECT_EQ(worlds[0]->info.players[0].flags & 1, 1u);
  EXPECT_EQ(worlds[0]->info.players[0].startX, 48);
  EXPECT_EQ(worlds[0]->info.players[0].startY, 48);
  EXPECT_EQ(editor->modified, 0);
}

// The view values and the interface bit come back at the end, also when the editor view was
// chosen at that moment; so do the objects and the order pool's slots.
TEST_F(EditorStartTest, LeavingPutsBackTheViewValuesAndLetsGoOfEverything) {
  ExtraZoomMax = 3.0f;
  AutoZoomValues[0] = 1.0f;
  AutoZoomValues[1] = 2.0f;
  AutoZoomValues[2] = 4.0f;
  WorldMargin = 1;
  InterfaceState |= kStateNoRotationAndZoom;
  const i32 interfacesBefore = CGameInterface::LiveCount();
  const i32 ordersBefore = LiveEditorCommands();
  for (bool chooseEditorView : {false, true}) {
    SCOPED_TRACE(chooseEditorView);
    CEditorInterface* editor = StartedEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(InterfaceState & kStateNoRotationAndZoom, 0u);
    Run(kEditorCmdViewMargin, 0);
    EXPECT_EQ(WorldMargin, 0);
    EXPECT_EQ(editorGlobals.flags & kEditorViewMargin, 0u);
    if (chooseEditorView) {
      Run(kEditorCmdView, 0);
      EXPECT_FLOAT_EQ(ExtraZoomMax, 40.0f);
      EXPECT_FLOAT_EQ(AutoZoomValues[2], 10.0f);
      EXPECT_NE(editorGlobals.flags & kEditorViewChosen, 0u);
    }
    session_fixture::Still([] {
      SetGameMode(kGameModeFrontEnd);
      return 0;
    });
    EXPECT_EQ(LocalInterface(), nullptr);
    // The camera limit goes back too; the front end's mode change then sets its own 0.
    EXPECT_FLOAT_EQ(ExtraZoomMax, 0.0f);
    EXPECT_FLOAT_EQ(AutoZoomValues[0], 1.0f);
    EXPECT_FLOAT_EQ(AutoZoomValues[1], 2.0f);
    EXPECT_FLOAT_EQ(AutoZoomValues[2], 4.0f);
    EXPECT_EQ(WorldMargin, 1);
    EXPECT_NE(InterfaceState & kStateNoRotationAndZoom, 0u);
    EXPECT_EQ(editorGlobals.flags & kEditorViewChosen, 0u);
    EXPECT_EQ(CGameInterface::LiveCount(), interfacesBefore);
    EXPECT_EQ(LiveEditorCommands(), ordersBefore);
    EXPECT_EQ(globalPlayers[0], nullptr);
  }
  InterfaceState &= ~kStateNoRotationAndZoom;
}

struct MaskCase {
  i32 shape;
  i32 size;
  // Cells (column, row) with a weight; every other cell of the 25 x 25 mask is 0.
  std::vector<std::pair<i32, i32>> weighted;
};

TEST_F(EditorStartTest, BrushMaskWeightsTheCellsInsideTheRadius) {
  CEditorInterface* editor = StartedEditor();
  ASSERT_NE(editor, nullptr);
  const MaskCase cases[] = {
      {0, 0, {}},
      {0, 1, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {0, 2, {{1, 1}}},
      {0, 3, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}},
      {9, 2, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {9, 3, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}},
      {9, 4, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "shape " << c.shape << " size " << c.size);
    editor->heightShape = c.shape;
    editor->heightSize = c.size;
    editor->heightForce = 15;
    std::fill(std::begin(editor->brushMask), std::end(editor->brushMask), i8(7));
    editor->BuildBrushMask();
    for (i32 r = 0; r <= std::max(c.size, 4); ++r)
      for (i32 q = 0; q <= std::max(c.size, 4); ++q) {
        const bool expected = std::find(c.weighted.begin(), c.weighted.end(), std::make_pair(q, r)) != c.weighted.end();
        const i8 weight = editor->brushMask[r * kBrushMaskSize + q];
        if (c.shape == 0 && (q > c.size || r > c.size)) continue;  // beyond N the mask keeps its bytes
        EXPECT_EQ(weight != 0, expected) << q << ", " << r;
      }
    // The cursor's rows follow the mask.
    for (const auto& [q, r] : c.weighted) EXPECT_NE(editor->editorCursor.rows[r] >> q & 1, 0u);
  }
}

// The random and passable shapes scale the cosine by a draw; a draw that gives 0 becomes +1 or
// -1, so the brush never leaves a cell inside its radius unweighted.
TEST_F(EditorStartTest, RandomBrushesWriteNoZeroInsideTheRadius) {
  CEditorInterface* editor = StartedEditor();
  ASSERT_NE(editor, nullptr);
  randomBank[kRandomEditor] = 12345;
  for (i32 shape : {2, 7})
    for (i32 build = 0; build < 500; ++build) {
      editor->heightShape = shape;
      editor->heightSize = 2 + build % 23;
      editor->heightForce = 5 + build % 16;
      editor->BuildBrushMask();
      const i32 n = editor->heightSize;
      const float c = 0.5f * float(n);
      for (i32 r = 0; r <= n; ++r)
        for (i32 q = 0; q <= n; ++q) {
          const float d = std::sqrt((c - float(q)) * (c - float(q)) + (c - float(r)) * (c - float(r)));
          if (d >= float(n / 2)) continue;
          ASSERT_NE(editor->brushMask[r * kBrushMaskSize + q], 0) << shape << " " << n;
        }
    }
}

}  // namespace
}  // namespace editor_test
