// North's construction unit in the demo duel, played as a person plays it: the unit clicked,
// the wall's key, a click on the first cell and the mouse on the last mark the line cell by
// cell (free cells valid, the house's cell refused); the second click orders the wall, which the
// unit's own script builds piece by piece while its remaining cells stay marked.
// Ahead of the fixtures: zlib's headers, which they bring in, define a macro named OF.
#include "sandbox/machine.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/service_directory.h"
#include "app/session_console.h"
#include "core/object_list.h"
#include "core/translation.h"
#include "gamedata/block_grid.h"
#include "gamedata/cell_maps.h"
#include "gamedata/circle_spans.h"
#include "gamedata/parameter_database.h"
#include "hud/cursor/cell_marks.h"
#include "hud/game_interface.h"
#include "hud/game_view_keys.h"
#include "hud/interface_manager.h"
#include "hud/shortcuts.h"
#include "mesh/camera.h"
#include "mesh/mesh_texture_folders.h"
#include "objects/command_entries.h"
#include "objects/commandable_object.h"
#include "objects/map_object.h"
#include "objects/top_objects.h"
#include "players/player.h"
#include "script/script_code.h"
#include "script/script_runtime.h"
#include "demo_duel_session.h"
#include "session_test_env.h"
#include "support/golden_image.h"
#include "support/source_tree.h"
#include "terrain/terrain_core.h"
#include "units/build_robot.h"
#include "app/captured_demo_frames.h"

namespace {

using session_test::Still;
using session_test::Tick;

constexpr i32 kLineX = 30;
constexpr i32 kFirstY = 49;
constexpr i32 kLastY = 55;
constexpr i32 kHouseY = 52;  // the neutral house at (30, 52)
constexpr u32 kValidMark = 20;
constexpr u32 kRefusedMark = 21;
constexpr u32 kKeyWall = 0x11;  // W, the wall's shortcut

class DemoConstructionTest : public session_test::DemoDuelSessionTest {
 protected:
  void SetUp() override {
    DemoDuelSessionTest::SetUp();
    if (HasFatalFailure()) return;
    robot = FindRobot();
    ASSERT_NE(robot, nullptr) << "North has its construction unit";
  }
  void TearDown() override {
    ReleasePickedObject();
    DemoDuelSessionTest::TearDown();
  }

  CBuildRobot* FindRobot() const {
    CPlayer* north = ui->player;
    if (!north) return nullptr;
    CObjectList* units = north->GetUnits();
    for (i32 i = -1; NextLive(*units, i);)
      if (CBuildRobot* found = AsBuildRobot(AsGenericOrNull((**units)[i].Get()))) return found;
    return nullptr;
  }
  // The mouse over a cell, over an object there or the bare ground, as the view's picking finds it.
  void MoveTo(i32 x, i32 y, CGeneric* over = nullptr) {
    CTerrainX::SetCursorCell({x, y, 0});
    PickedObject.Reset(over);
    ui->OnMouseHover(0);
  }
  void ClickAt(i32 x, i32 y, CGeneric* over = nullptr) {
    MoveTo(x, y, over);
    ui->HandleViewClick();
  }
  // The wall's pieces standing on the line, by row.
  static std::set<i32> WallRows() {
    std::set<i32> rows;
    const i32 group = GetRecordIdByName("WALL") >> 16;
    for (i32 y = kFirstY; y <= kLastY; ++y)
      WalkTopObjects(BlockIndex(kLineX >> 2, y >> 2), [&](CMapObject& object) {
        if ((object.recordId >> 16) == group && object.position.CellX() == kLineX && object.position.CellY() == y)
          rows.insert(y);
        return false;
      });
    return rows;
  }

  // The unit clicked, its wall command, the first cell clicked and the mouse on the last.
  void MarkTheLine() {
    ClickAt(robot->GetCellX(), robot->GetCellY(), robot);
    ASSERT_EQ(ui->FirstSelected(), robot) << "a click on the unit selects it";
    bool offered = false;
    for (i32 i = 0; i < ui->commands.GetSize(); ++i) offered |= ui->commands[i].command == 31;
    ASSERT_TRUE(offered) << "the unit's commands hold the wall";
    ASSERT_EQ(OnGameViewKeyDown(kKeyWall, 0), 1) << "the wall's key";
    ASSERT_EQ(ui->placementCursor.mode, kCursorModeLine);
    ClickAt(kLineX, kFirstY);
    MoveTo(kLineX, kLastY);
    for (i32 y = kFirstY; y <= kLastY; ++y)
      EXPECT_EQ(ReadCellMarker(kLineX, y, 0), y == kHouseY ? kRefusedMark : kValidMark) << y;
  }

