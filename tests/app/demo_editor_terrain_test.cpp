// The editor's terrain tools on the demo level and its terrain set, worked in-process through the
// editor's own mouse handlers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/demo_data_install.h"
#include "app/editor_shell_service.h"
#include "app/game_start.h"
#include "app/game_tick.h"
#include "app/service_directory.h"
#include "app/session_services.h"
#include "editor/editor_command_record.h"
#include "editor/editor_globals.h"
#include "editor/editor_interface.h"
#include "editor/editor_services.h"
#include "gamedata/cell_maps.h"
#include "gamedata/worlds.h"
#include "hud/shortcuts.h"
#include "mesh/camera.h"
#include "session_test_env.h"
#include "terrain/terrain_core.h"
#include "terrain_analysis/terrain_fixture.h"
#include "ui/input_system.h"

namespace {

using session_test::Still;

constexpr u32 kLeftShiftKey = 0x2A;
constexpr u8 kSand1 = 5;
// Open ground between the western road and the river.
constexpr i32 kPitY = 60;
constexpr i32 kPitFirstX = 32, kPitLastX = 36;
constexpr i32 kSandY = 63;

class DemoEditorTerrainTest : public session_test::SessionTest {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(testing_support::InstallDemoData(data.Host(), error)) << error;
    RegisterServices();
    config.emplace(std::vector<fixture::RegValue>{{session_test::kFileSystemKey, "DataPath", data.Game() + "/>"},
                                                  {session_test::kFileSystemKey, "OutputDir", out.Game()}},
                   std::vector<fixture::RegValue>{});
    session_fixture::BeginSession();
    RegisterSessionServices();
    RegisterGameInterfaceServices(GameSession().localGameInterface);
    RegisterEditorServices();
    RegisterEditorShellServices();
    BuildDefaultCommandTable();
    for (u8& key : KeyStateTable) key = 0;
  }
  void TearDown() override {
    for (u8& key : KeyStateTable) key = 0;
    SessionTest::TearDown();
    EditorRequestsTick();
  }
  // Posts one editor command and runs the tick that carries it out.
  static void Run(u16 command, u32 parameter) {
    COrder* order = MakeEditorOrder(command, parameter);
    ASSERT_NE(order, nullptr);
    ASSERT_EQ(PostEditorCommand(order), 1);
    GameTick(0);
  }
  // The left button held over each cell of the row for that many frames.
  static void Stroke(CEditorInterface& editor, i32 tool, i32 x0, i32 x1, i32 y, i32 frames) {
    for (i32 x = x0; x <= x1; ++x) {
      editor.editorCursor.MoveTo(x, y, tool);
      CTerrainX::SetCursorCell({x, y, 0});
      for (i32 frame = 0; frame < frames; ++frame) editor.OnMouseMoveHeld(CMapPos{}, kInputLeftButton);
    }
  }
  static i32 Altitude(i32 x, i32 y) { return cellMaps.altitude[CellIndex(x, y)]; }
};

// A pit lowered by a Shift stroke of the altitudes tool (A), sand 1 painted by a stroke of the
// textures tool (T) south of it, every cell there drawn by one of its pattern's tiles, and two
// clicks of the water tool at the pit's middle, which flood its bottom and nothing beyond.
TEST_F(DemoEditorTerrainTest, AStrokeASandStrokeAndTwoWaterClicksWorkOnTheDemoLevel) {
  ASSERT_EQ(Still([] { return StartEditor(); }), 1);
  CEditorInterface* editor = LocalEditor();
  ASSERT_NE(editor, nullptr);
  GameTick(0);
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
