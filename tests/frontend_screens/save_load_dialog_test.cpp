// The in-game save and load dialogs: the proposed description and the number of a new save,
// the overwrite and delete questions with the selection that must stay on their row, Esc,
// Backspace and Enter, an empty description, a failing write, the header check's answers on
// loading, and the pause the dialog makes and lifts.
#include "frontend_screens/save_load_dialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "front_end_fixture.h"
#include "gamedata/session_state.h"
#include "hud/interface_manager.h"
#include "frontend/front_end_state.h"
#include "hud/message_log.h"
#include "ui/edit.h"
#include "ui/list_box.h"
#include "ui/message_box.h"
#include "gamedata/record_values.h"
#include "ui/tab_control.h"
#include "core/memory_stream.h"
#include "core/translation.h"
#include "data_writers/lan_writer.h"
#include "support/stream_buffers.h"
#include "ui/ui_manager.h"

namespace save_load_dialog_test {

// Drives the save and load dialogs with the messages that clicks and keys would cause, against a
// game that keeps save headers in a table and records what it is asked to do. A save made by a
// test exists in three places at once: a file on the host, an entry in the game's file system and
// a header in that table. A question takes two steps, the box's answer and then a timer message to
// the dialog that asked. The later tests reuse the same helpers with a session that can be paused
// and with the front end's load screens.
struct TSaved {
  std::string path;
  std::u16string description;
};

// The game's saves behind the boundary: headers from a table, every write and delete kept.
class TSaveGame : public front_end_test::TGame {
 public:
  // Looks the header up by the file's stem, without its folder, so two saves with the same stem in
  // different folders would share one header. A stem that is not in the table answers 0.
  i32 ReadSaveDescription(const char* fileName, u8 time[16], CWideString& description) override {
    const auto found = headers.find(Stem(fileName));
    if (found == headers.end()) return 0;
    for (int i = 0; i < 16; ++i) time[i] = 0;
    // Byte 10, the minute, is the sole part of the time that differs between saves, so a test
    // orders its saves by the minute alone. It is stored in one byte and must stay below 256.
    time[0] = 0xEA, time[1] = 0x07, time[2] = 12, time[6] = 19, time[10] = u8(found->second.second);
    description = CWideString(found->second.first.c_str());
    return 1;
  }
  i32 ParseSaveNumber(const char* fileName) override {
    int n = -1;
    char rest = 0;
    // The extra %c catches trailing characters: "000007" converts one field and gives 7, "12x"
    // converts two and "Notes" none, and both of those give -1. %d reads decimal, so leading zeros
    // do not make the number octal.
    return std::sscanf(Stem(fileName).c_str(), "%d%c", &n, &rest) == 1 ? n : -1;
  }
  i32 SaveGame(const char* fileName, const CWideString& description) override {
    // Recorded before the answer is given, so a write that fails through saveAnswer 0 still leaves
    // an entry here.
    saved.push_back({fileName, description.Text()});
    return saveAnswer;
  }
  CNarrowString LastSaveFailure() override { return CNarrowString("disk full"); }
  i32 CheckSaveFile(const char* fileName, CNarrowString& missingName) override {
    // Answer 1 names a land, the other answers name the checked file itself.
    missingName = CNarrowString(checkAnswer == 1 ? "DemoLand" : fileName);
    return checkAnswer;
  }
  i32 LoadSavedGame(const char* fileName) override {
    loaded.push_back(fileName);
    return 1;
  }
  i32 DeleteSaveFile(const char* fileName) override {
    deleted.push_back(fileName);
    return 1;
  }
  // A fixed title, so that the proposed description can be compared word for word.
  CWideString FormatPlayTimeTitle() override { return CWideString(u"DemoLand 0:05:12"); }

  static std::string Stem(const char* path) {
    std::string name = path;
    // Without a backslash rfind gives npos, and npos + 1 wraps to 0, so a bare file name is kept
    // whole. "Players\Anna\Skirmish\000002.sav" ends as "000002".
    name = name.substr(name.rfind('\\') + 1);
    return name.substr(0, name.rfind('.'));
  }