  CBuildRobot* robot = nullptr;
};

TEST_F(DemoConstructionTest, AWallOrderedThroughTheCursorIsBuiltWhileItsRemainingCellsStayMarked) {
  ASSERT_NO_FATAL_FAILURE(MarkTheLine());
  ClickAt(kLineX, kLastY);
  EXPECT_EQ(ui->interactionState, 0);
  std::vector<std::pair<i32, i32>> shrinking;  // (tick, remaining cells) while some are left
  bool marksFollow = true;
  // The interface's tick redraws the marks every 11th tick while the order overlays are on; a
  // cell only ever leaves the remaining ones, so each left is marked at every 11th tick.
  for (i32 tick = 0; tick < 2000; tick += 11) {
    Tick(11);
    CMapPosArray remaining;
    robot->GetRemainingWorkCells(remaining);
    if (remaining.IsEmpty()) continue;
    if (shrinking.empty() || shrinking.back().second != remaining.GetSize()) shrinking.push_back({tick, remaining.GetSize()});
    for (const CMapPos& cell : remaining)
      marksFollow &= ReadCellMarker(cell.x, cell.y, 0) != 0;
  }
  EXPECT_TRUE(marksFollow) << "every remaining cell of the wall is marked";
  ASSERT_GE(shrinking.size(), 3u) << "the remaining cells shrink piece by piece";
  for (size_t i = 1; i < shrinking.size(); ++i) EXPECT_LT(shrinking[i].second, shrinking[i - 1].second);
  const std::set<i32> rows = WallRows();
  EXPECT_EQ(rows, (std::set<i32>{49, 50, 51, 53, 54, 55})) << "every cell but the house's";
  EXPECT_EQ(robot->HasWorkLeft(), 0);
  EXPECT_EQ(robot->GetCurrentOrder(), nullptr) << "the wall's order ended with its last piece";
  for (i32 y = kFirstY; y <= kLastY; ++y) EXPECT_EQ(ReadCellMarker(kLineX, y, 0), 0u) << y;
}

// The line's marks in the game's own frame: the game saved while the mouse rests on the last
// cell, loaded by the game binary and seen from the west, the line running across the view with
// the valid cells green on both sides of the house that stands on the refused one.
TEST_F(DemoConstructionTest, TheLinesMarksShowInTheDemosFrame) {
  ASSERT_NO_FATAL_FAILURE(MarkTheLine());
  const CWideString description(u"wall line");
  ASSERT_EQ(SaveGame("Save\\marks.sav", &description, 1), 1) << LastSaveFailure().Text();
  const std::vector<u8> saved = fixture::ReadHostFile(out.HostOf("Save/marks.sav"));
  ASSERT_FALSE(saved.empty());
  std::string trace;
  bool skip = false;
  const testing_support::RgbImage frame = testing_support::CapturedDemoFrame(
      "PauseGame 1\nLoadGame Save\\marks.sav\nSetCamera 30.5,52,30,64,40\nCaptureWidth 320\nCaptureHeight 240\n"
      "CaptureFrames 1\nQuitAfterFrames 4\n",
      trace, skip, 0, {}, {{"data/Save/marks.sav", saved}});
  EXPECT_EQ(trace.find("translate"), std::string::npos) << "every text shown is translated:\n" << trace;
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  ASSERT_NE(trace.find("Loaded Save\\marks.sav: 1"), std::string::npos) << trace;
  ASSERT_GT(frame.width, 0u) << trace;
  EXPECT_TRUE(testing_support::MatchesGolden(testing_support::SourceTreePath("tests/app/goldens/demo_wall_line_marks.png"), frame));
}

// A game saved while the line is marked loads with the line marked again, cell by cell, and the
// cursor waiting for the second click.
TEST_F(DemoConstructionTest, ALoadedGameMarksTheLineAgain) {
  ASSERT_NO_FATAL_FAILURE(MarkTheLine());
  std::vector<u32> marks;
  for (i32 y = kFirstY; y <= kLastY; ++y) marks.push_back(ReadCellMarker(kLineX, y, 0));
  const CWideString description(u"wall line");
  ASSERT_EQ(SaveGame("Save\\marks.sav", &description, 1), 1) << LastSaveFailure().Text();
  ASSERT_EQ(Still([] { return LoadSavedGame("Save\\marks.sav", 1); }), 1) << LastLoadFailure().Text();
  CGameInterface* loaded = GameSession().localGameInterface;
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->placementCursor.state, 3);
  std::vector<u32> again;
  for (i32 y = kFirstY; y <= kLastY; ++y) again.push_back(ReadCellMarker(kLineX, y, 0));
  EXPECT_EQ(again, marks);
}

// Saved halfway through the wall, with a piece under way and the marks of the cells left, the
// game loads and saves the same file again.
TEST_F(DemoConstructionTest, AGameSavedWhileTheWallIsBuiltLoadsAndSavesTheSameFile) {
  ASSERT_NO_FATAL_FAILURE(MarkTheLine());
  ClickAt(kLineX, kLastY);
  Tick(150);
  ASSERT_EQ(robot->HasWorkLeft(), 1);
  const CWideString description(u"wall under way");
  ASSERT_EQ(SaveGame("Save\\building.sav", &description, 1), 1) << LastSaveFailure().Text();
  ASSERT_EQ(Still([] { return LoadSavedGame("Save\\building.sav", 1); }), 1) << LastLoadFailure().Text();
  ASSERT_EQ(SaveGame("Save\\again.sav", &description, 1), 1) << LastSaveFailure().Text();
  EXPECT_EQ(session_test::FileBytes("Save\\again.sav"), session_test::FileBytes("Save\\building.sav"));
}

}  // namespace
