// The editor started in-process on the demo data with the logic thread kept still, worked
// through its own commands and mouse handlers as the tool panel and a person would.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/demo_data_install.h"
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
#include "session_test_env.h"
#include "terrain/terrain_core.h"
#include "ui/input_system.h"

namespace demo_editor_test {

inline constexpr u32 kLeftShiftKey = 0x2A;

class DemoEditorTest : public session_test::SessionTest {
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
  // The editor started and its first tick run; null when it did not start.
  static CEditorInterface* StartedEditor() {
    if (session_test::Still([] { return StartEditor(); }) != 1) return nullptr;
    CEditorInterface* editor = LocalEditor();
    if (editor) GameTick(0);
    return editor;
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

}  // namespace demo_editor_test