  std::map<std::string, std::pair<std::u16string, int>> headers;  // description, minute
  std::vector<TSaved> saved;
  std::vector<std::string> loaded, deleted;
  // The defaults let a write succeed and a load go ahead without a question; a test changes them
  // before it presses the button.
  i32 saveAnswer = 1, checkAnswer = 0;
};

class SaveLoadDialogTest : public front_end_test::FrontEndTest {
 protected:
  // Anna's skirmish saves: stem, description and the minute it was saved.
  void MakeSaves(const std::vector<std::tuple<std::string, std::u16string, int>>& saves) {
    const std::string host = folders.out.HostOf("Players/Anna/Skirmish");
    ASSERT_EQ(std::system(("mkdir -p '" + host + "'").c_str()), 0);
    for (const auto& [stem, description, minute] : saves) {
      std::ofstream(host + "/" + stem + ".sav") << "x";
      // The host file alone is not enough: the file system gets its own entry under the game's
      // path, with backslashes and the profile's folder.
      FileSystem().AddFile(folders.out.Game().c_str(), ("Players\\Anna\\Skirmish\\" + stem + ".sav").c_str());
      saveGame.headers[stem] = {description, minute};
    }
    // Set after the loop and so for an empty list too, which gives a test a current player who has
    // no saves.
    PlayerProfile().currentPlayerName = CWideString(u"Anna");
    PlayerProfile().currentProfileFolder = CNarrowString("Players\\Anna\\");
  }
  // Takes the save out of the three places MakeSaves put it. Cases that run in one test share the
  // fixture, and a save left behind would change the next case's number: after 000007 a case
  // without numbered saves would get 000008 instead of 000000.
  void RemoveSave(const std::string& stem) {
    std::remove(folders.out.HostOf("Players/Anna/Skirmish/" + stem + ".sav").c_str());
    FileSystem().RemoveEntry(("Players\\Anna\\Skirmish\\" + stem + ".sav").c_str());
    saveGame.headers.erase(stem);
  }
  // The dialog, its caller's reference kept until the test ends.
  CSaveLoadDialog* Open(u32 mode, i32 returnCode) {
    CSaveLoadDialog* dialog = OpenSaveLoadDialog(mode, returnCode);
    // The tests read IsOpen and cancelled after the dialog has closed, so a reference must outlast
    // the closing. A dialog that was not opened is passed on as null for the caller's ASSERT.
    if (dialog != nullptr) opened.emplace_back().Attach(dialog);
    return dialog;
  }
  static CListBox* List(CDialog* d) { return dynamic_cast<CListBox*>(d->GetItem(kSaveLoadList)); }
  // The load dialog has no description field and this gives null there, so EditText may be called
  // on a save dialog alone.
  static CEdit* Edit(CDialog* d) { return dynamic_cast<CEdit*>(d->GetItem(kSaveLoadDescription)); }
  static std::u16string EditText(CDialog* d) { return Edit(d)->GetTextChars().Text(); }
  static std::u16string Row(CDialog* d, i32 row) {
    CWideString text;
    List(d)->GetText(row, &text);
    return text.Text();
  }
  static void Select(CDialog* d, i32 row) {
    List(d)->SetCurSel(row);
    // SetCurSel moves the row, and the message then tells the dialog about it, which is what puts
    // the description into the edit. A test that wants the row moved without the dialog being told
    // calls SetCurSel by itself.
    d->SendMessage(kListMessageChosen, kSaveLoadList, 0);
  }
  static void Key(CDialog* d, u32 key) { d->SendMessage(kDialogKeyUp, 0, key); }
  // The open question answered, and the dialog's next timer acting on it.
  static void Answer(CDialog* d, i32 button) {
    AnswerBox(button);
    // The box only leaves its answer; the dialog acts on it at this timer message. Without it the
    // question would stay pending.
    d->SendMessage(kDialogTimer, 0, 0);
  }
  static std::u16string LastMessage() {
    // An empty log gives an empty string, which a test can compare with to show that nothing was
    // logged.
    const i32 count = GetGameMessageCount();
    return count > 0 ? std::u16string(GetGameMessage(count - 1).Text()) : u"";
  }

