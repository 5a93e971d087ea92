// The editor's terrain tools on the demo level and its terrain set, worked in-process through the
// editor's own mouse handlers.
#include <gtest/gtest.h>

#include "demo_editor_fixture.h"
#include "mesh/camera.h"
#include "terrain_analysis/terrain_fixture.h"

namespace {

using demo_editor_test::kLeftShiftKey;

constexpr u8 kSand1 = 5;
// Open ground between the western road and the river.
constexpr i32 kPitY = 60;
constexpr i32 kPitFirstX = 32, kPitLastX = 36;
constexpr i32 kSandY = 63;

using DemoEditorTerrainTest = demo_editor_test::DemoEditorTest;

// A pit lowered by a Shift stroke of the altitudes tool (A), sand 1 painted by a stroke of the
// textures tool (T) south of it, every cell there drawn by one of its pattern's tiles, and two
// clicks of the water tool at the pit's middle, which flood its bottom and nothing beyond.
TEST_F(DemoEditorTerrainTest, AStrokeASandStrokeAndTwoWaterClicksWorkOnTheDemoLevel) {
  CEditorInterface* editor = StartedEditor();
  ASSERT_NE(editor, nullptr);
  editor->OpenLevel("Levels\\DemoLand");
  ASSERT_NE(currentWorld, nullptr);
  CurrentCamera.layer = 0;
  const i32 pitX = (kPitFirstX + kPitLastX) / 2;
  const i32 ground = Altitude(pitX, kPitY);

  Run(kEditorCmdToolMode, kToolAltitudes);
  KeyStateTable[kLeftShiftKey] = 0x80;
  Stroke(*editor, kToolAltitudes, kPitFirstX, kPitLastX, kPitY, 6);
  KeyStateTable[kLeftShiftKey] = 0;
  editor->ClickCell(kPitLastX, kPitY);  // the drag's end: its range fit and recomputation
  EXPECT_LT(Altitude(pitX, kPitY), ground - 100);

  Run(kEditorCmdToolMode, kToolTextures);
  Run(kEditorCmdShape, kSand1);
  ASSERT_EQ(editor->textureKind, kSand1);
  Stroke(*editor, kToolTextures, kPitFirstX - 2, kPitLastX + 2, kSandY, 1);
  editor->ClickCell(kPitLastX + 2, kSandY);
  EXPECT_EQ(cellMaps.surface[CellIndex(pitX, kSandY)] & 7, kSand1);

  Run(kEditorCmdToolMode, kToolWater);
  CTerrainX::SetCursorCell({pitX, kPitY, 0});
  for (i32 click = 0; click < 2; ++click) editor->OnMouseMoveHeld(CMapPos{}, kInputLeftButton);
  EXPECT_GT(WaterSurfaceAt(CellIndex(pitX, kPitY)), Altitude(pitX, kPitY));
  EXPECT_EQ(WaterSurfaceAt(CellIndex(kPitFirstX - 3, kPitY)), 0) << "the water stays in the pit";

  // The painted sand and the soil around it are drawn by the demo's tiles.
  for (i32 y = kSandY - 2; y <= kSandY + 1; ++y)
    for (i32 x = kPitFirstX - 4; x <= kPitLastX + 3; ++x) EXPECT_TRUE(terrain_fixture::HasValidTile(x, y)) << x << "," << y;
}

}  // namespace
