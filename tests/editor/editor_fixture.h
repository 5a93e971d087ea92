// The editor started in-process on the session fixture with the logic thread kept still, so
// each tick runs where a test asks for it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/editor_shell_service.h"
#include "app/game_modes.h"
#include "app/game_session.h"
#include "app/game_start.h"
#include "app/session_services.h"
#include "app/session_test_env.h"
#include "editor/editor_command_record.h"
#include "editor/editor_globals.h"
#include "editor/editor_interface.h"
#include "editor/editor_services.h"
#include "editor/editor_shell.h"
#include "effects/mine.h"
#include "core/trace_log.h"
#include "gamedata/level.h"
#include "gamedata/field_descriptors.h"
#include "gamedata/parameter_database.h"
#include "objects/object_creation.h"
#include "objects/owned_object.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"
#include "gamedata/worlds.h"
#include "hud/shortcuts.h"
#include "support/scoped_service.h"
#include "support/session_parameters.h"
#include "support/unit_records.h"
#include "ui/input_system.h"
#include "units/unit.h"

namespace editor_test {

class EditorTest : public session_test::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    RegisterSessionServices();  // the game mode the editor asks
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

  CEditorInterface* StartEditorStill() {
    if (session_fixture::Still([] { return StartEditor(); }) != 1) return nullptr;
    return LocalEditor();
  }
  // The editor started with its first tick (the new terrain's finish) run.
  CEditorInterface* StartedEditor() {
    CEditorInterface* editor = StartEditorStill();
    if (editor) GameTick(0);
    return editor;
  }
  // The trace log's text since the last call (the next line after a close starts it anew).
  std::string TraceSince() {
    // The log's game path is the host's path behind drive "Z:".
    std::string path = TraceLogPath().Text();
    CloseTraceLog();
    if (path.rfind("Z:", 0) == 0) path.erase(0, 2);
    for (char& c : path)
      if (c == '\\') c = '/';
    const std::vector<u8> bytes = fixture::ReadHostFile(path);
    return std::string(bytes.begin(), bytes.end());
  }
  static i32 Count(const std::string& text, const std::string& part) {
    i32 n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
  // An owned object of player slot p standing at (x, y); null when the slot has no part.
  static CObjectRef<CGeneric> PlaceOwnedObject(i32 p, i32 x, i32 y) {
    CObjectRef<CGeneric> held;
    if (!globalPlayers[p] || !globalPlayers[p]->GetWorldPlayer(0)) return held;
    COwnedObject* object = new COwnedObject;
    object->InitFromRecord(-1);
    object->mapFlags = kMapOneCell;
    object->SetPlayer(globalPlayers[p]->GetWorldPlayer(0));
    object->PlaceAtCell(x, y, 0, 0, 1);
    held.Reset(object);
    object->Release();
    return held;
  }
  // A unit at (x, y), of no player, whose record has that movement class (bits 3-5 of its
  // movement word): the records "Unit0" to "Unit7" become the parameter set, the file "Units",
  // at the first call. Null when they did not load.
  static CObjectRef<CGeneric> PlaceUnit(i32 x, i32 y, u32 movementClass) {
    CObjectRef<CGeneric> held;
    if (GetRecordIdByName("Unit0") == kNoRecord) {
      testing_support::ParFile file;
      file.groups.push_back(testing_support::ParGroup{0, kClassOwnedObject, {}});
      for (u32 c = 0; c < 8; ++c)
        file.groups.back().records.push_back(testing_support::UnitRecordOf(("Unit" + std::to_string(c)).c_str(), c << 3));
      u8 guid[16];
      if (!testing_support::WriteParameterFile("Units", file, guid)) return held;
      CInt4Array guids;
      guids.Add(CInt4::FromBytes(guid));
      if (LoadParameterSet(guids) != 1 || ApplyRecordDescriptors() != 1) return held;
    }
    session_fixture::CPlainMeshes meshes;
    testing_support::ScopedService<IMeshSource> scopedMeshes(meshSource, meshes);
    const std::string name = "Unit" + std::to_string(movementClass);
    CUnit* unit = AsUnit(CreateObjectOfRecordClass(GetRecordIdByName(name.c_str()), nullptr));
    if (!unit) return held;
    unit->PlaceAtCellEx(x, y, 0, 0, 1, 1, 1, 0);
    held.Reset(unit);
    unit->Release();
    return held;
  }
  static CObjectRef<CGeneric> PlaceMine(i32 p, i32 x, i32 y) {
    CObjectRef<CGeneric> held;
    if (!globalPlayers[p] || !globalPlayers[p]->GetWorldPlayer(0)) return held;
    CMine* mine = new CMine;
    mine->InitFromRecord(-1);
    mine->SetPlayer(globalPlayers[p]->GetWorldPlayer(0));
    mine->PlaceAtCell(x, y, 0, 0, 1);
    held.Reset(mine);
    mine->Release();
    return held;
  }
  static i32 Post(u16 command, u32 parameter) {
    COrder* order = MakeEditorOrder(command, parameter);
    if (PostEditorCommand(order)) return 1;
    if (order) order->Release();
    return 0;
  }
  // Posts and runs one command.
  static void Run(u16 command, u32 parameter) {
    ASSERT_EQ(Post(command, parameter), 1);
    GameTick(0);
  }
};

// The editor started on its new level, with the level's rectangle and middle cell at hand.
class EditorOnItsLevelTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    editor = StartedEditor();
    ASSERT_NE(editor, nullptr);
    level = worlds[0]->rect;
    cx = (level.x0 + level.x1) / 2;
    cy = (level.y0 + level.y1) / 2;
  }
  static i32 At(i32 x, i32 y) { return cellMaps.altitude[CellIndex(x, y)]; }

  CEditorInterface* editor = nullptr;
  CCellRect level{};
  i32 cx = 0, cy = 0;
};

}  // namespace editor_test