  // The order of these three members matters: they are destroyed from the last to the first, so
  // the kept dialog references go before the service slot, and the slot before the game it points
  // to.
  TSaveGame saveGame;
  testing_support::ScopedService<IFrontEndGame> saveService{frontEndGame, saveGame};
  std::vector<CRefPtr<CSaveLoadDialog>> opened;
};

TEST_F(SaveLoadDialogTest, SaveProposesTheTitleAndWritesTheNextNumber) {
  // The second case holds 2, 7, 20001 and 99999, and the new save gets 7 + 1 = 8: the gap after 2
  // is not filled, and the quick save and autosave do not count. "Notes" has no number, so the
  // third case starts at 000000 like the empty one.
  const struct {
    std::vector<std::tuple<std::string, std::u16string, int>> saves;
    const char* written;
  } cases[] = {
      {{}, "Players\\Anna\\Skirmish\\000000.sav"},
      {{{"000002", u"Two", 1}, {"000007", u"Seven", 2}, {"020001", u"Quick", 3}, {"099999", u"Auto", 4}},
       "Players\\Anna\\Skirmish\\000008.sav"},
      {{{"Notes", u"Not a number", 1}}, "Players\\Anna\\Skirmish\\000000.sav"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    // The writes and the message log outlive a case, so both are emptied before the next dialog
    // opens; otherwise the size check and LastMessage would see the previous case's results.
    saveGame.saved.clear();
    ClearGameMessages();
    MakeSaves(c.saves);
    CSaveLoadDialog* dialog = Open(kSaveMode, -1);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(EditText(dialog), u"DemoLand 0:05:12");
    // With no row selected the save goes to a new number, which is why Enter below writes at once,
    // without the overwrite question.
    EXPECT_EQ(List(dialog)->GetCurSel(), -1) << "no row selected";
    EXPECT_EQ(dialog->GetFocusedChild(nullptr), List(dialog));
    Key(dialog, 13);  // Enter saves
    ASSERT_EQ(saveGame.saved.size(), 1u);
    EXPECT_EQ(saveGame.saved[0].path, c.written);
    EXPECT_EQ(saveGame.saved[0].description, u"DemoLand 0:05:12");
    EXPECT_EQ(LastMessage(), u"translateConsoleSaveMessage");
    EXPECT_FALSE(dialog->IsOpen());
    // Closing after a save must stay distinguishable from Esc, which sets this to 1.
    EXPECT_EQ(dialog->cancelled, 0u);
    for (const auto& save : c.saves) RemoveSave(std::get<0>(save));
  }
}

// The interface's save and load commands reach the dialogs through the screens' slot.
TEST_F(SaveLoadDialogTest, TheInterfacesCommandsOpenTheDialogs) {
  MakeSaves({{"000002", u"Two", 1}, {"020001", u"Quick", 3}});
  for (const i32 mode : {0, 1}) {
    SCOPED_TRACE(mode);
    // This local hides the fixture's list of the same name. The dialog does not come from Open, so
    // nothing else gives its reference back and the Release below is needed.
    CDialog* opened = frontEndScreens->CreateSaveLoadDialog(mode, -1, nullptr);
    auto* dialog = dynamic_cast<CSaveLoadDialog*>(opened);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->mode, u32(mode));
    // Mode 0 is the save dialog and lists 000002 alone; mode 1 is the load dialog and lists the
    // quick save 020001 as well.
    EXPECT_EQ(List(dialog)->GetCount(), mode == 0 ? 1 : 2);
    EXPECT_EQ(dialog->GetItem(kSaveLoadDescription) != nullptr, mode == 0);
    dialog->SendMessage(kDialogCommand, kSaveLoadCancel, 0);
    opened->Release();
  }
}

TEST_F(SaveLoadDialogTest, TheSaveDialogListsOnlyDialogSaves) {
  // One number of each kind: a save made in this dialog, a quick save, an autosave and a restart
  // save. Just the first may be offered for overwriting.
  MakeSaves({{"000002", u"Two", 1}, {"020001", u"Quick", 3}, {"099999", u"Auto", 4}, {"100002", u"Restart", 5}});
  CSaveLoadDialog* dialog = Open(kSaveMode, -1);
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(List(dialog)->GetCount(), 1);
  EXPECT_EQ(Row(dialog, 0), u"Two");
}

TEST_F(SaveLoadDialogTest, ASelectedRowGivesItsDescriptionAndAsksToOverwriteThatFile) {
  MakeSaves({{"000000", u"Zero", 1}, {"000001", u"Bridge 0:12:05", 2}});
  CSaveLoadDialog* dialog = Open(kSaveMode, -1);
  ASSERT_NE(dialog, nullptr);
  Select(dialog, 1);
  EXPECT_EQ(EditText(dialog), u"Bridge 0:12:05");
  // Changing the text must not drop the selected row: the save below still goes to 000001, with
  // the new description instead of the old one.
  Edit(dialog)->SetText(CWideString(u"Bridge again"));
  dialog->SendMessage(kDialogCommand, kSaveLoadSave, 0);
  // The button only puts the question; the write waits for the answer, and pendingQuestion
  // remembers what the answer is for.
  EXPECT_TRUE(saveGame.saved.empty()) << "asked first";
  EXPECT_EQ(dialog->pendingQuestion, u32(kOverwriteQuestion));
  EXPECT_EQ(BoxText(), u"translateSaveLoadOverwriteMessage");
  Answer(dialog, kBoxYes);
  ASSERT_EQ(saveGame.saved.size(), 1u);
  EXPECT_EQ(saveGame.saved[0].path, "Players\\Anna\\Skirmish\\000001.sav");
  EXPECT_EQ(saveGame.saved[0].description, u"Bridge again");
  EXPECT_FALSE(dialog->IsOpen());
}

// A long description is wrapped at blanks to 320 pixels of the 640-wide screen in the
// questions; the list keeps it on one line.
TEST_F(SaveLoadDialogTest, TheQuestionsWrapALongDescription) {
  // Without a language file the boxes show the bare key, as in the other tests. The wrapping can
  // be seen only in a text with a place for the description, so this one is loaded.
  testing_support::OwnedBuffer buffer(testing_support::LanguageFile({{"translateSaveLoadDeleteMessage", u"Delete %s?"}}));
  CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
  ASSERT_TRUE(LoadLanguageFile(stream));
  std::u16string longName;
  for (int i = 0; i < 12; ++i) longName += u"Bridgehead ";
  // Twelve times eleven characters less the last blank gives 131. The blank must go because the
  // question mark follows the name directly in the expected text.
  longName.pop_back();
  MakeSaves({{"000001", longName, 5}});
  CSaveLoadDialog* dialog = Open(kLoadMode, -1);
  ASSERT_NE(dialog, nullptr);
  // No row is selected here by hand; the load dialog opens with its newest save selected, which is
  // the one save there is.
  dialog->SendMessage(kDialogCommand, kSaveLoadDelete, 0);
  const std::u16string text = BoxText();
  // The text is already copied, so the table is emptied before the checks: an ASSERT that fails
  // below would otherwise leave the loaded text to later tests.
  ClearTranslationTable();
  EXPECT_EQ(Row(dialog, 0), longName);
  ASSERT_EQ(text.substr(0, 7), u"Delete ");
  EXPECT_NE(text.find(u'\n'), std::u16string::npos) << "wrapped";
  std::u16string joined = text;
  // Each line break is turned back into the blank it replaced. A break inside a word would leave
  // an additional blank and the comparison would fail.
  for (char16_t& c : joined)
    if (c == u'\n') c = u' ';
  EXPECT_EQ(joined, u"Delete " + longName + u"?") << "broken at blanks only";
}

TEST_F(SaveLoadDialogTest, OverwriteAnsweredNoWritesNothingAndStays) {
  MakeSaves({{"000000", u"Zero", 1}});
  CSaveLoadDialog* dialog = Open(kSaveMode, -1);
  ASSERT_NE(dialog, nullptr);
  Select(dialog, 0);
  dialog->SendMessage(kDialogCommand, kSaveLoadSave, 0);
  Answer(dialog, kBoxNo);
  EXPECT_TRUE(saveGame.saved.empty());
  EXPECT_TRUE(dialog->IsOpen());
  // The answer must clear the pending question even when it is No, or the next timer message would
  // still find one.
  EXPECT_EQ(dialog->pendingQuestion, u32(kNoSaveLoadQuestion));
}

TEST_F(SaveLoadDialogTest, DeletingTheSaveInTheEditRestoresTheProposal) {
  MakeSaves({{"000000", u"Zero", 1}, {"000001", u"One", 2}});
  CSaveLoadDialog* dialog = Open(kSaveMode, -1);
  ASSERT_NE(dialog, nullptr);
  Select(dialog, 1);
  dialog->SendMessage(kDialogCommand, kSaveLoadDelete, 0);
  EXPECT_EQ(BoxText(), u"translateSaveLoadDeleteMessage");
  Answer(dialog, kBoxYes);
  EXPECT_EQ(saveGame.deleted, (std::vector<std::string>{"Players\\Anna\\Skirmish\\000001.sav"}));
  // The edit held "One", the description of the save just deleted, so the proposed title comes
  // back in its place.
  EXPECT_EQ(EditText(dialog), u"DemoLand 0:05:12");
  ASSERT_EQ(List(dialog)->GetCount(), 1);
  // The page keeps its own saves next to the rows on the screen. Both are counted because they
  // must lose the entry together for a row to keep meaning the same save.
  EXPECT_EQ(dialog->pages[0]->GetCount(), 1);
  EXPECT_EQ(Row(dialog, 0), u"Zero");
  EXPECT_TRUE(dialog->IsOpen());
}

TEST_F(SaveLoadDialogTest, DeletingAnotherSaveKeepsTheTypedDescription) {
  MakeSaves({{"000000", u"Zero", 1}, {"000001", u"One", 2}});
  CSaveLoadDialog* dialog = Open(kSaveMode, -1);
  ASSERT_NE(dialog, nullptr);
  Select(dialog, 0);
  // The text no longer matches the selected save's "Zero", so deleting that save leaves it alone,
  // unlike the untouched description in the previous test.
  Edit(dialog)->SetText(CWideString(u"Typed"));
  dialog->SendMessage(kDialogCommand, kSaveLoadDelete, 0);
  Answer(dialog, kBoxYes);
  EXPECT_EQ(EditText(dialog), u"Typed");
}

TEST_F(SaveLoadDialogTest, ADeleteAnsweredAfterTheSelectionMovedDeletesNothing) {
  MakeSaves({{"000000", u"Zero", 1}, {"000001", u"One", 2}});
  CSaveLoadDialog* dialog = Open(kLoadMode, -1);
  ASSERT_NE(dialog, nullptr);
  List(dialog)->SetCurSel(0);
  dialog->SendMessage(kDialogCommand, kSaveLoadDelete, 0);
  // Moves the row behind the open question. The Yes was meant for row 0, and acting on the current
  // row would delete "One", which the player was not asked about; the dialog drops the answer
  // instead.
  List(dialog)->SetCurSel(1);
  Answer(dialog, kBoxYes);
  EXPECT_TRUE(saveGame.deleted.empty());
  EXPECT_EQ(List(dialog)->GetCount(), 2);
}

TEST_F(SaveLoadDialogTest, EscClearsTheSelectionFirstThenCancels) {
  MakeSaves({{"000000", u"Zero", 1}});
  CSaveLoadDialog* dialog = Open(kSaveMode, -1);
  ASSERT_NE(dialog, nullptr);
  Select(dialog, 0);
  // The first Esc is used up by the selection and leaves the dialog open. The second finds no row
  // selected and cancels.
  Key(dialog, 27);
  EXPECT_TRUE(dialog->IsOpen());
  EXPECT_EQ(List(dialog)->GetCurSel(), -1);
  Key(dialog, 27);
  EXPECT_FALSE(dialog->IsOpen());
  EXPECT_EQ(dialog->cancelled, 1u);
  EXPECT_TRUE(saveGame.saved.empty());
}

TEST_F(SaveLoadDialogTest, BackspaceDeletesOnlyWhileTheListHasTheFocus) {
  MakeSaves({{"000000", u"Zero", 1}});
  CSaveLoadDialog* dialog = Open(kSaveMode, -1);
  ASSERT_NE(dialog, nullptr);
  Select(dialog, 0);
  // The row stays selected throughout, so the focus is the one difference between the two key
  // presses. In the edit Backspace belongs to the text and must not raise the delete question.
  dialog->SetFocusedChild(Edit(dialog), 0);
  Key(dialog, 8);
  EXPECT_EQ(dialog->pendingQuestion, u32(kNoSaveLoadQuestion)) << "typing in the edit";
  dialog->SetFocusedChild(List(dialog), 0);
  Key(dialog, 8);
  EXPECT_EQ(dialog->pendingQuestion, u32(kDeleteQuestion));
}

TEST_F(SaveLoadDialogTest, AnEmptyDescriptionWritesNothing) {
  MakeSaves({});
  CSaveLoadDialog* dialog = Open(kSaveMode, -1);
  ASSERT_NE(dialog, nullptr);
  // Replaces the title that the dialog proposes on opening; without this the save would go
  // through.
  Edit(dialog)->SetText(CWideString());
  dialog->SendMessage(kDialogCommand, kSaveLoadSave, 0);
  EXPECT_TRUE(saveGame.saved.empty());
  EXPECT_TRUE(dialog->IsOpen());
}

TEST_F(SaveLoadDialogTest, AFailingWriteKeepsTheDialogWithTheMessage) {
  MakeSaves({});
  ClearGameMessages();
  saveGame.saveAnswer = 0;
  CSaveLoadDialog* dialog = Open(kSaveMode, -1);
  ASSERT_NE(dialog, nullptr);
  dialog->SendMessage(kDialogCommand, kSaveLoadSave, 0);
  // The write was attempted and recorded once, so the dialog stayed because of the failing answer
  // and not because it refused to save.
  EXPECT_EQ(saveGame.saved.size(), 1u);
  EXPECT_TRUE(dialog->IsOpen());
  EXPECT_EQ(BoxText(), u"translateSaveLoadErrorSaveMessage");
  EXPECT_EQ(LastMessage(), u"") << "no save message in the log";
}

TEST_F(SaveLoadDialogTest, TheLoadDialogListsEverySaveAndSelectsTheNewest) {
  // The restart save has the latest minute, 10, so it would be selected if it were listed. The
  // quick saves are numbered 0, 1, 3 but were saved at minutes 7, 8 and 6, which tells an order by
  // time from one by number.
  MakeSaves({{"000001", u"One", 5}, {"000002", u"Two", 9}, {"020000", u"Q0", 7}, {"020001", u"Q1", 8},
             {"020003", u"Q3", 6}, {"099999", u"Autosave", 3}, {"100001", u"Restart", 10}});
  CSaveLoadDialog* dialog = Open(kLoadMode, -1);
  ASSERT_NE(dialog, nullptr);
  std::vector<std::u16string> rows;
  for (i32 i = 0; i < List(dialog)->GetCount(); ++i) rows.push_back(Row(dialog, i));
  // The numbered saves come first, then the quick saves from oldest to newest, then the autosave,
  // although its minute 3 is the earliest of them.
  EXPECT_EQ(rows, (std::vector<std::u16string>{u"One", u"Two", u"Q3", u"Q0", u"Q1", u"Autosave"}));
  EXPECT_EQ(List(dialog)->GetCurSel(), 1) << "saved at minute 9";
  dialog->SendMessage(kDialogCommand, kSaveLoadLoad, 0);
  EXPECT_FALSE(dialog->IsOpen());
  EXPECT_EQ(saveGame.loaded, (std::vector<std::string>{"Players\\Anna\\Skirmish\\000002.sav"}));
}

TEST_F(SaveLoadDialogTest, TheHeaderCheckDecidesWhetherTheSaveLoads) {
  const struct {
    i32 check;
    std::u16string box;
    bool loads;
  } cases[] = {
      {2, u"translateSaveLoadErrorVersionMessage", false},
      {3, u"translateSaveLoadErrorMissingFileMessage", false},
      {4, u"translateSaveLoadErrorMissingFileMessage", false},
      {7, u"translateSaveLoadErrorVersionMessage", false},
  };
  MakeSaves({{"000001", u"One", 5}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.check);
    saveGame.checkAnswer = c.check;
    CSaveLoadDialog* dialog = Open(kLoadMode, -1);
    ASSERT_NE(dialog, nullptr);
    dialog->SendMessage(kDialogCommand, kSaveLoadLoad, 0);
    EXPECT_EQ(BoxText(), c.box);
    EXPECT_TRUE(dialog->IsOpen()) << "the dialog stays";
    // This box is a notice and not a question, so no timer message follows. The dialog is then
    // cancelled so that the next case opens a fresh one.
    AnswerBox(kBoxOk);
    dialog->SendMessage(kDialogCommand, kSaveLoadCancel, 0);
    EXPECT_TRUE(saveGame.loaded.empty());
  }
}

TEST_F(SaveLoadDialogTest, AChangedLandAsksAndYesLoads) {
  MakeSaves({{"000001", u"One", 5}});
  saveGame.checkAnswer = 1;
  CSaveLoadDialog* dialog = Open(kLoadMode, -1);
  ASSERT_NE(dialog, nullptr);
  dialog->SendMessage(kDialogCommand, kSaveLoadLoad, 0);
  EXPECT_EQ(BoxText(), u"translateSaveLoadWarningLandChanged");
  // No drops this one attempt and nothing is remembered: pressing Load again puts the question
  // again, and then Yes loads.
  Answer(dialog, kBoxNo);
  EXPECT_TRUE(dialog->IsOpen());
  EXPECT_TRUE(saveGame.loaded.empty());
  dialog->SendMessage(kDialogCommand, kSaveLoadLoad, 0);
  Answer(dialog, kBoxYes);
  EXPECT_FALSE(dialog->IsOpen());
  EXPECT_EQ(saveGame.loaded, (std::vector<std::string>{"Players\\Anna\\Skirmish\\000001.sav"}));
}

TEST_F(SaveLoadDialogTest, CancelLoadsNothing) {
  MakeSaves({{"000001", u"One", 5}});
  CSaveLoadDialog* dialog = Open(kLoadMode, -1);
  ASSERT_NE(dialog, nullptr);
  // One Esc is enough here, although the newest save is selected on opening. The step that clears
  // the selection first belongs to the save dialog.
  Key(dialog, 27);
  EXPECT_FALSE(dialog->IsOpen());
  EXPECT_TRUE(saveGame.loaded.empty());
}

}  // namespace save_load_dialog_test

