// The save and load dialogs, in a game and as the front end's load screens, and their procedure.
#include "frontend_screens/save_load_dialog.h"

#include "core/trace_log.h"
#include "core/translation.h"
#include "frontend/front_end_state.h"
#include "frontend/player_profiles.h"
#include "frontend_screens/background_screen.h"
#include "frontend_screens/front_end_boxes.h"
#include "frontend_screens/front_end_game.h"
#include "frontend_screens/main_menu.h"
#include "gamedata/race_table.h"
#include "gamedata/record_entry.h"
#include "gamedata/record_values.h"
#include "gamedata/session_state.h"
#include "hud/interface_manager.h"
#include "hud/message_log.h"
#include "hud/panel/dialog_area.h"
#include "hud/panel/text_wrap.h"
#include "hud/screen_switcher.h"
#include "ui/edit.h"
#include "ui/input_system.h"
#include "ui/list_box.h"
#include "ui/message_box.h"
#include "ui/skin_set.h"
#include "ui/tab_control.h"

// Runs the save and load dialogs, whose mode decides which list, template and buttons count.
// Opening fills one page record per list, and the rows of a list box and its record share their
// index. Saving, loading and deleting may need a question, which does not block: the box writes
// its answer into this variable, and the dialog's timer message polls it and then acts. Ending the
// dialog leads through the destroy message, where the cancelled flag and the chosen file decide
// whether a save is loaded or the previous screen returns.
i32 SaveLoadQuestionAnswer = -1;

