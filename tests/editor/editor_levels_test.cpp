// Opened, new and re-described levels, and the removal of players.
#include <gtest/gtest.h>

#include <initializer_list>

#include "editor/editor_fixture.h"
#include "gamedata/level_console.h"
#include "gamedata/terrain_set.h"
#include "hud/minimap.h"
#include "players/player.h"
#include "render_world/engine_switches.h"

namespace editor_test {
namespace {

using EditorLevelTest = EditorTest;

// A level command with its file name and first values (terrain set, liquid, sea level, width,
// height), posted for the next tick.
void PostLevelCommand(u32 id, const char* text, std::initializer_list<i32> values) {
  CEditorCommand* record = new CEditorCommand(id);
  if (text) record->text = CNarrowString(text);
  i32 n = 0;
  for (i32 value : values) record->values[n++] = value;
  ASSERT_EQ(PostEditorCommand(record), 1);
}

TEST_F(EditorLevelTest, OpenLevelTakesTheMissionThenTheLevelFileAndAMissingNameEnds) {
  saveLevelsToDataFolder = 1;
  CLevel landOnly;
  ASSERT_EQ(landOnly.CreateEmpty(48, 64, 0, 0), 1);
  landOnly.name = "LandOnly";
  ASSERT_EQ(landOnly.SaveEditorLevel("LandOnly"), 1);
  landOnly.Uninitialize();
  saveLevelsToDataFolder = 0;

  CEditorInterface* editor = StartedEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->OpenLevel("Levels\\Smoke"));
  EXPECT_EQ(GameSession().gameMode.load(), kGameModeEditor);
  ASSERT_NE(currentWorld, nullptr);
  EXPECT_EQ(currentWorld->GetWidth(), 64);
  EXPECT_STREQ(editorGlobals.levelFileName.Text(), "Levels\\Smoke");
  EXPECT_EQ(LocalEditor(), editor);

  EXPECT_TRUE(editor->OpenLevel("Levels\\LandOnly"));
  EXPECT_EQ(GameSession().gameMode.load(), kGameModeEditor);
  ASSERT_NE(currentWorld, nullptr);
  EXPECT_EQ(currentWorld->GetWidth(), 48);
  EXPECT_EQ(currentWorld->GetHeight(), 64);
  // No mission record names it: the title is the level file's own name.
  EXPECT_STREQ(editorGlobals.levelTitle.ToNarrow().Text(), "LandOnly");