namespace save_load_dialog_test {

// A running single-player game whose logic the shell pauses and resumes.
class TPausingShell : public front_end_test::TShell {
 public:
  // Keeps both the current state and the list of calls: the state alone could not tell "left
  // alone" from "paused a second time and resumed".
  bool SetLogicPaused(bool pause) override {
    calls.push_back(pause);
    paused = pause;
    return true;
  }
  std::vector<bool> calls;
  bool paused = false;
};

class TPlayingSession : public ISessionState {
 public:
  // The session reads the pause from the shell, so a pause the dialog makes shows up here at once.
  // It holds a reference, and the shell must be declared before it and outlive it.
  explicit TPlayingSession(TPausingShell& s) : shell(s) {}
  i32 GameMode() override { return kGameModeSinglePlayer; }
  bool IsGamePaused() override { return shell.paused; }
  TPausingShell& shell;
};

TEST_F(SaveLoadDialogTest, TheDialogResumesOnlyAPauseItMade) {
  MakeSaves({{"000001", u"One", 5}});
  TPausingShell pausing;
  TPlayingSession playing(pausing);
  testing_support::ScopedService<IInterfaceShell> shellSlot(interfaceShell, pausing);
  testing_support::ScopedService<ISessionState> sessionSlot(sessionState, playing);
  for (const bool pausedBefore : {false, true}) {
    SCOPED_TRACE(pausedBefore);
    // Written directly and not through SetLogicPaused, so that the pause made before the dialog
    // opened does not count among the calls.
    pausing.paused = pausedBefore;
    pausing.calls.clear();
    CSaveLoadDialog* dialog = Open(kLoadMode, -1);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(pausing.paused) << "paused while open";
    EXPECT_EQ(dialog->pausedByDialog, pausedBefore ? 0u : 1u);
    Key(dialog, 27);
    EXPECT_EQ(pausing.paused, pausedBefore) << "only the dialog's own pause is lifted";
    // A running game sees a pause on opening and a resume on closing. A game that was already
    // paused sees no call and stays paused.
    const std::vector<bool> expected = pausedBefore ? std::vector<bool>() : std::vector<bool>({true, false});
    EXPECT_EQ(pausing.calls, expected);
  }
}

}  // namespace save_load_dialog_test