namespace {

constexpr const char* kSaveTemplate = "#157";
constexpr const char* kLoadTemplate = "#15542";
constexpr const char* kLoadScreenTemplate = "#15530";
constexpr const char* kLoadTabsTemplate = "#15540";
constexpr u32 kTabPageStyle = 0x10000001;
constexpr u32 kTabListStyle = 0x90A00000;
constexpr u32 kRaceHasCampaignSaves = 0x02;
constexpr u32 kLoadedCampaignScreen = 0x12;
constexpr u32 kScreenSetupSkirmish = 3;
constexpr u32 kExitScreenKind = 0x15;
constexpr i32 kDescriptionLimit = 64;
constexpr float kQuestionWidth = 320.0f;
constexpr i32 kDefaultTextSkin = 0;
constexpr u32 kKeyBackspace = 8;
constexpr u32 kKeyEnter = 13;
constexpr u32 kKeyEscape = 27;

// Null when the template has no tab control; the helpers below tell the tabbed dialog from the
// single-list one by this.
CTabControl* Tabs(CDialog* dialog) { return dynamic_cast<CTabControl*>(dialog->GetItem(kSaveLoadTabs)); }

// The current list box: the current tab's with tabs (none without a current tab), else the
// dialog's own.
CListBox* SaveList(CDialog* dialog) {
  CTabControl* tabs = Tabs(dialog);
  if (tabs == nullptr) return dynamic_cast<CListBox*>(dialog->GetItem(kSaveLoadList));
  const i32 tab = tabs->GetCurSel();
  if (tab < 0 || tab >= tabs->GetTabCount()) return nullptr;
  // Each page's list is created with the same item id as the single list, so only the place of the
  // lookup differs. A page whose list could not be created gives null.
  return dynamic_cast<CListBox*>(tabs->GetPage(tab)->GetItem(kSaveLoadList));
}

// The page record of the current list; null without one.
CSaveList* CurrentPage(CSaveLoadDialog* dialog) {
  CTabControl* tabs = Tabs(dialog);
  // FillPage adds one record per tab in the order of insertion, so the tab index is also the
  // record index. Without tabs the only record is number 0.
  const i32 index = tabs != nullptr ? tabs->GetCurSel() : 0;
  return index >= 0 && index < i32(dialog->pages.size()) ? dialog->pages[index].get() : nullptr;
}

CEdit* DescriptionEdit(CDialog* dialog) { return dynamic_cast<CEdit*>(dialog->GetItem(kSaveLoadDescription)); }

// A missing list and a list without a selection both give -1, so callers need only test for a
// negative row.
i32 SelectedRow(CDialog* dialog) {
  CListBox* list = SaveList(dialog);
  return list != nullptr ? list->GetCurSel() : -1;
}

// Modes above kGameModeFrontEnd count as the front end here, while Leave asks for that very mode
// before it opens another screen.
bool InFrontEnd() { return sessionState->GameMode() >= kGameModeFrontEnd; }

CSkin* BoxSkin() { return InFrontEnd() ? GetSkin(kFrontEndMessageBoxSkin) : nullptr; }

void ShowNotice(const CWideString& text) { ShowMessageBox(text, kOkButtonSet, nullptr, nullptr, BoxSkin(), nullptr, 0); }

// Puts a question and returns at once. The kind is kept in pendingQuestion, and the caller sets
// questionRow beforehand; ActOnAnswer needs both when the timer finds the answer.
void Ask(CSaveLoadDialog* dialog, ESaveLoadQuestion kind, const CWideString& argument) {
  // Indexed by ESaveLoadQuestion, so the order must follow the enum; entry 0 belongs to "no
  // question" and is not asked.
  static constexpr const char* kKeys[] = {nullptr, "translateSaveLoadOverwriteMessage", "translateSaveLoadDeleteMessage",
                                          "translateSaveLoadWarningLandChanged"};
  CWideString text;
  FormatString(text, Translate(kKeys[kind]).Text(), argument.Text());
  // Cleared before the box opens, or the timer could take an earlier answer for this question's.
  SaveLoadQuestionAnswer = -1;
  CDialog* box = ShowMessageBox(text, kYesNoButtonSet, nullptr, &SaveLoadQuestionAnswer, BoxSkin(), nullptr, 0);
  // Without a box no answer can come. A question marked as pending would then keep the timer
  // waiting on -1 for good.
  dialog->pendingQuestion = box != nullptr ? kind : kNoSaveLoadQuestion;
  if (box == nullptr) return;
  const UIRect& outer = dialog->rect;
  // Centred over the dialog: with the dialog at 100 and 600 wide, a box 320 wide starts at 100 +
  // 280 / 2 = 240. A box wider than a dialog at the screen edge would get a negative position,
  // which becomes 0 below.
  const i32 x = outer.left + (outer.Width() - box->rect.Width()) / 2;
  const i32 y = outer.top + (outer.Height() - box->rect.Height()) / 2;
  box->SetPosition(x < 0 ? 0 : x, y < 0 ? 0 : y, -1);
}

// A description as the questions name it: wrapped to 320 pixels of the 640-wide layout in the
// default text skin, so a long one does not stretch the box across the screen.
CWideString QuestionArgument(const CWideString& description) {
  CWideString wrapped = description;
  // WrapText changes its argument, hence the copy; the saved description itself must stay
  // unwrapped. At a UIScaleX of 2 the limit is 640 pixels.
  WrapText(wrapped, i32(kQuestionWidth * UIScaleX), GetSkin(kDefaultTextSkin), -1, 0);
  return wrapped;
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

// A selected row means overwriting that save after a question; no selection means a new numbered
// file. An empty description does nothing.
void Save(CSaveLoadDialog* dialog) {
  CEdit* edit = DescriptionEdit(dialog);
  const CWideString text = edit != nullptr ? edit->GetTextChars() : CWideString();
  if (text.IsEmpty()) return;
  CSaveList* page = CurrentPage(dialog);
  if (page == nullptr) return;
  const i32 row = SelectedRow(dialog);
  if (row >= 0) {
    dialog->questionRow = row;
    // The question names the save about to be replaced, not the new text in the edit field, which
    // is read only once the answer is there.
    Ask(dialog, kOverwriteQuestion, QuestionArgument(page->descriptions[row]));
    return;
  }
  // One above the highest number in the list, so gaps are not filled: saves 0, 1 and 4 give 5, and
  // an empty list gives 0. A name that parses to -1 does not raise the number.
  i32 number = 0;
  for (i32 i = 0; i < page->GetCount(); ++i) {
    const i32 n = frontEndGame->ParseSaveNumber(page->fileNames[i].Text());
    if (n + 1 > number) number = n + 1;
  }
  WriteSave(dialog, MakeSaveFilePath(number).Text(), text);
}

// Only checks and records the choice; the game itself is loaded in Leave, once the dialog is being
// destroyed.
void Load(CSaveLoadDialog* dialog) {
  CSaveList* page = CurrentPage(dialog);
  const i32 row = SelectedRow(dialog);
  if (row < 0 || page == nullptr) return;
  CNarrowString missing;
  const i32 check = frontEndGame->CheckSaveFile(page->fileNames[row].Text(), missing);
  // Recorded for result 1 as well, since a Yes to the question only clears the cancelled flag and
  // ends the dialog, relying on the file and category stored here.
  if (check == 0 || check == 1) {
    dialog->chosenFile = page->fileNames[row];
    dialog->chosenCategory = u32(page->category);
  }
  if (check == 0) {
    // Cleared before the dialog ends, because Leave loads the chosen file only when this flag is
    // 0.
    dialog->cancelled = 0;
    dialog->EndDialog(-1);
  } else if (check == 1) {
    // The chosen file is already set, so this flag alone keeps Leave from loading it if the
    // question is declined and the dialog then closed.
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
  CSaveList* page = CurrentPage(dialog);
  const i32 row = SelectedRow(dialog);
  if (row < 0 || page == nullptr) return;
  dialog->questionRow = row;
  Ask(dialog, kDeleteQuestion, QuestionArgument(page->descriptions[row]));
}

// The four arrays are parallel and must lose the same row together; otherwise a description would
// stand beside another save's file name.
void RemoveRow(CSaveList& page, i32 row) {
  page.fileNames.RemoveAt(row);
  page.descriptions.RemoveAt(row);
  page.numbers.RemoveAt(row);
  page.times.erase(page.times.begin() + row);
}

// The answer of the open question, once it is given; the selection must still be its row.
void ActOnAnswer(CSaveLoadDialog* dialog) {
  const u32 kind = dialog->pendingQuestion;
  // Closed before anything is done, so every way out below, a failed write included, leaves the
  // dialog free to ask again.
  dialog->pendingQuestion = kNoSaveLoadQuestion;
  const i32 row = dialog->questionRow;
  CListBox* list = SaveList(dialog);
  CSaveList* page = CurrentPage(dialog);
  // The test for a negative row is needed besides the comparison: a list without a selection
  // reports -1, which would equal a questionRow of -1.
  if (SaveLoadQuestionAnswer != kBoxYes || list == nullptr || page == nullptr || list->GetCurSel() != row || row < 0 ||
      row >= page->GetCount())
    return;
  if (kind == kOverwriteQuestion) {
    CEdit* edit = DescriptionEdit(dialog);
    WriteSave(dialog, page->fileNames[row].Text(), edit != nullptr ? edit->GetTextChars() : CWideString());
  } else if (kind == kDeleteQuestion) {
    // When the file cannot be deleted, its row and record stay.
    if (!frontEndGame->DeleteSaveFile(page->fileNames[row].Text())) return;
    CEdit* edit = DescriptionEdit(dialog);
    // Only an edit field that still shows the deleted save's description returns to the default;
    // text the player typed is kept. The comparison must come before RemoveRow, which drops that
    // description.
    if (dialog->mode == kSaveMode && edit != nullptr && edit->GetTextChars() == page->descriptions[row])
      edit->SetText(dialog->defaultDescription);
    list->DeleteItem(row);
    RemoveRow(*page, row);
  } else if (kind == kLandChangedQuestion) {
    dialog->cancelled = 0;
    dialog->EndDialog(-1);
  }
}

// Scans, sorts and fills one page; the newest save's time (0 without saves).
u64 FillPage(CSaveLoadDialog* dialog, CListBox* list, i32 category) {
  // The record is added even when there is no list box, which keeps the records in step with the
  // tabs. The vector holds pointers, so this reference stays valid when it grows.
  CSaveList& page = *dialog->pages.emplace_back(std::make_unique<CSaveList>());
  page.category = category;
  ScanSaveFolder(category, page, dialog->mode == kSaveMode ? 1 : 0);
  SortSaveList(page);
  u64 newestTime = 0;
  i32 newestRow = -1;
  if (list != nullptr) FillSaveListBox(*list, page, &newestTime, &newestRow);
  // In save mode no row is preselected, because a selection there would turn the first Save into
  // an overwrite. The load modes start on the newest save.
  if (dialog->mode != kSaveMode) {
    WriteSaveListFile(category, page);
    if (list != nullptr && newestRow >= 0) {
      list->SetCurSel(newestRow);
      list->EnsureVisible(newestRow);
    }
  }
  return newestTime;
}

// A tab of its own list per race with campaign saves, then the skirmish tab; the tab of the
// newest save is shown, a later tab only when it is strictly newer.
i32 BuildTabs(CSaveLoadDialog* dialog) {
  CTabControl* tabs = Tabs(dialog);
  if (tabs == nullptr) return 0;
  UIRect inner{};
  tabs->GetInnerRect(&inner);
  u64 bestTime = 0;
  i32 bestTab = 0;
  auto addTab = [&](const CWideString& caption, i32 category) {
    auto* page = new CTabPage;
    page->Create(kTabPageStyle, inner, nullptr);
    const i32 index = tabs->GetTabCount();
    if (!tabs->InsertTab(index, page, &caption, nullptr)) {
      page->Release();
      return false;
    }
    // Drops the creator's reference; the page can still be used below because the tab control
    // holds it after the insertion.
    page->Release();
    auto* list = new CListBox;  // the page holds it
    if (!list->Create(kTabListStyle, inner, page, kSaveLoadList, nullptr)) {
      list->Release();
      list = nullptr;
    }
    const u64 newest = FillPage(dialog, list, category);
    // Newest times of 50, 70 and 70 select tab 1, as the equal third does not replace it. Tabs
    // without saves report 0 and never win, so with no saves at all tab 0 is shown.
    if (newest > bestTime) bestTime = newest, bestTab = index;
    if (list != nullptr) page->SetFocusedChild(list, 0);
    return true;
  };
  for (i32 race = 0; race < GetRaceTableSize(); ++race) {
    const CRecordEntry* record = GetRaceRecord(race);
    // Skipped races get neither tab nor record, so a tab index is not a race number: if only races
    // 1 and 3 qualify, they become tabs 0 and 1 and skirmish tab 2. The record's category carries
    // the race.
    if (record == nullptr || !(record->GetValue(kValueRaceFlags) & kRaceHasCampaignSaves)) continue;
    if (!addTab(GetRaceDisplayName(race), race)) return 0;
  }
  // Category 0 stands for skirmish; Leave chooses the following screen by it.
  if (!addTab(Translate("translateLoadTabSkirmish"), 0)) return 0;
  tabs->SetCurSel(bestTab);
  return 1;
}

i32 Create(CSaveLoadDialog* dialog) {
  dialog->pages.clear();
  if (dialog->mode == kLoadTabsMode) {
    if (!BuildTabs(dialog)) return 0;
  } else {
    // A screen code carries the race in its second byte: 0x0212 gives category 2. In a game, with
    // -1, the running campaign's race is used.
    const i32 category = dialog->returnCode == -1 ? CampaignRace() : (dialog->returnCode >> 8) & 0xFF;
    FillPage(dialog, SaveList(dialog), category);
  }
  // Looked up after the tabs are built, so that it is the list of the tab now shown.
  CListBox* list = SaveList(dialog);
  if (dialog->mode == kSaveMode) {
    dialog->defaultDescription = frontEndGame->FormatPlayTimeTitle();
    if (CEdit* edit = DescriptionEdit(dialog)) {
      edit->SetText(dialog->defaultDescription);
      edit->SetMaxLength(kDescriptionLimit);
    }
  }
  if (list != nullptr) dialog->SetFocusedChild(list, 0);
  if (!sessionState->IsGamePaused()) {
    PauseGame(1);
    dialog->pausedByDialog = 1;
  }
  return 1;
}

void EndOwner(CSaveLoadDialog* dialog) {
  // The local reference keeps the owner alive while it ends, and the field is emptied first, so a
  // second call finds nothing to end.
  CRefPtr<CDialog> owner = dialog->owner;
  dialog->owner.Release();
  if (owner && owner->IsOpen()) owner->EndDialog(-1);
}

// The last step of the dialog: lifts its pause, then either loads the chosen save or opens the
// screen that follows. In save mode only the pause matters.
void Leave(CSaveLoadDialog* dialog, i32 endCode) {
  if (dialog->pausedByDialog && sessionState->IsGamePaused()) PauseGame(0);
  dialog->pausedByDialog = 0;
  if (dialog->mode == kSaveMode) return;
  if (!dialog->cancelled && !dialog->chosenFile.IsEmpty()) {
    // The screen after the loaded game follows from the code: the campaign screens of its race,
    // or the skirmish setup.
    if (dialog->mode == kLoadTabsMode) {
      const u32 code = dialog->chosenCategory != 0 ? (dialog->chosenCategory << 8) | kLoadedCampaignScreen
                                                   : kScreenSetupSkirmish;
      // Replaces the low 16 bits and keeps bits 16 to 23: with category 2, 0x050001 becomes
      // 0x050212. Category 0 gives 0x050003.
      frontEndState.store((frontEndState.load() & 0xFF0000u) | code);
    }
    if (frontEndGame->LoadSavedGame(dialog->chosenFile.Text())) {
      EndOwner(dialog);
      return;
    }
  }
  // Reached when nothing was chosen, the dialog was cancelled or the load failed; in a game
  // nothing more follows.
  EndOwner(dialog);
  if (sessionState->GameMode() != kGameModeFrontEnd) return;
  // Only the low byte tells the kind. An end code of -1 has 0xFF there and so goes on to the
  // screen below.
  if ((u32(endCode) & 0xFF) == kExitScreenKind) {
    ShowEndCredits(dialog, endCode, 0);
    return;
  }
  ShowFrontEndScreen(dialog->returnCode == -1 ? 1 : dialog->returnCode);
}

i32 KeyReleased(CSaveLoadDialog* dialog, u32 message, u32 wParam, u32 key) {
  CListBox* list = SaveList(dialog);
  // The list must have the focus, or a Backspace typed into the description would ask to delete
  // the selected save.
  if (key == kKeyBackspace && list != nullptr && dialog->GetFocusedChild(nullptr) == list && list->GetCurSel() >= 0) {
    AskDelete(dialog);
    return 1;
  }
  if (key == kKeyEscape) {
    // The first Escape in save mode only drops the selection, which turns the next Save from an
    // overwrite into a new file; with nothing selected Escape cancels the dialog.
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

CSaveLoadDialog* OpenSaveLoadDialog(u32 mode, i32 returnCode, CDialog* owner) {
  CRefPtr<CSaveLoadDialog> dialog;
  dialog.Attach(new CSaveLoadDialog);
  // The in-game code -1 has the low byte 0xFF, so a load during a game keeps its single list.
  if (mode == kLoadMode && (returnCode & 0xFF) == 1) mode = kLoadTabsMode;
  // Mode, return code and owner must be set before Run, because the procedure handed to it reads
  // them while the dialog is created and destroyed.
  dialog->mode = mode;
  dialog->returnCode = returnCode;
  dialog->owner.Reset(owner);
  const char* name = mode == kSaveMode                 ? kSaveTemplate
                     : mode == kLoadTabsMode           ? kLoadTabsTemplate
                     : InFrontEnd()                    ? kLoadScreenTemplate
                                                       : kLoadTemplate;
  if (dialog->LoadFromResource(name, nullptr) == 0) return nullptr;
  if (dialog->Run(&SaveLoadDialogProc, 0, 1, 0) != 1) return nullptr;
  // Only the in-game dialog is centred in the dialog area and shown here; a front-end screen skips
  // this.
  if (returnCode == -1) {
    UIRect area{};
    GetDialogArea(area);
    dialog->SetPosition(area.left + (area.Width() - dialog->rect.Width()) / 2,
                        area.top + (area.Height() - dialog->rect.Height()) / 2, -1);
    dialog->Show(5);
  }
  return dialog.Detach();
}

CSaveLoadDialog* OpenLoadScreen(i32 returnCode) {
  CRefPtr<CBackgroundScreen> background;
  background.Attach(new CBackgroundScreen);
  const UIRect rect{0, 0, GetDisplayModeWidth(), GetDisplayModeHeight()};
  background->Create(rect, i32(frontEndState.load() & 0xFFFFu), -1, 0);
  CSaveLoadDialog* dialog = OpenSaveLoadDialog(kLoadMode, returnCode, background.Get());
  // With a running dialog Leave ends the background through the owner reference; without one it
  // has to be ended here, unless it is already closed.
  if (dialog == nullptr && background->IsOpen()) background->EndDialog(-1);
  return dialog;
}

i32 SaveLoadDialogProc(CDialog* base, u32 message, u32 wParam, u32 lParam) {
  CSaveLoadDialog* dialog = static_cast<CSaveLoadDialog*>(base);
  switch (message) {
    case kDialogCreate:
      return Create(dialog);
    case kListMessageChosen:
      // Copying the chosen save's description into the edit field makes sense only when saving; in
      // the load modes the message goes to the default handling.
      if (wParam != u32(kSaveLoadList) || dialog->mode != kSaveMode) break;
      if (CEdit* edit = DescriptionEdit(dialog)) {
        const i32 row = SelectedRow(dialog);
        CSaveList* page = CurrentPage(dialog);
        if (row >= 0 && page != nullptr) edit->SetText(page->descriptions[row]);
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
          // Commands not listed here, the Exit button's among them, go to the main menu's
          // procedure.
          return MainMenuDialogProc(dialog, kDialogCommand, wParam, lParam);
      }
    case kDialogKeyUp:
      return KeyReleased(dialog, message, wParam, lParam);
    case kDialogTimer:
      // The timer serves two separate questions: the dialog's own takes precedence, and the exit
      // question is looked at only while none of those is pending.
      if (dialog->pendingQuestion == kNoSaveLoadQuestion) {
        // The exit button's question belongs to the shared procedure; its Yes ends the screen.
        if (!InFrontEnd() || ExitAnswer == -1) break;
        // While the answer stands the shared procedure ends the screen instead of asking again.
        if (ExitAnswer == kBoxYes) MainMenuDialogProc(dialog, kDialogCommand, (u32(CampaignRace()) << 8) + kExitScreenKind, 0);
        ExitAnswer = -1;
        return 1;
      }
      if (SaveLoadQuestionAnswer == -1) return 1;
      ActOnAnswer(dialog);
      SaveLoadQuestionAnswer = -1;
      return 1;
    case kDialogDestroy:
      CDialog::DefaultProc(dialog, message, wParam, lParam);
      // Runs after the default handling of the destroy message, with lParam as the end code that
      // may lead to the credits.
      Leave(dialog, i32(lParam));
      return 1;
    default:
      break;
  }
  return CDialog::DefaultProc(base, message, wParam, lParam);
}
