// The editor menu: the unsaved-changes question and its answers, the save checks (start
// points, units standing where they cannot, the name) and the write, whose failure keeps the
// level modified.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/file_system.h"
#include "core/memory_stream.h"
#include "core/translation.h"
#include "editor/editor_menu.h"
#include "editor/editor_object_walk.h"
#include "gamedata/level_console.h"
#include "data_writers/lan_writer.h"
#include "support/stream_buffers.h"
#include "editor_objects_fixture.h"

namespace editor_test {
namespace {

// These tests drive a started editor and read back what it asked for. Messages and dialogs go to a
// recorder instead of a screen, and files are looked up through FileSystem(). A question stays
// open as bits in editorGlobals.flags until a button number reaches editor->pendingMenuAction and
// a GameTick takes it up: 1 is OK, 2 Cancel, 6 Yes, 7 No. The tests set editor->modified and
// editorGlobals.levelFileName by hand before a command, because these two decide whether the
// editor asks, saves or turns to Save As.
struct CShownMessage {
  std::string text;
  u32 buttons = 0;
  // Where the chosen button is to be written; null when the message expects no answer.
  i32* result = nullptr;
};

// Nothing is answered here: a call returns at once and the question stays open until the test
// writes a button number itself.
class CRecordingDialogs final : public IEditorDialogs {
 public:
  void ShowMessage(const CWideString& text, u32 buttons, i32* result) override {
    messages.push_back({text.ToNarrow().Text(), buttons, result});
  }
  void OpenDialog(u32 id, u32 parameter, COrder* record) override {
    opened.push_back(id);
    parameters.push_back(parameter);
    // Only the id and the parameter are kept, so the reference to the record is given back at
    // once.
    if (record) record->Release();
  }
  std::vector<CShownMessage> messages;
  std::vector<u32> opened;
  std::vector<u32> parameters;
};

// The game shell with a write that fails while failWrites is set.
class CFailingShell final : public IEditorShell {
 public:
  // Wraps the shell in use and forwards every call except a failing save, so the editor otherwise
  // behaves as usual. The wrapped shell is not owned and must outlive this object.
  explicit CFailingShell(IEditorShell* real) : real(real) {}
  CLevel* CreateEditorLevel(i32 w, i32 h) override { return real->CreateEditorLevel(w, h); }
  i32 StartGameOnLevel(const u8 id[16]) override { return real->StartGameOnLevel(id); }
  i32 OpenLevelInEditor(const u8 id[16]) override { return real->OpenLevelInEditor(id); }
  CGlobalPlayer* CreateGlobalPlayer(i32 n, i32 race) override { return real->CreateGlobalPlayer(n, race); }
  void DestroyGlobalPlayer(CGlobalPlayer* p) override { real->DestroyGlobalPlayer(p); }
  CGeneric* PlaceEditorObjectWithState(const char* line) override { return real->PlaceEditorObjectWithState(line); }
  // A failing save returns 0 without reaching the real shell, so no file is touched.
  i32 SaveEditorLevel(const char* name) override { return failWrites ? 0 : real->SaveEditorLevel(name); }
  void RequestEnd(i32 value) override { real->RequestEnd(value); }
  IEditorShell* real = nullptr;
  bool failWrites = true;
};

// One bit for each thing a question can be about. It is set together with kEditorAwaitingAnswer,
// and it tells the editor what to go on with once the answer arrives.
constexpr u32 kQuestionEnd = 1u << 13, kQuestionOpen = 1u << 14, kQuestionNew = 1u << 15, kWrongBit = 1u << 12;

class EditorMenuTest : public EditorObjectsTest {
 protected:
  void SetUp() override {
    EditorObjectsTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function. Without this check the
    // code would go on with an editor that may be null.
    if (HasFatalFailure()) return;
    editorDialogs.Install(&dialogs);
    // Only these two keys get a text. Any other key is shown as the key itself, which is why tests
    // compare messages with names such as "translateEditorWrongObjects". The stream points into
    // the buffer, so the buffer has to live until loading is done.
    testing_support::OwnedBuffer buffer(testing_support::LanguageFile({
        {"translateEditorStartingPointRequired", u"Start points needed for players %s"},
        {"translateEditorInvalidName", u"Invalid name"},
    }));
    CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
    ASSERT_TRUE(LoadLanguageFile(stream));
    // With this switch off the tests expect saved files under Editor\Levels.
    saveLevelsToDataFolder = 0;
    editorGlobals.showHiddenLevels = 0;
  }
  void TearDown() override {
    // The recorder is a member of the fixture, so it is taken out of the service before it is
    // destroyed.
    editorDialogs.Install(nullptr);
    ClearTranslationTable();
    editorGlobals.showHiddenLevels = 0;
    EditorObjectsTest::TearDown();
  }
  static bool Exists(const char* name) { return FileSystem().GetFileStamp(name) != 0; }
  // The answer to the open question, taken up by the next tick.
  void Answer(i32 button) {
    // Writes straight to the field that the message's result pointer refers to, as the dialog
    // would on a button press.
    editor->pendingMenuAction = button;
    GameTick(0);
  }
  // Points into the vector, so it holds only until the next message is recorded or the list is
  // cleared.
  const CShownMessage* LastMessage() const { return dialogs.messages.empty() ? nullptr : &dialogs.messages.back(); }
  static i32 UnitsOnLevel() {
    i32 n = 0;
    ForEachLevelObject([&](CGeneric& object) {
      n += AsUnit(&object) ? 1 : 0;
      return false;
    });
    return n;
  }
  // Stands in for the Save As dialog's reply: the command is queued and the tick carries it out. A
  // null name leaves hasName unset, which the editor takes as giving up. A failed ASSERT here
  // leaves only this helper, not the calling test.
  static void PostSaveAs(const char* name) {
    CEditorCommand* save = new CEditorCommand(kEditorCmdSave);
    ASSERT_NE(save, nullptr);
    if (name) {
      save->text = CNarrowString(name);
      save->hasName = 1;
    }
    ASSERT_EQ(PostEditorCommand(save), 1);
    GameTick(0);
  }