namespace save_load_dialog_test {

// Reports the front end as the game mode, so the load screens are tested with no game running.
class TFrontEndSession : public ISessionState {
 public:
  i32 GameMode() override { return kGameModeFrontEnd; }
};

// The front end's load screens: North and South have campaign saves, East has none; Anna's
// saves lie in the folders of their categories.
class LoadScreenTest : public SaveLoadDialogTest {
 protected:
  LoadScreenTest() {
    UseTabSkins();
    for (const auto& [race, name, flags] : {std::tuple{1u, "North", 2u}, {2u, "South", 2u}, {3u, "East", 0u}}) {
      screens_test::AddRace(race, name, nullptr);
      // AddRace appends its group at the end with a single record, so this is the race just added.
      CRecordEntry& record = GetMutableRecordGroups()[GetMutableRecordGroups().GetSize() - 1].records[0];
      record.SetValue(kValueRaceFlags, flags);
    }
    // AddRace has already built the table, but before the flags were set. Without building it
    // again the table would not reflect them.
    BuildRaceTable();
    PlayerProfile().currentPlayerName = CWideString(u"Anna");
    PlayerProfile().currentProfileFolder = CNarrowString("Players\\Anna\\");
  }
  // stem, folder, minute: each stem once over every folder.
  void MakeSavesIn(const std::vector<std::tuple<std::string, std::string, int>>& saves) {
    for (const auto& [stem, folder, minute] : saves) {
      const std::string host = folders.out.HostOf("Players/Anna/" + folder);
      ASSERT_EQ(std::system(("mkdir -p '" + host + "'").c_str()), 0);
      std::ofstream(host + "/" + stem + ".sav") << "x";
      FileSystem().AddFile(folders.out.Game().c_str(), ("Players\\Anna\\" + folder + "\\" + stem + ".sav").c_str());
      // The stem doubles as the description. It must be unique over the folders because the header
      // table is keyed by the stem alone, and a second one would overwrite the first one's minute.
      saveGame.headers[stem] = {std::u16string(stem.begin(), stem.end()), minute};
    }
  }
  CSaveLoadDialog* OpenScreen(i32 returnCode) {
    CSaveLoadDialog* dialog = OpenLoadScreen(returnCode);
    if (dialog != nullptr) opened.emplace_back().Attach(dialog);
    return dialog;
  }
  // Gives null on a load screen without tabs, which a test uses to tell the two kinds of screen
  // apart.
  static CTabControl* Tabs(CDialog* d) { return dynamic_cast<CTabControl*>(d->GetItem(kSaveLoadTabs)); }
  static CListBox* TabList(CDialog* d, i32 tab) {
    return dynamic_cast<CListBox*>(Tabs(d)->GetPage(tab)->GetItem(kSaveLoadList));
  }

