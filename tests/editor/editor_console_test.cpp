// The editor's console entries.
#include <gtest/gtest.h>

#include "editor/tool_panel.h"

#include "core/console.h"
#include "editor/editor_console.h"
#include "editor/editor_fixture.h"
#include "gamedata/level_console.h"

namespace editor_test {
namespace {

using EditorConsoleTest = EditorTest;

TEST_F(EditorConsoleTest, GivingTheSelectedObjectNeedsASlotTheEditorAndAnOwnedObject) {
  CEditorInterface* editor = StartedEditor();
  ASSERT_NE(editor, nullptr);
  // Slot 1 needs a player to receive the tank; slot 0 owns it at first.
  ASSERT_NE(editorShell->CreateGlobalPlayer(1, 0), nullptr);
  CObjectRef<CGeneric> tank = PlaceOwnedObject(0, 20, 20);
  ASSERT_TRUE(tank);
  editor->ClickObject(tank.Get());
  ASSERT_EQ(editor->selectedObject.Get(), tank.Get());
  // Slots run from 0 to 15, so 16 and -1 fall just outside at either end.
  EXPECT_EQ(GiveSelectedObjectToPlayer(16), 0);
  EXPECT_EQ(GiveSelectedObjectToPlayer(-1), 0);
  EXPECT_EQ(GiveSelectedObjectToPlayer(5), 0);  // no such slot
  // The tank is selected and slot 1 has a player, so the game mode alone can be the reason for
  // this refusal.
  GameSession().gameMode = kGameModeSinglePlayer;
  EXPECT_EQ(GiveSelectedObjectToPlayer(1), 0);
  GameSession().gameMode = kGameModeEditor;
  // The refused calls have left the owner as it was.
  EXPECT_EQ(tank->GetPlayer(), globalPlayers[0]->GetWorldPlayer(0));
  EXPECT_EQ(GiveSelectedObjectToPlayer(1), 1);
  EXPECT_EQ(tank->GetPlayer(), globalPlayers[1]->GetWorldPlayer(0));
  // A successful gift also clears the selection, which is why the same call made again below finds
  // nothing to give and answers 0.
  EXPECT_EQ(editor->selectedObject.Get(), nullptr);
  EXPECT_EQ(editor->CountSelected(), 0);
  EXPECT_EQ(GiveSelectedObjectToPlayer(1), 0);
  tank->Remove(0, nullptr);
}

TEST_F(EditorConsoleTest, SevenEntriesInOrderAndTheTextEntryChangesNothing) {
  CEditorInterface* editor = StartedEditor();
  ASSERT_NE(editor, nullptr);
  // The console is emptied first, so that the entries sit at 0 to 6 and can be checked by index.
  ResetConsole();
  ASSERT_EQ(RegisterEditorConsoleEntries(), 7);
  ASSERT_EQ(Console().GetEntryCount(), 7);
  const char* names[] = {"ImportHeightMap",     "EditorShowHiddenLevels", "GiveSelectedObjectToPlayer",
                         "RebuildCurrentWorld", "EditorNote",             "saveLevelsToDataFolder",
                         "EditorMeshPreviews"};
  for (i32 i = 0; i < 7; ++i) EXPECT_STREQ(Console().GetEntry(i)->GetName().Text(), names[i]);
  // The flags and the tool are noted, to show that the text entry runs without touching either.
  const u32 flags = editorGlobals.flags;
  const i32 mode = editor->toolMode;
  ConsoleExecuteLine("EditorNote anything at all", false);
  EXPECT_EQ(editorGlobals.flags, flags);
  EXPECT_EQ(editor->toolMode, mode);
  ConsoleExecuteLine("saveLevelsToDataFolder 3", false);
  EXPECT_EQ(saveLevelsToDataFolder, 3);
  // This and editorMeshPreviews are globals that outlive the test, so both are put back to their
  // usual values.
  saveLevelsToDataFolder = 0;
  EXPECT_EQ(editorMeshPreviews, 1) << "the history bar shows its meshes unless switched off";
  ConsoleExecuteLine("EditorMeshPreviews 0", false);
  EXPECT_EQ(editorMeshPreviews, 0);
  editorMeshPreviews = 1;
  // The console function passes on the result of rebuilding the current world's cell maps; the
  // rebuild is run twice here, once through each.
  EXPECT_EQ(RebuildCurrentWorld(), RebuildAllCellMaps(currentWorld, 0));
  ResetConsole();
}

}  // namespace
}  // namespace editor_test