  CRecordingDialogs dialogs;
};

// Slots 1 and 2 get points, slot 3 only owns an object, and slot 0 loses the point it had. So 0
// and 3 are missing, and as each number is followed by a comma the list reads "0,3,".
TEST_F(EditorMenuTest, TheStartPointMessageNamesEverySlotWithoutAPointOnceInSlotOrder) {
  for (i32 p : {1, 2, 3}) ASSERT_EQ(editor->EnsurePlayer(p, 0), 1);
  editor->PlaceStartPoint(1, cx + 4, cy, 0);
  editor->PlaceStartPoint(2, cx + 8, cy, 0);
  CObjectRef<CGeneric> owned = PlaceOwnedObject(3, cx + 12, cy + 4);  // slot 3 owns something
  // A start point of -1, -1 counts as none.
  SetPlayerStartPoint(worlds[0]->info, 0, -1, -1);
  editorGlobals.levelFileName = CNarrowString("Checked");
  EXPECT_EQ(editor->SaveLevel(), 0);
  ASSERT_NE(LastMessage(), nullptr);
  EXPECT_EQ(LastMessage()->text, "Start points needed for players 0,3,");
  EXPECT_EQ(LastMessage()->buttons, 0u);
  EXPECT_EQ(LastMessage()->result, nullptr);
  // The check comes before the write, so a refused save leaves no file behind.
  EXPECT_FALSE(Exists("Editor\\Levels\\Checked.mis"));
}

TEST_F(EditorMenuTest, AStartPointOnWaterBesideLandMovesAndTheSaveGoesOn) {
  // Start points are stored relative to the level's corner; adding x0 and y0 gives the map cell
  // that Flood needs.
  const i32 sx = level.x0 + Entry(0).startX, sy = level.y0 + Entry(0).startY;
  // Only this one cell is flooded, so there is land next to it for the point to move to.
  Flood(sx, sy);
  editorGlobals.levelFileName = CNarrowString("Moved");
  editor->modified = 1;
  EXPECT_EQ(editor->SaveLevel(), 1);
  // Packs both coordinates into one number, for example (30, 40) into 40030, so a move along
  // either axis shows.
  EXPECT_NE(level.x0 + Entry(0).startX + 1000 * (level.y0 + Entry(0).startY), sx + 1000 * sy);
  EXPECT_TRUE(Exists("Editor\\Levels\\Moved.mis"));
  EXPECT_TRUE(Exists("Editor\\Levels\\Moved.lnd"));
  EXPECT_EQ(editor->modified, 0);
}

// Movement 0 is a ground unit, 1 a ship, 3 and 4 are fliers. In water only the ship may stand; on
// dry cells a ship is wrong on kinds 11 and 12 but accepted on kind 0, while a flier may stand on
// kind 11.
TEST_F(EditorMenuTest, UnitsStandingWhereTheyCannotAreFoundByTheirMovementKind) {
  const struct {
    const char* what;
    u32 movement;
    bool water;
    u32 cellKind;
    bool wrong;
  } kCases[] = {
      {"ground unit in water", 0, true, 9, true},
      {"flier in water", 3, true, 9, true},
      {"ship in water", 1, true, 9, false},
      {"ship on dry kind 11", 1, false, 11, true},
      {"ship on dry kind 12", 1, false, 12, true},
      {"ship on dry kind 0", 1, false, 0, false},
      {"flier on dry kind 11", 4, false, 11, false},
  };
  i32 x = cx - 12;
  for (const auto& c : kCases) {
    // Each case gets a cell of its own, from cx - 9 to cx + 9, so water and kind left by one case
    // do not reach the next.
    x += 3;
    if (c.water) Flood(x, cy + 6);
    SetKind(x, cy + 6, c.cellKind);
    CObjectRef<CGeneric> unit = PlaceUnit(x, cy + 6, c.movement);
    ASSERT_TRUE(unit) << c.what;
    if (c.water) Flood(x, cy + 6);  // the re-seat leaves the water where it is
    // While a question is open CheckWrongObjects returns 0 whatever stands on the level, so the
    // bits of the previous case have to go first.
    editorGlobals.flags &= ~(kEditorAwaitingAnswer | kWrongBit);
    dialogs.messages.clear();
    EXPECT_EQ(editor->CheckWrongObjects(0), c.wrong ? 0 : 1) << c.what;
    EXPECT_EQ(dialogs.messages.size(), c.wrong ? 1u : 0u) << c.what;
    if (c.wrong) {
      EXPECT_EQ(LastMessage()->buttons, 1u) << c.what;
    }
    // The check looks over the level, so a wrong unit left standing would spoil the cases after
    // it.
    unit->Remove(0, nullptr);
  }
}

TEST_F(EditorMenuTest, OkToTheWrongObjectsQuestionRemovesTheUnitAndWritesNothing) {
  Flood(cx + 5, cy + 5);
  CObjectRef<CGeneric> unit = PlaceUnit(cx + 5, cy + 5, 0);
  ASSERT_TRUE(unit);
  // The test gives up its own reference, leaving the unit to the level before the editor removes
  // it.
  unit.Release();
  Flood(cx + 5, cy + 5);
  editorGlobals.levelFileName = CNarrowString("Wrong");
  editor->modified = 1;
  EXPECT_EQ(editor->SaveLevel(), 0);
  ASSERT_NE(LastMessage(), nullptr);
  EXPECT_EQ(LastMessage()->text, "translateEditorWrongObjects");
  // The answer is to land in the field that Answer writes, which ties that helper to the real
  // path.
  EXPECT_EQ(LastMessage()->result, &editor->pendingMenuAction);
  EXPECT_EQ(editorGlobals.flags & (kEditorAwaitingAnswer | kWrongBit), kEditorAwaitingAnswer | kWrongBit);
  // A second check neither passes nor removes anything before the question is answered.
  EXPECT_EQ(editor->CheckWrongObjects(0), 0) << "while the question is open";
  EXPECT_EQ(UnitsOnLevel(), 1);
  Answer(1);
  EXPECT_EQ(UnitsOnLevel(), 0);
  EXPECT_EQ(editorGlobals.flags & (kEditorAwaitingAnswer | kEditorQuestionBits), 0u);
  EXPECT_FALSE(Exists("Editor\\Levels\\Wrong.mis")) << "the save is not repeated";
}

TEST_F(EditorMenuTest, AnEmptyFileNameTurnsSaveIntoSaveAs) {
  editorGlobals.levelFileName = CNarrowString();
  EXPECT_EQ(editor->OnMenuCommand(kMenuEditorSave), 1);
  ASSERT_EQ(dialogs.opened.size(), 1u);
  // The Save As dialog is opened in place of a write, and the extra flag remembers that a plain
  // save led there.
  EXPECT_EQ(dialogs.opened[0], kMenuEditorSaveAs);
  EXPECT_EQ(editorGlobals.flags & (kEditorAwaitingAnswer | kEditorSaveTurnedSaveAs),
            kEditorAwaitingAnswer | kEditorSaveTurnedSaveAs);
}

// A leading "!" marks a hidden name, allowed only with the switch on. A slash, "..", a colon or a
// control character is refused, while a path with backslashes is cut to its last part:
// "Editor\Levels\Deep\abc" is written as abc.mis directly in Editor\Levels.
TEST_F(EditorMenuTest, NamesThatCouldLeaveTheirFolderOrAreHiddenAreRefused) {
  const struct {
    const char* name;
    i32 hiddenSwitch;
    const char* written;  // null: refused
  } kCases[] = {
      {"!x", 0, nullptr},
      {"!y", 1, "Editor\\Levels\\!y.mis"},
      {"a/b", 0, nullptr},
      {"..", 0, nullptr},
      {"c:d", 0, nullptr},
      {"tab\there", 0, nullptr},
      {"Editor\\Levels\\Deep\\abc", 0, "Editor\\Levels\\abc.mis"},
  };
  for (const auto& c : kCases) {
    editorGlobals.showHiddenLevels = c.hiddenSwitch;
    editorGlobals.levelFileName = CNarrowString(c.name);
    editor->modified = 1;
    dialogs.messages.clear();
    EXPECT_EQ(editor->SaveLevel(), c.written ? 1 : 0) << c.name;
    if (c.written) {
      EXPECT_TRUE(Exists(c.written)) << c.name;
      EXPECT_EQ(editor->modified, 0) << c.name;
    } else {
      ASSERT_EQ(dialogs.messages.size(), 1u) << c.name;
      EXPECT_EQ(dialogs.messages[0].text, "Invalid name") << c.name;
      // A refused save must leave the level marked as unsaved.
      EXPECT_EQ(editor->modified, 1) << c.name;
    }
  }
  EXPECT_FALSE(Exists("Editor\\Levels\\!x.mis"));
}

TEST_F(EditorMenuTest, NewAsksOnlyAboutUnsavedChangesAndCancelDropsIt) {
  editor->modified = 0;
  EXPECT_EQ(editor->OnMenuCommand(kMenuEditorNew), 1);
  ASSERT_EQ(dialogs.opened.size(), 1u);
  EXPECT_EQ(dialogs.opened[0], kMenuEditorNew);
  EXPECT_EQ(dialogs.parameters[0], IsEditorFeatureEnabled(7) ? 1u : 0u);
  editor->modified = 1;
  // The handler returns 0 when the command has to wait for an answer, and 1 when it is dealt with
  // at once.
  EXPECT_EQ(editor->OnMenuCommand(kMenuEditorNew), 0);
  EXPECT_EQ(dialogs.opened.size(), 1u);
  ASSERT_NE(LastMessage(), nullptr);
  EXPECT_EQ(LastMessage()->text, "translateEditorQuestionSaveChanges");
  EXPECT_EQ(LastMessage()->buttons, 3u);
  EXPECT_EQ(editorGlobals.flags & (kEditorAwaitingAnswer | kQuestionNew), kEditorAwaitingAnswer | kQuestionNew);
  Answer(2);
  // Cancel clears the question's bits and the New dialog is not opened.
  EXPECT_EQ(dialogs.opened.size(), 1u);
  EXPECT_EQ(editorGlobals.flags & (kEditorAwaitingAnswer | kEditorQuestionBits), 0u);
  EXPECT_EQ(editor->OnMenuCommand(kMenuEditorOpen), 0);
  Answer(7);
  ASSERT_EQ(dialogs.opened.size(), 2u);
  EXPECT_EQ(dialogs.opened[1], kMenuEditorOpen) << "no: on without saving";
  // Going on without saving has only opened the dialog so far; the unsaved level is still there.
  EXPECT_EQ(editor->modified, 1);
}

// Two steps are chained here. Yes starts a save, which lacks a name and opens Save As, so the Open
// request stays pending. The named save command then writes the file, and the same tick opens the
// Open dialog and clears the bits.
TEST_F(EditorMenuTest, YesSavesFirstAndWaitsWhileSaveBecameSaveAs) {
  editorGlobals.levelFileName = CNarrowString();
  editor->modified = 1;
  EXPECT_EQ(editor->OnMenuCommand(kMenuEditorOpen), 0);
  Answer(6);
  ASSERT_EQ(dialogs.opened.size(), 1u);
  EXPECT_EQ(dialogs.opened[0], kMenuEditorSaveAs) << "the open waits";
  EXPECT_TRUE(editorGlobals.flags & kEditorSaveTurnedSaveAs);
  PostSaveAs("Waited");
  EXPECT_TRUE(Exists("Editor\\Levels\\Waited.mis"));
  ASSERT_EQ(dialogs.opened.size(), 2u);
  EXPECT_EQ(dialogs.opened[1], kMenuEditorOpen);
  EXPECT_EQ(std::string(editorGlobals.levelFileName.Text()), "Waited");
  EXPECT_EQ(editorGlobals.flags & (kEditorAwaitingAnswer | kEditorQuestionBits | kEditorSaveTurnedSaveAs), 0u);
}

TEST_F(EditorMenuTest, ASaveAsWithoutANameDropsTheRequest) {
  // Sets by hand the state reached when End was chosen, Yes was answered and the save turned into
  // Save As.
  editorGlobals.flags |= kEditorAwaitingAnswer | kQuestionEnd | kEditorSaveTurnedSaveAs;
  PostSaveAs(nullptr);
  EXPECT_EQ(editorGlobals.flags & (kEditorAwaitingAnswer | kEditorQuestionBits | kEditorSaveTurnedSaveAs), 0u);
  // Giving up the name also gives up the End that was waiting for the save.
  EXPECT_EQ(IsEditorEndRequested(), 0);
}

TEST_F(EditorMenuTest, EndEndsTheEditorThroughTheEndRequest) {
  editor->modified = 0;
  EXPECT_EQ(editor->OnMenuCommand(kMenuEditorEnd), 1) << "the main menu asks its own question";
  EXPECT_TRUE(dialogs.opened.empty());
  editor->modified = 1;
  EXPECT_EQ(editor->OnMenuCommand(kMenuEditorEnd), 0);
  EXPECT_TRUE(editorGlobals.flags & kQuestionEnd);
  Answer(7);
  EXPECT_EQ(IsEditorEndRequested(), 1);
}

// End chosen on the editor's menu strip, which hands its commands to the menu handler alone:
// with nothing unsaved the editor asks whether to end, No keeps it and Yes ends it at the next
// tick; with unsaved changes only the question about them is asked.
TEST_F(EditorMenuTest, EndOnTheMenuStripAsksWhetherToEndAndYesEndsTheEditor) {
  constexpr u32 kMenuCommand = 0x111;
  editor->modified = 1;
  editor->OnMenuStripCommand(nullptr, kMenuCommand, kMenuEditorEnd, 0);
  ASSERT_NE(LastMessage(), nullptr);
  EXPECT_EQ(LastMessage()->text, "translateEditorQuestionSaveChanges");
  EXPECT_EQ(dialogs.messages.size(), 1u);
  // The first question has to be closed before the command is given again.
  editor->pendingMenuAction = 2;  // Cancel
  GameTick(0);
  editor->modified = 0;
  // No comes before Yes because the end request stays set: with Yes first, the check that nothing
  // is requested yet would fail in the second round.
  for (const i32 answer : {7, 6}) {
    SCOPED_TRACE(answer);
    dialogs.messages.clear();
    editor->OnMenuStripCommand(nullptr, kMenuCommand, kMenuEditorEnd, 0);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(LastMessage()->text, "translateMenuEndEditorQuestion");
    EXPECT_EQ(LastMessage()->buttons, 4u) << "Yes and No";
    // Checked with ASSERT because the answer is written through this pointer below.
    ASSERT_NE(LastMessage()->result, nullptr);
    EXPECT_EQ(IsEditorEndRequested(), 0);
    *LastMessage()->result = answer;
    GameTick(0);
    EXPECT_EQ(IsEditorEndRequested(), answer == 6 ? 1 : 0);
  }
}

TEST_F(EditorMenuTest, AFailedWriteKeepsTheLevelModifiedAndStopsEnd) {
  // Takes the address of the shell now in the service; this must happen before the wrapper
  // replaces it.
  CFailingShell failing(&*editorShell);
  IEditorShell* previous = editorShell.Install(&failing);
  editorGlobals.levelFileName = CNarrowString("Failing");
  editor->modified = 1;
  EXPECT_EQ(editor->OnMenuCommand(kMenuEditorEnd), 0);
  Answer(6);
  // Put back before the first ASSERT that follows, since a failing ASSERT leaves the test and the
  // service would keep a pointer to the destroyed local shell.
  editorShell.Install(previous);
  ASSERT_NE(LastMessage(), nullptr);
  EXPECT_EQ(LastMessage()->text, "translateEditorSaveFailed");
  EXPECT_EQ(editor->modified, 1);
  // The End was waiting for a successful save, so the failure drops it along with the question's
  // bits.
  EXPECT_EQ(IsEditorEndRequested(), 0);
  EXPECT_EQ(editorGlobals.flags & (kEditorAwaitingAnswer | kEditorQuestionBits), 0u);
}

TEST_F(EditorMenuTest, OptionsAndUnknownIdsDoNothing) {
  for (u32 id : {u32(kMenuEditorOptions), 12345u}) {
    EXPECT_EQ(editor->OnMenuCommand(id), 1);
    EXPECT_TRUE(dialogs.opened.empty());
    EXPECT_TRUE(dialogs.messages.empty());
  }
}

TEST_F(EditorMenuTest, PropertiesAndSaveAsOpenTheirDialogs) {
  EXPECT_EQ(editor->OnMenuCommand(kMenuEditorProperties), 1);
  EXPECT_EQ(editor->OnMenuCommand(kMenuEditorSaveAs), 1);
  EXPECT_EQ(dialogs.opened, (std::vector<u32>{kMenuEditorProperties, kMenuEditorSaveAs}));
}

// Every map a level file keeps over the level's cells: altitudes, surfaces, water, resources and
// the tunnels' bit of the cell words.
struct CLevelMapsCopy {
  // Five values per cell, row by row, so two copies are equal only if every map agrees in every
  // cell.
  std::vector<u32> values;
  bool operator==(const CLevelMapsCopy&) const = default;
};
// The rectangle's x1 and y1 lie outside it. Values are stored by their order and not by map
// position, so a level can be compared with its reopened self through that one's own rectangle.
CLevelMapsCopy CopyLevelMaps(const CCellRect& r) {
  CLevelMapsCopy copy;
  for (i32 y = r.y0; y < r.y1; ++y)
    for (i32 x = r.x0; x < r.x1; ++x) {
      const i32 cell = CellIndex(x, y);
      // Only the low three bits of the surface and bit 19 of the cell word are compared; other
      // bits may differ without failing the test.
      copy.values.insert(copy.values.end(), {cellMaps.altitude[cell], u32(cellMaps.surface[cell] & 7), WaterSurfaceAt(cell),
                                             cellMaps.cellValue[cell], cellMaps.cellWords[cell] >> 19 & 1});
    }
  return copy;
}

TEST_F(EditorMenuTest, AGoodSaveWritesBothFilesWithTheirTagsAndReopensTheSameLevel) {
  // Gives each cell of a 7 by 7 patch its own altitude, from 2967 at (-3, -3) to 3033 at (3, 3),
  // so shifted or swapped axes would show.
  for (i32 y = cy - 3; y <= cy + 3; ++y)
    for (i32 x = cx - 3; x <= cx + 3; ++x) SetEditorAltitude(u16(3000 + 10 * (x - cx) + y - cy), x, y);
  worlds[0]->SetCellSurface(3, cx + 1, cy + 1);
  editor->ApplyWaterTool(cx - 8, cy - 8, 1);
  editor->resourceAmount = 40;
  editor->ApplyResourceBrush(cx + 6, cy, cx + 8, cy + 2, 1);
  editor->ApplyTunnelBrush(cx - 6, cy + 6, cx - 4, cy + 7, 1);
  editor->PlaceStartPoint(0, cx + 2, cy - 5, 0);
  editor->PlaceMarkPoint(1, cx - 2, cy + 4, 0);
  const CLevelMapsCopy maps = CopyLevelMaps(level);
  // A copy and not a reference, because Entry refers to the world's own data, which reopening the
  // level may change.
  const CLevelPlayerEntry start = Entry(0);
  // These three checks make sure there is something to lose; otherwise maps empty before and after
  // would compare equal.
  EXPECT_GT(WaterSurfaceAt(CellIndex(cx - 8, cy - 8)), 0) << "water to keep";
  EXPECT_GT(cellMaps.cellValue[CellIndex(cx + 6, cy)], 0) << "a resource to keep";
  EXPECT_TRUE(cellMaps.cellWords[CellIndex(cx - 6, cy + 6)] >> 19 & 1) << "a tunnel to keep";
  editorGlobals.levelFileName = CNarrowString("EdTest");
  editor->modified = 1;
  ASSERT_EQ(editor->SaveLevel(), 1);
  CFileEntry levelEntry, missionEntry;
  ASSERT_TRUE(FileSystem().Lookup("Editor\\Levels\\EdTest.lnd", &levelEntry));
  ASSERT_TRUE(FileSystem().Lookup("Editor\\Levels\\EdTest.mis", &missionEntry));
  EXPECT_EQ(levelEntry.tag, 0x0400444Cu);
  EXPECT_EQ(missionEntry.tag, 0x0900444Du);
  // Flattens the level still in memory, so matching altitudes afterwards can only come from the
  // file.
  for (i32 y = level.y0; y < level.y1; ++y)
    for (i32 x = level.x0; x < level.x1; ++x) SetEditorAltitude(2048, x, y);
  editor->OpenLevel("Editor\\Levels\\EdTest");
  ASSERT_NE(currentWorld, nullptr);
  EXPECT_TRUE(CopyLevelMaps(currentWorld->rect) == maps);
  EXPECT_EQ(Entry(0).startX, start.startX);
  EXPECT_EQ(Entry(0).startY, start.startY);
  EXPECT_EQ(MarkerAt(level.x0 + start.startX, level.y0 + start.startY), editor->startPointMarkers[0].Get());
  // Without this the comparison above would also pass with two null markers.
  EXPECT_NE(editor->startPointMarkers[0].Get(), nullptr);
  i32 x = 0, y = 0, layer = 0, value = 0;
  ASSERT_EQ(currentWorld->GetMarkPoint(1, x, y, layer, value), 1);
  EXPECT_EQ(currentWorld->rect.x0 + x, cx - 2);
  EXPECT_NE(MarkerAt(cx - 2, cy + 4), nullptr) << "the mark point has its marker again";
}

// The file's bytes with every copy of each old id replaced by the new one.
std::vector<u8> WithIds(std::vector<u8> bytes, const std::vector<std::pair<CInt4, CInt4>>& ids) {
  for (const auto& [from, to] : ids) {
    u8 a[16], b[16];
    from.ToBytes(a);
    to.ToBytes(b);
    // Looks at every byte offset, as an id need not be aligned. Adding 16 to i instead of
    // subtracting it from the size keeps data shorter than 16 bytes from wrapping around.
    for (size_t i = 0; i + 16 <= bytes.size(); ++i)
      if (std::equal(a, a + 16, bytes.begin() + i)) std::copy(b, b + 16, bytes.begin() + i);
  }
  return bytes;
}

TEST_F(EditorMenuTest, ASavedLevelOpenedAndSavedAgainGivesTheSameFilesButForTheirIds) {
  editor->PlaceMarkPoint(1, cx + 3, cy + 2, 0);
  SetEditorAltitude(3100, cx - 2, cy - 2);
  editorGlobals.levelFileName = CNarrowString("Again");
  editor->modified = 1;
  ASSERT_EQ(editor->SaveLevel(), 1);
  CFileEntry levelBefore, missionBefore;
  ASSERT_TRUE(FileSystem().Lookup("Editor\\Levels\\Again.lnd", &levelBefore));
  ASSERT_TRUE(FileSystem().Lookup("Editor\\Levels\\Again.mis", &missionBefore));
  // Read now, because the second save overwrites the same two files.
  const std::vector<u8> level1 = session_test::FileBytes("Editor\\Levels\\Again.lnd");
  const std::vector<u8> mission1 = session_test::FileBytes("Editor\\Levels\\Again.mis");
  editor->OpenLevel("Editor\\Levels\\Again");
  // Opening stores the whole path as the file name; saving keeps only its last part and so comes
  // back to the same files.
  ASSERT_EQ(std::string(editorGlobals.levelFileName.Text()), "Editor\\Levels\\Again");
  editor->modified = 1;
  ASSERT_EQ(editor->SaveLevel(), 1) << "saved under the name after its folder";
  CFileEntry levelAfter, missionAfter;
  ASSERT_TRUE(FileSystem().Lookup("Editor\\Levels\\Again.lnd", &levelAfter));
  ASSERT_TRUE(FileSystem().Lookup("Editor\\Levels\\Again.mis", &missionAfter));
  // Shows that the ids really change between saves, so the replacement below has work to do.
  EXPECT_FALSE(levelAfter.guid == levelBefore.guid) << "a new id";
  // Both pairs are applied to both files, so it does not matter which file carries which id.
  const std::vector<std::pair<CInt4, CInt4>> ids = {{levelBefore.guid, levelAfter.guid},
                                                    {missionBefore.guid, missionAfter.guid}};
  EXPECT_EQ(WithIds(level1, ids), session_test::FileBytes("Editor\\Levels\\Again.lnd"));
  EXPECT_EQ(WithIds(mission1, ids), session_test::FileBytes("Editor\\Levels\\Again.mis"));
}

TEST_F(EditorMenuTest, SavingUnderANewNameLeavesTheLevelFileItCameFromAlone) {
  editorGlobals.levelFileName = CNarrowString("First");
  editor->modified = 1;
  ASSERT_EQ(editor->SaveLevel(), 1);
  const std::vector<u8> first = session_test::FileBytes("Editor\\Levels\\First.lnd");
  // A missing file read as empty both times would make the later comparison meaningless.
  ASSERT_FALSE(first.empty());
  // Changes the level after the first save, so a write that went to First by mistake would alter
  // its bytes.
  SetEditorAltitude(4000, cx, cy);
  PostSaveAs("Second");
  EXPECT_EQ(session_test::FileBytes("Editor\\Levels\\First.lnd"), first);
  EXPECT_TRUE(Exists("Editor\\Levels\\Second.lnd"));
  EXPECT_EQ(std::string(editorGlobals.levelFileName.Text()), "Second");
}

}  // namespace
}  // namespace editor_test