  // Declared before the slot, whose initializer takes a reference to it.
  TFrontEndSession frontEnd;
  testing_support::ScopedService<ISessionState> sessionSlot{sessionState, frontEnd};
};

TEST_F(LoadScreenTest, TheMainMenusScreenHasATabPerRaceWithCampaignSavesAndOpensOnTheNewest) {
  // Tab 0 is North, 1 South and 2 Skirmish; East gets none. In the last case Skirmish's minute 10
  // beats North's 9 and opens tab 2, while at 9 to 9 North keeps it.
  const struct {
    std::vector<std::tuple<std::string, std::string, int>> saves;
    i32 tab;
  } cases[] = {
      {{}, 0},
      {{{"000001", "North", 5}, {"000002", "South", 9}, {"000003", "Skirmish", 7}}, 1},
      {{{"000001", "North", 9}, {"000002", "South", 9}}, 0},  // a tie goes to the earlier tab
      {{{"000001", "North", 9}, {"000003", "Skirmish", 9}}, 0},
      {{{"000001", "North", 9}, {"000003", "Skirmish", 10}}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tab);
    // A save left from the case before could decide the tab, so the files, the file system entries
    // and the headers are all cleared. The loops run over every folder and stem the cases use,
    // whether or not the last case made that save.
    std::system(("rm -rf '" + folders.out.HostOf("Players/Anna") + "'").c_str());
    for (const std::string folder : {"North", "South", "Skirmish"})
      for (const std::string stem : {"000001", "000002", "000003"})
        FileSystem().RemoveEntry(("Players\\Anna\\" + folder + "\\" + stem + ".sav").c_str());
    saveGame.headers.clear();
    MakeSavesIn(c.saves);
    CSaveLoadDialog* dialog = OpenScreen(1);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->mode, kLoadTabsMode);
    ASSERT_NE(Tabs(dialog), nullptr);
    ASSERT_EQ(Tabs(dialog)->GetTabCount(), 3);
    EXPECT_EQ(Tabs(dialog)->GetHeader(2)->caption, CWideString(u"translateLoadTabSkirmish"));
    EXPECT_EQ(Tabs(dialog)->GetCurSel(), c.tab);
    ASSERT_EQ(dialog->pages.size(), 3u);
    // South's page carries 2, the number its race was added under, and not its tab index 1.
    EXPECT_EQ(dialog->pages[1]->category, 2);
    dialog->SendMessage(kDialogCommand, kSaveLoadCancel, 0);
  }
}

