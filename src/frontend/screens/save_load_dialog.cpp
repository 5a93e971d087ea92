// The in-game save and load dialogs and their procedure.
#include "frontend/screens/save_load_dialog.h"

#include "core/trace_log.h"
#include "core/translation.h"
#include "frontend/player_profiles.h"
#include "frontend/screens/front_end_boxes.h"
#include "frontend/screens/front_end_game.h"
#include "frontend/screens/main_menu.h"
#include "gamedata/session_state.h"
#include "hud/interface_manager.h"
#include "hud/message_log.h"
#include "hud/panel/dialog_area.h"
#include "ui/edit.h"
#include "ui/input_system.h"
#include "ui/list_box.h"
#include "ui/message_box.h"
#include "ui/skin_set.h"

// Runs the in-game save and load dialogs from their window messages. Opening one pauses the game
// and fills a list whose rows share their index with the entries of `page`. Questions do not
// block: the message box writes its answer into this variable, and the dialog's timer polls it and
// then acts on the pending question. Choosing a save to load only records the file and ends the
// dialog; the load itself starts when the dialog is destroyed. One answer variable serves all the
// questions, so just one can be open at a time.
i32 SaveLoadQuestionAnswer = -1;

namespace {

constexpr const char* kSaveTemplate = "#157";
constexpr const char* kLoadTemplate = "#15542";
constexpr i32 kDescriptionLimit = 64;
constexpr u32 kKeyBackspace = 8;
constexpr u32 kKeyEnter = 13;
constexpr u32 kKeyEscape = 27;

// Null when the item is missing or of another class, which is why callers test the result.
CListBox* SaveList(CDialog* dialog) { return dynamic_cast<CListBox*>(dialog->GetItem(kSaveLoadList)); }
CEdit* DescriptionEdit(CDialog* dialog) { return dynamic_cast<CEdit*>(dialog->GetItem(kSaveLoadDescription)); }

i32 SelectedRow(CDialog* dialog) {
  CListBox* list = SaveList(dialog);
  return list != nullptr ? list->GetCurSel() : -1;
}

bool InFrontEnd() { return sessionState->GameMode() >= kGameModeFrontEnd; }

CSkin* BoxSkin() { return InFrontEnd() ? GetSkin(kFrontEndMessageBoxSkin) : nullptr; }

// Passes no answer variable, so a notice cannot be mistaken for the reply to a question.
void ShowNotice(const CWideString& text) { ShowMessageBox(text, kOkButtonSet, nullptr, nullptr, BoxSkin(), nullptr, 0); }

// Returns as soon as the box is up; ActOnAnswer does the work later. The kind is the index into
// kKeys, so the order of the keys must follow ESaveLoadQuestion, and kNoSaveLoadQuestion must not
// be passed.
void Ask(CSaveLoadDialog* dialog, ESaveLoadQuestion kind, const CWideString& argument) {
  static constexpr const char* kKeys[] = {nullptr, "translateSaveLoadOverwriteMessage", "translateSaveLoadDeleteMessage",
                                          "translateSaveLoadWarningLandChanged"};
  CWideString text;
  FormatString(text, Translate(kKeys[kind]).Text(), argument.Text());
  // Cleared before the box opens, or the timer could take an earlier answer for this one.
  SaveLoadQuestionAnswer = -1;
  CDialog* box = ShowMessageBox(text, kYesNoButtonSet, nullptr, &SaveLoadQuestionAnswer, BoxSkin(), nullptr, 0);
  // Without a box no answer would ever come, so nothing is left pending.
  dialog->pendingQuestion = box != nullptr ? kind : kNoSaveLoadQuestion;
  if (box == nullptr) return;
  const UIRect& outer = dialog->rect;
  const i32 x = outer.left + (outer.Width() - box->rect.Width()) / 2;
  const i32 y = outer.top + (outer.Height() - box->rect.Height()) / 2;
  // Centres the box on the dialog but keeps it on screen: with top 20, height 200 and a box 300
  // high, y is 20 - 50 = -30 and becomes 0.
  box->SetPosition(x < 0 ? 0 : x, y < 0 ? 0 : y, -1);
}

// Writes the save; a failed write says so and keeps the dialog open for another try.
bool WriteSave(CSaveLoadDialog* dialog, const char* path, const CWideString& text) {
  if (!frontEndGame->SaveGame(path, text)) {
    WriteTraceLog("Saving %s failed: %s\n", path, frontEndGame->LastSaveFailure().Text());
    ShowNotice(Translate("translateSaveLoadErrorSaveMessage"));
    return false;
  }
  ShowGameMessage(Translate("translateConsoleSaveMessage").Text());
  dialog->cancelled = 0;
  dialog->EndDialog(-1);
  return true;
}

// A selected row means overwriting and only asks; without a selection a new numbered save is
// written at once. An empty description does nothing.
void Save(CSaveLoadDialog* dialog) {
  CEdit* edit = DescriptionEdit(dialog);
  const CWideString text = edit != nullptr ? edit->GetTextChars() : CWideString();
  if (text.IsEmpty()) return;
  const i32 row = SelectedRow(dialog);
  if (row >= 0) {
    dialog->questionRow = row;
    Ask(dialog, kOverwriteQuestion, dialog->page.descriptions[row]);
    return;
  }
  // One above the highest number in the list: saves 0, 2 and 5 give 6, and an empty list gives 0.
  // Gaps are not filled.
  i32 number = 0;
  for (i32 i = 0; i < dialog->page.GetCount(); ++i) {
    const i32 n = frontEndGame->ParseSaveNumber(dialog->page.fileNames[i].Text());
    if (n + 1 > number) number = n + 1;
  }
  WriteSave(dialog, MakeSaveFilePath(number).Text(), text);
}

void Load(CSaveLoadDialog* dialog) {
  const i32 row = SelectedRow(dialog);
  if (row < 0) return;
  CNarrowString missing;
  const i32 check = frontEndGame->CheckSaveFile(dialog->page.fileNames[row].Text(), missing);
  // Recorded before the question is asked, because a later Yes only clears `cancelled` and Leave
  // loads whatever chosenFile names.
  if (check == 0 || check == 1) {
    dialog->chosenFile = dialog->page.fileNames[row];
    dialog->chosenCategory = u32(dialog->category);
  }
  if (check == 0) {
    dialog->cancelled = 0;
    dialog->EndDialog(-1);
  } else if (check == 1) {
    // Keeps Leave from loading the recorded file if the answer is No or the dialog closes while
    // the question is open.
    dialog->cancelled = 1;
    dialog->questionRow = row;
    Ask(dialog, kLandChangedQuestion, missing.ToWide());
  } else if (check == 3 || check == 4) {
    CWideString text;
    FormatString(text, Translate("translateSaveLoadErrorMissingFileMessage").Text(), missing.ToWide().Text());
    ShowNotice(text);
  } else {
    ShowNotice(Translate("translateSaveLoadErrorVersionMessage"));
  }
}

void AskDelete(CSaveLoadDialog* dialog) {
  const i32 row = SelectedRow(dialog);
  if (row < 0) return;
  dialog->questionRow = row;
  Ask(dialog, kDeleteQuestion, dialog->page.descriptions[row]);
}

// The four lists run in parallel, so they must shrink together; otherwise later rows would pair a
// description with another save's file.
void RemoveRow(CSaveList& page, i32 row) {
  page.fileNames.RemoveAt(row);
  page.descriptions.RemoveAt(row);
  page.numbers.RemoveAt(row);
  page.times.erase(page.times.begin() + row);
}

// The answer of the open question, once it is given; the selection must still be its row.
void ActOnAnswer(CSaveLoadDialog* dialog) {
  const u32 kind = dialog->pendingQuestion;
  // Cleared before anything can return, so a No or a moved selection still leaves the dialog ready
  // for the next question.
  dialog->pendingQuestion = kNoSaveLoadQuestion;
  const i32 row = dialog->questionRow;
  CListBox* list = SaveList(dialog);
  // If the delete question was asked for row 2 and row 3 is selected by the time Yes arrives,
  // nothing is deleted.
  if (SaveLoadQuestionAnswer != kBoxYes || list == nullptr || list->GetCurSel() != row || row < 0 ||
      row >= dialog->page.GetCount())
    return;
  if (kind == kOverwriteQuestion) {
    CEdit* edit = DescriptionEdit(dialog);
    // The description is read again here, so the save gets the text as it stands when the answer
    // is handled, not as it was when the question opened.
    WriteSave(dialog, dialog->page.fileNames[row].Text(), edit != nullptr ? edit->GetTextChars() : CWideString());
  } else if (kind == kDeleteQuestion) {
    // When the file could not be deleted, its row stays in the list.
    if (!frontEndGame->DeleteSaveFile(dialog->page.fileNames[row].Text())) return;
    CEdit* edit = DescriptionEdit(dialog);
    // Must run before RemoveRow, after which this index would name the next save. Only a text
    // equal to the deleted save's description is replaced; anything else typed there stays.
    if (dialog->mode == kSaveMode && edit != nullptr && edit->GetTextChars() == dialog->page.descriptions[row])
      edit->SetText(dialog->defaultDescription);
    list->DeleteItem(row);
    RemoveRow(dialog->page, row);
  } else if (kind == kLandChangedQuestion) {
    dialog->cancelled = 0;
    dialog->EndDialog(-1);
  }
}

void Create(CSaveLoadDialog* dialog) {
  dialog->category = CampaignRace();
  dialog->page.Clear();
  ScanSaveFolder(dialog->category, dialog->page, dialog->mode == kSaveMode ? 1 : 0);
  // Sorting comes before filling the list box, since a selected row is later used directly as an
  // index into `page`.
  SortSaveList(dialog->page);
  CListBox* list = SaveList(dialog);
  u64 newestTime = 0;
  i32 newestRow = -1;
  if (list != nullptr) FillSaveListBox(*list, dialog->page, &newestTime, &newestRow);
  if (dialog->mode == kSaveMode) {
    dialog->defaultDescription = frontEndGame->FormatPlayTimeTitle();
    if (CEdit* edit = DescriptionEdit(dialog)) {
      edit->SetText(dialog->defaultDescription);
      edit->SetMaxLength(kDescriptionLimit);
    }
  } else {
    WriteSaveListFile(dialog->category, dialog->page);
    // Only loading preselects the newest save; in save mode a selected row would turn Save into an
    // overwrite question.
    if (list != nullptr && newestRow >= 0) {
      list->SetCurSel(newestRow);
      list->EnsureVisible(newestRow);
    }
  }
  if (list != nullptr) dialog->SetFocusedChild(list, 0);
  // The flag is set only when the dialog itself paused the game, so a game that was already paused
  // stays paused afterwards.
  if (!sessionState->IsGamePaused()) {
    PauseGame(1);
    dialog->pausedByDialog = 1;
  }
}

// The pause is lifted before a load starts. `cancelled` begins as 1, so a dialog closed without a
// confirmed choice loads nothing.
void Leave(CSaveLoadDialog* dialog) {
  if (dialog->pausedByDialog && sessionState->IsGamePaused()) PauseGame(0);
  dialog->pausedByDialog = 0;
  if (dialog->mode == kSaveMode || dialog->cancelled || dialog->chosenFile.IsEmpty()) return;
  frontEndGame->LoadSavedGame(dialog->chosenFile.Text());
}

i32 KeyReleased(CSaveLoadDialog* dialog, u32 message, u32 wParam, u32 key) {
  CListBox* list = SaveList(dialog);
  // Backspace deletes only while the list has the focus, so correcting the description does not
  // ask to delete a save.
  if (key == kKeyBackspace && list != nullptr && dialog->GetFocusedChild(nullptr) == list && list->GetCurSel() >= 0) {
    AskDelete(dialog);
    return 1;
  }
  if (key == kKeyEscape) {
    // In save mode the first Escape only drops the selection, which makes Save write a new file
    // again; the next one closes the dialog.
    if (dialog->mode == kSaveMode && list != nullptr && list->GetCurSel() >= 0) {
      list->SetCurSel(-1);
      return 1;
    }
    dialog->cancelled = 1;
    dialog->EndDialog(-1);
    return 1;
  }
  if (key == kKeyEnter && dialog->mode == kSaveMode) {
    Save(dialog);
    return 1;
  }
  return CDialog::DefaultProc(dialog, message, wParam, key);
}

}  // namespace