  EXPECT_FALSE(editor->OpenLevel("Levels\\Nowhere"));
  EXPECT_EQ(IsEditorEndRequested(), 1);
  session_fixture::Still([] {
    EditorRequestsTick();
    return 0;
  });
  EXPECT_EQ(GameSession().gameMode.load(), kGameModeFrontEnd);
  EXPECT_EQ(LocalInterface(), nullptr);
}

// An opened level is taken up as a new one is: a bare level file, which has no players, gets
// player 0 with its start point in the middle; a mission its own start-point slots. The
// interface shows the first of them, the mini-map draws for it, and the loaders' progress,
// with no loading screen open, leaves the frames drawing the views.
TEST_F(EditorLevelTest, AnOpenedLevelIsShownToItsFirstPlayer) {
  saveLevelsToDataFolder = 1;
  CLevel landOnly;
  ASSERT_EQ(landOnly.CreateEmpty(48, 64, 0, 0), 1);
  landOnly.name = "LandOnly";
  ASSERT_EQ(landOnly.SaveEditorLevel("LandOnly"), 1);
  landOnly.Uninitialize();
  saveLevelsToDataFolder = 0;

  CEditorInterface* editor = StartedEditor();
  ASSERT_NE(editor, nullptr);
  for (const char* name : {"Levels\\LandOnly", "Levels\\Smoke"}) {
    SCOPED_TRACE(name);
    editor->OpenLevel(name);
    ASSERT_EQ(GameSession().gameMode.load(), kGameModeEditor);
    ASSERT_NE(currentWorld, nullptr);
    const i32 shown = editor->shownPlayer;
    ASSERT_TRUE(shown >= 0 && shown < 16 && globalPlayers[shown]);
    EXPECT_EQ(editor->player, globalPlayers[shown]->GetWorldPlayer(0));
    EXPECT_EQ(CMapView::GetViewer(), globalPlayers[shown]);
    EXPECT_EQ(DialogFrameMode, 0);
  }
  editor->OpenLevel("Levels\\LandOnly");
  EXPECT_EQ(editor->shownPlayer, 0);
  i32 x = -1, y = -1;
  ASSERT_NE(editor->player, nullptr);
  EXPECT_TRUE(editor->player->StartCell(x, y));
  EXPECT_EQ(x, 24);
  EXPECT_EQ(y, 32);
}

TEST_F(EditorLevelTest, NewLevelMakesItsSizeOnItsTerrainSet) {
  CEditorInterface* editor = StartedEditor();
  ASSERT_NE(editor, nullptr);
  editorGlobals.currentTerrainSet = 5;
  ClearTerrainSetId();
  CEditorCommand* record = new CEditorCommand(kEditorCmdNewLevel);
  record->text = CNarrowString("Fresh");
  record->title = CWideString(u"Fresh land");
  const i32 values[5] = {0, 2, 1900, 160, 160};
  for (i32 i = 0; i < 5; ++i) record->values[i] = values[i];
  ASSERT_EQ(PostEditorCommand(record), 1);
  GameTick(0);
  ASSERT_NE(currentWorld, nullptr);
  EXPECT_EQ(currentWorld->GetWidth(), 160);
  EXPECT_EQ(currentWorld->GetHeight(), 160);
  EXPECT_EQ(editorGlobals.currentTerrainSet, 0);
  EXPECT_EQ(currentWorld->info.liquidKind, 2);
  EXPECT_EQ(currentWorld->seaLevel, 1900);
  EXPECT_STREQ(currentWorld->info.name.Text(), "Fresh land");
  EXPECT_STREQ(editorGlobals.levelFileName.Text(), "Fresh");
  EXPECT_NE(terrainSet.id, CInt4());
  EXPECT_EQ(LocalEditor(), editor);
}

TEST_F(EditorLevelTest, PropertiesWithTheCurrentSetLoadNoSetAndAnEmptyTitleTakesTheFileName) {
  CEditorInterface* editor = StartedEditor();
  ASSERT_NE(editor, nullptr);
  editorGlobals.currentTerrainSet = 0;
  ClearTerrainSetId();
  PostLevelCommand(kEditorCmdProperties, "Renamed", {0, 3});
  GameTick(0);
  EXPECT_EQ(terrainSet.id, CInt4());
  EXPECT_EQ(currentWorld->info.liquidKind, 3);
  EXPECT_STREQ(currentWorld->info.name.Text(), "Renamed");
  // A set that does not exist leaves the current one.
  PostLevelCommand(kEditorCmdProperties, nullptr, {6});
  GameTick(0);
  EXPECT_EQ(editorGlobals.currentTerrainSet, 0);
}

TEST_F(EditorLevelTest, RemovingEveryPlayerKeepsOneAndARemovedSlotsObjectsGo) {
  CEditorInterface* editor = StartedEditor();
  ASSERT_NE(editor, nullptr);
  ASSERT_NE(editorShell->CreateGlobalPlayer(1, 0), nullptr);
  ASSERT_NE(editorShell->CreateGlobalPlayer(2, 0), nullptr);
  CObjectRef<CGeneric> kept = PlaceOwnedObject(0, 10, 10);
  CObjectRef<CGeneric> gone = PlaceOwnedObject(1, 12, 10);
  CObjectRef<CGeneric> alsoGone = PlaceOwnedObject(1, 40, 41);
  ASSERT_TRUE(kept && gone && alsoGone);
  // Mines are no owned objects: they go with the slot of the player who laid them.
  CObjectRef<CGeneric> keptMine = PlaceMine(0, 20, 20);
  CObjectRef<CGeneric> goneMine = PlaceMine(1, 22, 20);
  ASSERT_TRUE(keptMine && goneMine);
  SetPlayerStartPoint(currentWorld->info, 1, 5, 5);

  CEditorCommand* record = new CEditorCommand(kEditorCmdPlayers);
  record->playerBlock[16] = 0xFFFF;
  ASSERT_EQ(PostEditorCommand(record), 1);
  GameTick(0);
  i32 remaining = 0;
  for (CGlobalPlayer* player : globalPlayers) remaining += player ? 1 : 0;
  EXPECT_EQ(remaining, 1);
  EXPECT_NE(globalPlayers[0], nullptr);  // the shown player has no other slot to go to
  EXPECT_EQ(globalPlayers[1], nullptr);
  // Removed from the map: no longer active nor in a block.
  for (CGeneric* object : {gone.Get(), alsoGone.Get(), goneMine.Get()}) {
    EXPECT_EQ(object->flags & kFlagActive, 0u);
    EXPECT_FALSE(static_cast<CMapObject*>(object)->IsInBlockGrid());
  }
  EXPECT_NE(kept->flags & kFlagActive, 0u);
  EXPECT_TRUE(static_cast<CMapObject*>(kept.Get())->IsInBlockGrid());
  EXPECT_TRUE(static_cast<CMapObject*>(keptMine.Get())->IsInBlockGrid());
  EXPECT_EQ(currentWorld->info.players[1].flags & 1, 0u);
  EXPECT_EQ(editor->modified, 1);
  kept->Remove(0, nullptr);
  keptMine->Remove(0, nullptr);
}

}  // namespace
}  // namespace editor_test