TEST_F(LoadScreenTest, ALoadFromTheTabsStoresTheScreenAfterTheGame) {
  MakeSavesIn({{"000001", "North", 5}, {"000002", "South", 9}, {"000003", "Skirmish", 7}});
  const struct {
    i32 tab;
    std::string loaded;
    u32 code;
  } cases[] = {
      {1, "Players\\Anna\\South\\000002.sav", 0x0212},
      {2, "Players\\Anna\\Skirmish\\000003.sav", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tab);
    saveGame.loaded.clear();
    // The upper part is filled so that the check can see it survive: loading from South must turn
    // 0x070001 into 0x070212, replacing the low 16 bits alone.
    frontEndState.store(0x070001);
    CSaveLoadDialog* dialog = OpenScreen(1);
    ASSERT_NE(dialog, nullptr);
    // Taken before the load, since the background closes together with the dialog and is still
    // looked at afterwards.
    CRefPtr<CDialog> background = dialog->owner;
    ASSERT_TRUE(background && background->IsOpen());
    Tabs(dialog)->SetCurSel(c.tab);
    dialog->SendMessage(kDialogCommand, kSaveLoadLoad, 0);
    EXPECT_FALSE(dialog->IsOpen());
    EXPECT_EQ(saveGame.loaded, (std::vector<std::string>{c.loaded}));
    EXPECT_EQ(frontEndState.load(), 0x070000u | c.code) << "bits 16-23 kept";
    EXPECT_FALSE(background->IsOpen()) << "the background went with the dialog";
  }
}

