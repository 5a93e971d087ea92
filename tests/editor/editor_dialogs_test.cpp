// The editor menu's dialogs over the program's templates: the new-level dialog's sizes and
// names, the terrain radios, the properties slider that moves the water at once, save as,
// the level list with its three sources, its sorts and its two-step delete, and the players
// dialog's rows and the one command it posts.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "core/file_system.h"
#include "editor/editor_menu.h"
#include "editor/level_dialogs.h"
#include "editor/level_list_dialog.h"
#include "editor/players_dialog.h"
#include "gamedata/level_console.h"
#include "gamedata/level_files.h"
#include "gamedata/terrain_set.h"
#include "platform/guid.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/list_box.h"
#include "ui/resource_table.h"
#include "ui/scroll_bar.h"
#include "ui/ui_manager.h"
#include "editor_objects_fixture.h"
#include "support/wd_archive_writer.h"

namespace editor_test {
namespace {

// Opens the dialogs through OpenEditorDialog and works them by control id, as a player's clicks
// would. What a dialog posts is taken straight off the command queue and no tick is run, so the
// tests see the dialog's answer and not the command's effect. The switches and the queue are
// global, so they are reset both before and after each test.
class EditorDialogsTest : public EditorObjectsTest {
 protected:
  void SetUp() override {
    EditorObjectsTest::SetUp();
    // A fatal failure in the base SetUp returns from that function only, so it has to be asked
    // about here before going on.
    if (HasFatalFailure()) return;
    // The dialogs are built from the program's templates, which must be registered before one is
    // opened.
    RegisterProgramResources();
    saveLevelsToDataFolder = 0;
    editorGlobals.showHiddenLevels = 0;
    ClearEditorCommands();
  }
  void TearDown() override {
    // A failed assertion can leave dialogs open. They are closed from the top down before the base
    // fixture goes; the loop ends because a dialog that has been ended is no longer found by
    // Top().
    while (CDialog* dialog = Top()) {
      if (!dialog->IsOpen()) break;
      dialog->EndDialog(-1);
    }
    ClearEditorCommands();
    editorGlobals.showHiddenLevels = 0;
    saveLevelsToDataFolder = 0;
    EditorObjectsTest::TearDown();
  }
  // Searches from the last window back, so the newest open dialog wins. Windows that are not
  // dialogs and dialogs already closed are passed over; null means that none is open.
  static CDialog* Top() {
    for (i32 i = CUIManager::GetWindowCount() - 1; i >= 0; --i)
      if (CDialog* dialog = dynamic_cast<CDialog*>(CUIManager::GetWindow(i)); dialog && dialog->IsOpen()) return dialog;
    return nullptr;
  }
  // Null when the id is missing or belongs to another kind of control, which the tests use to show
  // that a button is absent.
  static CButton* Button(CDialog* dialog, i32 id) { return dynamic_cast<CButton*>(dialog->GetItem(id)); }
  // A missing button is passed over in silence, so a test that depends on one has to check for it
  // separately.
  static void Check(CDialog* dialog, i32 id, i32 on) {
    if (CButton* button = Button(dialog, id)) button->SetCheck(on);
  }
  static void SetText(CDialog* dialog, i32 id, const char16_t* text) {
    if (CControl* item = dynamic_cast<CControl*>(dialog->GetItem(id))) item->SetText(CWideString(text));
  }
  // A missing control reads as an empty string, so it can't be told from an empty field.
  static CNarrowString Text(CDialog* dialog, i32 id) {
    CControl* item = dynamic_cast<CControl*>(dialog->GetItem(id));
    return item ? item->GetTextChars().ToNarrow() : CNarrowString();
  }
  // Sends the command that a click on the button would. Here 1 is OK and 2 is cancel, and in the
  // level list 3 is delete.
  static void Press(CDialog* dialog, i32 id) { dialog->SendMessage(kDialogCommand, u32(id), 0); }
  // The command the closed dialog posted (its reference passes to the caller), or null.
  static CEditorCommand* Posted() { return dynamic_cast<CEditorCommand*>(TakeEditorCommand()); }
  // Writes the smallest set the dialogs will list: a stream header with a fresh id and the terrain
  // tag, then one zero byte. The assertions leave only this helper when they fail, not the calling
  // test.
  static void WriteTerrainSet(i32 n) {
    u8 guid[16];
    ASSERT_TRUE(platform::NewGuid(guid));
    const std::string path = "Terrains\\TEREN" + std::to_string(n) + ".dat";
    CVirtualFile file(path.c_str(), kModeWrite);
    ASSERT_TRUE(file.IsOpen());
    file.WriteStreamHeader(guid, "TEREN", kTerrainSetTag, false);
    file.WriteU8(0);
    ASSERT_TRUE(file.Close());
  }
  // A level saved by the editor under name (into Levels with the save-folder switch).
  void SaveAs(const char* name, i32 dataFolder = 0) {
    // The switch is on for this one save. If the save fails, the assertion returns before the
    // reset and TearDown clears it.
    saveLevelsToDataFolder = dataFolder;
    ASSERT_EQ(editor->SaveLevelUnder(name), 1) << name;
    saveLevelsToDataFolder = 0;
  }
  // Copies the rows into plain strings that can be searched for literals and that stay as they
  // were when the list is collected again.
  static std::vector<std::string> FileRows() {
    std::vector<std::string> out;
    for (const CNarrowString& row : g_LevelFileRows) out.push_back(row.Text());
    return out;
  }
};

TEST_F(EditorDialogsTest, TheNewLevelDialogGivesTheCheckedSizeAndTheFileNameForAnEmptyName) {
  const struct {
    i32 checked;  // 0: none
    i32 size;
  } kCases[] = {{1133, 96}, {1048, 160}, {1135, 256}, {0, 96}};
  for (const auto& c : kCases) {
    ASSERT_EQ(OpenEditorDialog(kMenuEditorNew, 0, nullptr), 1);
    CDialog* dialog = Top();
    ASSERT_NE(dialog, nullptr);
    // Every size radio is set explicitly, so at most one is on. The last case turns all three off
    // and falls back to 96.
    for (i32 id : {1133, 1048, 1135}) Check(dialog, id, id == c.checked);
    SetText(dialog, 1150, u"abc");
    // The title is left empty while the file name is "abc", so the command must carry "abc" as
    // both.
    SetText(dialog, 1131, u"");
    Press(dialog, 1);
    CEditorCommand* posted = Posted();
    ASSERT_NE(posted, nullptr) << c.size;
    EXPECT_EQ(posted->commandId, kEditorCmdNewLevel);
    // One radio gives both sides of the map, so the two values are equal.
    EXPECT_EQ(posted->values[3], c.size);
    EXPECT_EQ(posted->values[4], c.size);
    EXPECT_EQ(posted->values[1], 1);
    EXPECT_EQ(posted->values[2], 2048) << "the slider starts at the default sea level";
    EXPECT_EQ(std::string(posted->text.Text()), "abc");
    EXPECT_EQ(posted->title.ToNarrow(), CNarrowString("abc"));
    posted->Release();
  }
  ASSERT_EQ(OpenEditorDialog(kMenuEditorNew, 0, nullptr), 1);
  Press(Top(), 2);
  EXPECT_EQ(CountEditorCommands(), 0) << "cancel posts nothing";
}

TEST_F(EditorDialogsTest, TheTerrainRadiosShowOnlyTheSetsThereAndCheckTheLevels) {
  WriteTerrainSet(1);
  WriteTerrainSet(3);
  // The terrain set is a global that belongs to the session, so its name is kept here and put back
  // at the end.
  const CNarrowString saved = terrainSet.name;
  terrainSet.name = CNarrowString("Terrains\\TEREN3.dat");
  for (u32 id : {u32(kMenuEditorNew), u32(kMenuEditorProperties)}) {
    // The properties dialog takes a command as its parameter and the new-level dialog takes none.
    // The record isn't released here, because the dialog lets it go.
    COrder* record = id == kMenuEditorProperties ? new CEditorCommand(kEditorCmdProperties) : nullptr;
    ASSERT_EQ(OpenEditorDialog(id, 0, record), 1);
    CDialog* dialog = Top();
    ASSERT_NE(dialog, nullptr);
    for (i32 n = 1; n <= 8; ++n) {
      // Set n has the radio 1136 + n, so sets 1 to 8 use 1137 to 1144. All eight exist in the
      // dialog, and a set without a file has its radio hidden, not left out.
      CButton* radio = Button(dialog, 1136 + n);
      ASSERT_NE(radio, nullptr);
      EXPECT_EQ(!(radio->controlState & kControlHidden), n == 1 || n == 3) << id << " " << n;
      // The new-level dialog starts with no set checked.
      EXPECT_EQ(radio->GetCheck() != 0, id == kMenuEditorProperties && n == 3) << id << " " << n;
    }
    Press(dialog, 2);
  }
  terrainSet.name = saved;
}

TEST_F(EditorDialogsTest, ThePropertiesSliderMovesTheWaterAndCancelKeepsIt) {
  CEditorCommand* record = new CEditorCommand(kEditorCmdProperties);
  record->text = CNarrowString("Props");
  record->title = CWideString(u"Our level");
  ASSERT_EQ(OpenEditorDialog(kMenuEditorProperties, 0, record), 1);
  CDialog* dialog = Top();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(std::string(Text(dialog, 1131).Text()), "Our level");
  EXPECT_EQ(std::string(Text(dialog, 1132).Text()), "Props");
  // A scrolling message comes while the slider is still being dragged, and the water already
  // follows it.
  dialog->SendMessage(kMessageScrolling, 1170, 3000);
  EXPECT_EQ(currentWorld->seaLevel, 3000);
  // The end of the drag is held to the same world value: 8190 is beyond the limit and gives 6719.
  dialog->SendMessage(kMessageScrolled, 1170, 8190);
  EXPECT_EQ(currentWorld->seaLevel, 6719) << "water heights stay within 13 bits' editing range";
  Press(dialog, 2);
  EXPECT_EQ(CountEditorCommands(), 0);
  // Cancel posts no command, yet it doesn't take back what the slider has already done.
  EXPECT_EQ(currentWorld->seaLevel, 6719);
  EXPECT_EQ(LiveEditorCommands(), 0) << "the parameter's reference was let go";
}

TEST_F(EditorDialogsTest, SaveAsPostsItsCommandWithTheNameOrWithoutOne) {
  const struct {
    const char16_t* text;
    i32 button;
    bool named;
    const char* name;
  } kCases[] = {{u"", 1, false, ""}, {u"Kept", 1, true, "Kept"}, {u"Kept", 2, false, ""}, {u"!hid", 1, true, "!translateEditorInvalidName"}};
  // The save behind this dialog waits for an answer, so even cancel or an empty name posts a
  // command, with hasName at 0. A name starting with "!" is still posted as named, but with a
  // replacement text, since hidden levels are switched off in SetUp.
  for (const auto& c : kCases) {
    ASSERT_EQ(OpenEditorDialog(kMenuEditorSaveAs, 0, nullptr), 1);
    CDialog* dialog = Top();
    SetText(dialog, 1132, c.text);
    Press(dialog, c.button);
    CEditorCommand* posted = Posted();
    ASSERT_NE(posted, nullptr) << "posted in every case";
    EXPECT_EQ(posted->commandId, kEditorCmdSave);
    EXPECT_EQ(posted->hasName != 0, c.named);
    EXPECT_EQ(std::string(posted->text.Text()), c.name);
    posted->Release();
  }
}

TEST_F(EditorDialogsTest, TheLevelListShowsTheThreeSourcesWithTheirStarsAndHiddenOnesBehindTheSwitch) {
  // Saved with the folder switch on, this one lands in Levels; the next goes to Editor\\Levels.
  SaveAs("Shipped", 1);
  SaveAs("Mine");
  editorGlobals.showHiddenLevels = 1;  // the save refuses the name otherwise
  SaveAs("!Hidden");
  editorGlobals.showHiddenLevels = 0;
  // A copy of the mission and its landscape stands in for a downloaded level, as a level consists
  // of both files.
  ASSERT_TRUE(CopyVirtualFile("Download\\Levels\\Got.mis", "Editor\\Levels\\Mine.mis"));
  ASSERT_TRUE(CopyVirtualFile("Download\\Levels\\Got.lnd", "Editor\\Levels\\Mine.lnd"));
  CollectLevelRows();
  std::vector<std::string> rows = FileRows();
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Shipped"), rows.end());
  // The star's colour tells the source: 0xFF00FF00 for the editor's own levels, 0xFF0000FF for
  // downloaded ones. Shipped levels have no star.
  EXPECT_NE(std::find(rows.begin(), rows.end(), "<0xFF00FF00>*<*> Mine"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "<0xFF0000FF>*<*> Got"), rows.end());
  EXPECT_EQ(std::find(rows.begin(), rows.end(), "<0xFF00FF00>*<*> !Hidden"), rows.end());
  // The rows and the paths are parallel arrays, so one index serves both. The path has neither the
  // star nor a file extension.
  for (i32 i = 0; i < g_LevelPaths.GetSize(); ++i)
    if (rows[size_t(i)] == "<0xFF00FF00>*<*> Mine") {
      EXPECT_EQ(std::string(g_LevelPaths[i].Text()), "Editor\\Levels\\Mine");
    }
  editorGlobals.showHiddenLevels = 1;
  // The switch is read while the rows are collected, so they have to be collected again to show
  // the hidden level.
  CollectLevelRows();
  rows = FileRows();
  EXPECT_NE(std::find(rows.begin(), rows.end(), "<0xFF00FF00>*<*> !Hidden"), rows.end());
}

TEST_F(EditorDialogsTest, TheListSortsByEitherColumnAndTheSelectionFollowsItsRow) {
  // The case is mixed on purpose: by plain character codes "alpha" would come after "Charlie", and
  // the list is expected to ignore case.
  for (const char* name : {"Bravo", "alpha", "Charlie"}) SaveAs(name);
  ASSERT_EQ(OpenEditorDialog(kMenuEditorOpen, 0, nullptr), 1);
  CDialog* dialog = Top();
  ASSERT_NE(dialog, nullptr);
  CListBox* titles = dynamic_cast<CListBox*>(dialog->GetItem(1130));
  ASSERT_NE(titles, nullptr);
  // Compares each row with the one before it in lower case; text turns a row into a string, so the
  // same check serves narrow and wide rows. Equal neighbours count as sorted.
  auto sorted = [](const auto& rows, auto text) {
    for (i32 i = 1; i < rows.GetSize(); ++i) {
      std::string a = text(rows[i - 1]), b = text(rows[i]);
      for (char& c : a) c = char(std::tolower(u8(c)));
      for (char& c : b) c = char(std::tolower(u8(c)));
      if (b < a) return false;
    }
    return true;
  };
  auto narrow = [](const CNarrowString& s) { return std::string(s.Text()); };
  auto wide = [](const CWideString& s) { return std::string(s.ToNarrow().Text()); };
  EXPECT_TRUE(sorted(g_LevelFileRows, narrow));
  // The row is found by its path, because the session's own levels are in the list too and the
  // index isn't known beforehand.
  i32 bravo = -1;
  for (i32 i = 0; i < g_LevelPaths.GetSize(); ++i)
    if (std::string(g_LevelPaths[i].Text()) == "Editor\\Levels\\Bravo") bravo = i;
  ASSERT_GE(bravo, 0);
  titles->SetCurSel(bravo);
  // Button 1393 sorts by title and 1394 by file name. The paths are reordered with the titles, so
  // the selected index must move for it to name the same level.
  Press(dialog, 1393);
  EXPECT_TRUE(sorted(g_LevelTitles, wide));
  ASSERT_GE(titles->GetCurSel(), 0);
  EXPECT_EQ(std::string(g_LevelPaths[titles->GetCurSel()].Text()), "Editor\\Levels\\Bravo") << "the selection follows";
  Press(dialog, 2);
}

// The messages the dialogs show, kept.
class CKeptMessages final : public IEditorDialogs {
 public:
  // Keeps the message and leaves result unwritten, so a question stays unanswered until the test
  // supplies an answer itself.
  void ShowMessage(const CWideString& text, u32 buttons, i32* result) override {
    texts.push_back(text.ToNarrow().Text());
    // The parameter has the same name as the member, so this-> is needed to reach the list.
    this->buttons.push_back(buttons);
    (void)result;
  }
  std::vector<std::string> texts;
  std::vector<u32> buttons;
};

TEST_F(EditorDialogsTest, ALevelInsideAnArchiveIsNotDeleted) {
  SaveAs("Loose");
  // mkdtemp writes the final name over the X's, so the pattern has to be an array that can be
  // changed.
  char pattern[] = "/tmp/orvanta_packed_levels_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string host = pattern;
  fixture::WdArchiveWriter archive;
  archive.Stamp(fixture::FileTimeFromUnix(1600000000)).Raw("Levels\\Packed.mis", "packed");
  fixture::WriteHostFile(host + "/levels.wd", archive.Build(), fixture::FileTimeFromUnix(1600000000));
  // Turns the host path into the game's form, with a drive letter and backslashes: /tmp/a becomes
  // Z:\\tmp\\a.
  std::string game = "Z:" + host;
  for (char& c : game)
    if (c == '/') c = '\\';
  FileSystem().AddPath(game.c_str(), "*.wd");
  // Makes sure that the mission really is found inside the archive; otherwise the delete below
  // would not meet the case being tested.
  ASSERT_FALSE(FileSystem().GetArchiveName("Levels\\Packed.mis").IsEmpty());
  CKeptMessages kept;
  editorDialogs.Install(&kept);
  ASSERT_EQ(OpenEditorDialog(kMenuEditorOpen, 0, nullptr), 1);
  CDialog* dialog = Top();
  ASSERT_NE(dialog, nullptr);
  // The packed mission has no level to list it by: its row is given beside the others, and the
  // sort puts it into both lists.
  g_LevelTitles.Add(CWideString(u"Packed"));
  // The three arrays are parallel, so each must get its entry or the indexes would no longer name
  // the same level.
  g_LevelPaths.Add(CNarrowString("Levels\\Packed"));
  g_LevelFileRows.Add(CNarrowString("Packed"));
  Press(dialog, 1394);
  // The sort has moved the added row, so it is looked up again by its path.
  i32 row = -1;
  for (i32 i = 0; i < g_LevelPaths.GetSize(); ++i)
    if (std::string(g_LevelPaths[i].Text()) == "Levels\\Packed") row = i;
  ASSERT_GE(row, 0);
  dynamic_cast<CListBox*>(dialog->GetItem(1130))->SetCurSel(row);
  Press(dialog, 3);
  // The recorder lives on the stack and has to be taken out before the test ends.
  editorDialogs.Install(nullptr);
  ASSERT_EQ(kept.texts.size(), 1u);
  EXPECT_EQ(kept.texts[0], "translateEditorCantDeleteWDLevel");
  EXPECT_EQ(kept.buttons[0], 0u);
  // The value -1 means that no answer is waiting, so the timer would have nothing to act on.
  EXPECT_EQ(g_LevelListMessageResult, -1) << "no question asked";
  EXPECT_EQ(g_LevelPaths.GetSize(), dynamic_cast<CListBox*>(dialog->GetItem(1130))->GetCount());
  Press(dialog, 2);
  // The entry is dropped from the file system before the archive is deleted, and the archive goes
  // before its folder, since rmdir removes only an empty one.
  FileSystem().RemoveEntry("Levels\\Packed.mis");
  std::remove((host + "/levels.wd").c_str());
  rmdir(host.c_str());
}

TEST_F(EditorDialogsTest, WithoutALevelToListTheListDoesNotOpen) {
  CollectLevelRows();
  // The paths are copied first, because the list is global and is collected anew when the dialog
  // opens. They have no extension, so ".mis" is added for the file system.
  std::vector<std::string> missions;
  for (const CNarrowString& path : g_LevelPaths) missions.push_back(std::string(path.Text()) + ".mis");
  ASSERT_FALSE(missions.empty()) << "the session's own mission is listed first";
  for (const std::string& mission : missions) FileSystem().RemoveEntry(mission.c_str());
  const i32 windows = CUIManager::GetWindowCount();
  EXPECT_EQ(OpenEditorDialog(kMenuEditorOpen, 0, nullptr), 0);
  // A refused open leaves no window behind, only the answer 0 and an empty list.
  EXPECT_EQ(CUIManager::GetWindowCount(), windows);
  EXPECT_EQ(g_LevelPaths.GetSize(), 0);
}

TEST_F(EditorDialogsTest, ADeletedLevelIsKeptUnderTheFirstFreeName) {
  SaveAs("abc");
  // With abc and abc-1 already taken among the deleted levels, the next name tried, abc-2, is the
  // first one free.
  session_test::WriteRaw("Levels-deleted\\abc.mis", {1});
  session_test::WriteRaw("Levels-deleted\\abc-1.mis", {2});
  EXPECT_EQ(std::string(KeptLevelName("abc").Text()), "abc-2");
  ASSERT_EQ(MoveLevelToDeleted("Editor\\Levels\\abc"), 1);
  // A stamp of 0 means that there is no such file. Mission and landscape must move together under
  // the same new name and both leave the old folder.
  EXPECT_NE(FileSystem().GetFileStamp("Levels-deleted\\abc-2.mis"), 0u);
  EXPECT_NE(FileSystem().GetFileStamp("Levels-deleted\\abc-2.lnd"), 0u);
  EXPECT_EQ(FileSystem().GetFileStamp("Editor\\Levels\\abc.mis"), 0u);
  EXPECT_EQ(FileSystem().GetFileStamp("Editor\\Levels\\abc.lnd"), 0u);
  // The level deleted earlier under this name still has its own bytes and was not overwritten.
  EXPECT_EQ(session_test::FileBytes("Levels-deleted\\abc.mis"), std::vector<u8>{1});
}

TEST_F(EditorDialogsTest, AfterDeletingARowOpeningThatRowOpensTheNextLevel) {
  // Saves La to Lj, so that Lc has a neighbour after it that can move up into its row.
  for (char c = 'a'; c < 'a' + 10; ++c) SaveAs((std::string("L") + c).c_str());
  ASSERT_EQ(OpenEditorDialog(kMenuEditorOpen, 0, nullptr), 1);
  CDialog* dialog = Top();
  ASSERT_NE(dialog, nullptr);
  CListBox* titles = dynamic_cast<CListBox*>(dialog->GetItem(1130));
  CListBox* files = dynamic_cast<CListBox*>(dialog->GetItem(1131));
  ASSERT_NE(titles, nullptr);
  ASSERT_NE(files, nullptr);
  EXPECT_TRUE(Button(dialog, 1394)->GetCheck()) << "sorted by file name";
  EXPECT_EQ(files->GetCount(), g_LevelPaths.GetSize());
  i32 row = -1;
  for (i32 i = 0; i < g_LevelPaths.GetSize(); ++i)
    if (std::string(g_LevelPaths[i].Text()) == "Editor\\Levels\\Lc") row = i;
  ASSERT_GE(row, 0);
  EXPECT_EQ(std::string(g_LevelPaths[row + 1].Text()), "Editor\\Levels\\Ld");
  titles->SetCurSel(row);
  // Setting the selection from code doesn't tell the dialog, so the message that a click would
  // send is sent by hand.
  dialog->SendMessage(kListMessageChosen, 1130, 0);
  EXPECT_EQ(files->GetCurSel(), row) << "the other list follows";
  // Delete only asks. The answer arrives later in g_LevelListMessageResult, and the dialog acts on
  // it at its next timer message, so the test plays both steps.
  Press(dialog, 3);
  // "No" changes nothing.
  g_LevelListMessageResult = kBoxNo;
  dialog->SendMessage(kDialogTimer, 0, 0);
  EXPECT_EQ(std::string(g_LevelPaths[row].Text()), "Editor\\Levels\\Lc");
  EXPECT_NE(FileSystem().GetFileStamp("Editor\\Levels\\Lc.mis"), 0u);
  Press(dialog, 3);
  // The answer applies to the row asked about, whatever is selected meanwhile.
  titles->SetCurSel(0);
  g_LevelListMessageResult = kBoxYes;
  dialog->SendMessage(kDialogTimer, 0, 0);
  EXPECT_EQ(FileSystem().GetFileStamp("Editor\\Levels\\Lc.mis"), 0u);
  // The row is gone from the arrays and Ld has moved up into its index. The list box must shrink
  // as well, or opening a row would name the wrong level.
  ASSERT_EQ(std::string(g_LevelPaths[row].Text()), "Editor\\Levels\\Ld");
  EXPECT_EQ(titles->GetCount(), g_LevelPaths.GetSize());
  titles->SetCurSel(row);
  Press(dialog, 1);
  CEditorCommand* posted = Posted();
  ASSERT_NE(posted, nullptr);
  EXPECT_EQ(posted->commandId, kEditorCmdOpenLevel);
  EXPECT_EQ(std::string(posted->text.Text()), "Editor\\Levels\\Ld");
  posted->Release();
  EXPECT_EQ(g_LevelPaths.GetSize(), 0) << "the rows go with the dialog";
}

TEST_F(EditorDialogsTest, ThePlayersDialogHasARowPerSlotAndOkPostsOneCommand) {
  // Races North (1) and South (3) are the columns.
  ASSERT_EQ(CountRaceColumns(), 2);
  // Slots 2 and 5 join the player already in slot 0. The gaps matter: rows are counted by player
  // present, not by slot number.
  for (i32 p : {2, 5}) ASSERT_EQ(editor->EnsurePlayer(p, 0), 1);
  ASSERT_EQ(OpenEditorDialog(kEditorPlayersDialog, 3, nullptr), 1);
  CDialog* dialog = Top();
  ASSERT_NE(dialog, nullptr);
  // Slot 2 is the second row: radios 1307 + 1 x 2 .. + 1; its removal box 1376 + 2.
  for (i32 id : {1307, 1308, 1309, 1310, 1311, 1312})
    EXPECT_NE(Button(dialog, id), nullptr) << id;
  // Three rows of two columns use 1307 to 1312, the last pair being slot 5 in row 2, so 1313 must
  // not exist.
  EXPECT_EQ(Button(dialog, 1313), nullptr);
  // The removal boxes go by slot and not by row: 1376 + 2 for slot 2 and 1376 + 5 = 1381 for slot
  // 5.
  ASSERT_NE(Button(dialog, 1378), nullptr);
  ASSERT_NE(Button(dialog, 1381), nullptr);
  // SetCheck is called on each radio by itself, so the old choice is cleared by hand before the
  // new one is set.
  Check(dialog, 1309, 0);
  Check(dialog, 1310, 1);  // slot 2 takes South
  Check(dialog, 1378, 1);  // and is marked
  Press(dialog, 1);
  ASSERT_EQ(CountEditorCommands(), 1);
  CEditorCommand* posted = Posted();
  ASSERT_NE(posted, nullptr);
  EXPECT_EQ(posted->commandId, kEditorCmdPlayers);
  // The block holds the race id and not the column: the second column is South, which is 3.
  EXPECT_EQ(posted->playerBlock[2], 3u);
  EXPECT_EQ(posted->playerBlock[1], 0xFFFFFFFFu) << "no player in slot 1";
  // Entry 16 comes after the sixteen slots and has one bit for each slot to remove, so slot 2
  // alone gives 4.
  EXPECT_EQ(posted->playerBlock[16], 1u << 2);
  posted->Release();
  ASSERT_EQ(OpenEditorDialog(kEditorPlayersDialog, 3, nullptr), 1);
  Press(Top(), 2);
  EXPECT_EQ(CountEditorCommands(), 0) << "cancel posts nothing";
}

}  // namespace
}  // namespace editor_test