CSaveLoadDialog* OpenSaveLoadDialog(u32 mode, i32 returnCode) {
  CRefPtr<CSaveLoadDialog> dialog;
  dialog.Attach(new CSaveLoadDialog);
  // Set before Run, because the create handler fills the dialog according to its mode.
  dialog->mode = mode;
  dialog->returnCode = returnCode;
  // On failure the smart pointer lets go of the new dialog as it leaves scope.
  if (dialog->LoadFromResource(mode == kSaveMode ? kSaveTemplate : kLoadTemplate, nullptr) == 0) return nullptr;
  dialog->Run(&SaveLoadDialogProc, 0, 1, 0);
  // Only the in-game code -1 is centred and shown here. In an area from 0 to 1024, a dialog 400
  // wide starts at x = 312.
  if (returnCode == -1) {
    UIRect area{};
    GetDialogArea(area);
    dialog->SetPosition(area.left + (area.Width() - dialog->rect.Width()) / 2,
                        area.top + (area.Height() - dialog->rect.Height()) / 2, -1);
    dialog->Show(5);
  }
  return dialog.Detach();
}

// Handlers return 1 for a message they have dealt with; those that break out of the switch fall
// through to the default procedure at the end.
i32 SaveLoadDialogProc(CDialog* base, u32 message, u32 wParam, u32 lParam) {
  CSaveLoadDialog* dialog = static_cast<CSaveLoadDialog*>(base);
  switch (message) {
    case kDialogCreate:
      Create(dialog);
      return 1;
    case kListMessageChosen:
      // In save mode, choosing a row copies its description into the edit field, so an overwrite
      // starts from the old text.
      if (wParam != u32(kSaveLoadList) || dialog->mode != kSaveMode) break;
      if (CEdit* edit = DescriptionEdit(dialog)) {
        const i32 row = SelectedRow(dialog);
        if (row >= 0) edit->SetText(dialog->page.descriptions[row]);
      }
      return 1;
    case kListMessageActivated:
      if (wParam != u32(kSaveLoadList) || SelectedRow(dialog) < 0) break;
      if (dialog->mode == kSaveMode)
        Save(dialog);
      else
        Load(dialog);
      return 1;
    case kDialogCommand:
      switch (wParam) {
        case kSaveLoadSave:
          Save(dialog);
          return 1;
        case kSaveLoadLoad:
          Load(dialog);
          return 1;
        case kSaveLoadDelete:
          AskDelete(dialog);
          return 1;
        case kSaveLoadCancel:
          dialog->cancelled = 1;
          dialog->EndDialog(-1);
          return 1;
        default:
          // Commands that are not the dialog's own go to the main menu's procedure, not to the
          // default one.
          return MainMenuDialogProc(dialog, kDialogCommand, wParam, lParam);
      }
    case kDialogKeyUp:
      return KeyReleased(dialog, message, wParam, lParam);
    case kDialogTimer:
      if (dialog->pendingQuestion == kNoSaveLoadQuestion) break;
      // The box is still open; look again at the next tick.
      if (SaveLoadQuestionAnswer == -1) return 1;
      ActOnAnswer(dialog);
      SaveLoadQuestionAnswer = -1;
      return 1;
    case kDialogDestroy:
      // Default handling comes first. Leave then reads only the dialog's own fields, not its child
      // controls.
      CDialog::DefaultProc(dialog, message, wParam, lParam);
      Leave(dialog);
      return 1;
    default:
      break;
  }
  return CDialog::DefaultProc(base, message, wParam, lParam);
}