TEST_F(LoadScreenTest, BackReturnsToTheScreenThatOpenedTheLoadScreen) {
  MakeSavesIn({{"000003", "Skirmish", 7}});
  // The skirmish setup (3) goes on to the main menu itself here, without maps to list.
  for (const i32 returnCode : {1, 0xFF06}) {
    SCOPED_TRACE(returnCode);
    // Starts from 0, so the code found at the end must have been stored by the cancel.
    frontEndState.store(0);
    CSaveLoadDialog* dialog = OpenScreen(returnCode);
    ASSERT_NE(dialog, nullptr);
    // The main menu's load screen has tabs; the one opened with 0xFF06 shows a single list.
    EXPECT_EQ(Tabs(dialog) != nullptr, returnCode == 1);
    dialog->SendMessage(kDialogCommand, kSaveLoadCancel, 0);
    EXPECT_FALSE(dialog->IsOpen());
    EXPECT_TRUE(saveGame.loaded.empty());
    EXPECT_EQ(frontEndState.load() & 0xFFFFu, u32(returnCode));
    DestroyInterfaceWindows(0);
  }
}

TEST_F(LoadScreenTest, ASetupScreensListDeletesAfterTheQuestion) {
  MakeSavesIn({{"000001", "Skirmish", 5}, {"000002", "Skirmish", 9}});
  frontEndState.store(0x0010);  // the skirmish setup's load screen
  CSaveLoadDialog* dialog = OpenScreen(3);
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(List(dialog)->GetCount(), 2);
  // The save of minute 9 is selected on opening, so Delete below asks about 000002 without a row
  // being chosen first.
  EXPECT_EQ(List(dialog)->GetCurSel(), 1);
  dialog->SendMessage(kDialogCommand, kSaveLoadDelete, 0);
  EXPECT_EQ(BoxText(), u"translateSaveLoadDeleteMessage");
  Answer(dialog, kBoxYes);
  EXPECT_EQ(saveGame.deleted, (std::vector<std::string>{"Players\\Anna\\Skirmish\\000002.sav"}));
  EXPECT_EQ(List(dialog)->GetCount(), 1);
  EXPECT_TRUE(dialog->IsOpen());
}

}  // namespace save_load_dialog_test
