// The campaign selection dialog and its procedure.
#include "frontend_screens/select_campaign_dialog.h"

#include <vector>

#include "core/trace_log.h"
#include "core/translation.h"
#include "frontend/front_end_state.h"
#include "frontend_screens/front_end_game.h"
#include "frontend_screens/main_menu.h"
#include "hud/screen_switcher.h"
#include "ui/combo_box.h"
#include "ui/control.h"
#include "ui/list_box.h"
#include "ui/message_box.h"

namespace {

// Lets the player pick a campaign and its difficulty, then starts it or returns to another
// front-end screen. The dialog keeps its own campaign lists, and a row in the list box is also the
// index into them. Selecting a row refreshes the description and the difficulties; choosing one
// stores its name and difficulty and ends the dialog. The destroy message then acts on the stored
// name, an empty one meaning that nothing was chosen. A timer message keeps the difficulty box in
// the right layer and polls the exit question's answer.
constexpr const char* kPlainTemplate = "#165";
constexpr const char* kDescribedTemplate = "#15534";

CListBox* CampaignList(CDialog* dialog) { return dynamic_cast<CListBox*>(dialog->GetItem(kSelectCampaignList)); }
CComboBox* DifficultyBox(CDialog* dialog) {
  return dynamic_cast<CComboBox*>(dialog->GetItem(kSelectCampaignDifficulty));
}
CControl* DescriptionBox(CDialog* dialog) {
  return dynamic_cast<CControl*>(dialog->GetItem(kSelectCampaignDescription));
}

void ShowSelection(CSelectCampaignDialog* dialog) {
  CListBox* list = CampaignList(dialog);
  const i32 sel = list != nullptr ? list->GetCurSel() : -1;
  CControl* description = DescriptionBox(dialog);
  // Without a selection the description is cleared, while the difficulty box is left as it was.
  if (description != nullptr) description->SetText(sel >= 0 ? dialog->DescriptionOf(sel) : CWideString());
  CComboBox* box = DifficultyBox(dialog);
  if (box == nullptr || sel < 0) return;
  CWideStringArray names;
  i32 defaultIndex = 0;
  frontEndGame->ListCampaignMissions(dialog->lists.names[sel].Text(), names, &defaultIndex);
  // There must be a real choice and an enabled campaign: a single difficulty is shown but cannot
  // be changed, and three difficulties of a disabled campaign are shown greyed as well.
  box->Enable(names.GetSize() >= 2 && dialog->lists.disabled[sel] == 0 ? 1 : 0);
  CComboListBox* rows = box->GetList();
  if (rows == nullptr) return;
  rows->ResetContent();
  box->SetText(CWideString());
  if (names.GetSize() == 0) {
    rows->AddString(Translate("translateSelectCampaignDifficultyNone"), 0);
    box->SetCurSel(0);
  } else {
    for (const CWideString& name : names) rows->AddString(name, 0);
    // The suggested default counts only if it is a valid row: of three names, default 2 selects
    // row 2, while default 3 falls back to row 0.
    box->SetCurSel(names.GetSize() >= 2 && defaultIndex >= 0 && defaultIndex < names.GetSize() ? defaultIndex : 0);
  }
}

// The difficulty box's rectangle holds its drop-down list, which reaches over the Start button
// below it: closed, the box lies beneath the other items, so that it hides none of them; open,
// above them all.
void LayerDifficultyBox(CDialog* dialog) {
  // Called on creation and on every timer message, so it moves something only when the order is
  // wrong. Index 0 is the front of the child list and is drawn lowest; the last child lies on top.
  CComboBox* box = DifficultyBox(dialog);
  const i32 count = dialog->GetChildCount();
  if (box == nullptr || count == 0) return;
  const bool onTop = dialog->GetChild(count - 1) == box;
  if (box->IsListOpen() && !onTop) {
    // Every other item to the front, the last first, leaves the box at the end; taken out and
    // added again it would lose the focus that holds its list open.
    std::vector<CUIElement*> others;
    // Collected first, because each move changes the indexes. From A, box, B, C the moves of C, B
    // and A give A, B, C, box, so the others keep their order.
    for (i32 i = 0; i < count; ++i)
      if (dialog->GetChild(i) != box) others.push_back(dialog->GetChild(i));
    for (auto other = others.rbegin(); other != others.rend(); ++other) dialog->MoveChildToFront(*other);
  } else if (!box->IsListOpen() && dialog->GetChild(0) != box) {
    dialog->MoveChildToFront(box);
  }
}

void Choose(CSelectCampaignDialog* dialog) {
  CListBox* list = CampaignList(dialog);
  const i32 sel = list != nullptr ? list->GetCurSel() : -1;
  // A double click reaches this too, so disabled campaigns are refused here and not only by the
  // look of their row.
  if (sel < 0 || dialog->lists.disabled[sel] != 0) return;
  dialog->chosenName = dialog->lists.names[sel];
  CComboBox* box = DifficultyBox(dialog);
  // The difficulty is the row in the drop-down list, or -1 when the template has no such box or
  // list.
  dialog->chosenDifficulty = box != nullptr && box->GetList() != nullptr ? box->GetList()->GetCurSel() : -1;
  dialog->EndDialog(-1);
}

i32 Ended(CSelectCampaignDialog* dialog, u32 wParam, u32 lParam) {
  // Held locally while the field is emptied, so the background lives until its EndDialog has
  // returned.
  CRefPtr<CDialog> owner = dialog->owner;
  dialog->owner.Release();
  if (owner && owner->IsOpen()) owner->EndDialog(-1);
  // A campaign that fails to start is treated like no choice at all: the code goes on to the main
  // menu or the credits.
  if (!dialog->chosenName.IsEmpty() && frontEndGame->StartCampaign(dialog->chosenName.Text(), dialog->chosenDifficulty))
    return 1;
  if ((lParam & 0xFF) != 21) {
    ShowFrontEndScreen(1);
    return 1;
  }
  return ShowEndCredits(dialog, i32(wParam), 0);
}

}  // namespace

// The index is not checked, so it must be a valid row; the text arrays run parallel to the names.
const CWideString& CSelectCampaignDialog::DescriptionOf(i32 i) const {
  return lists.disabled[i] != 0 ? lists.disabledTexts[i] : lists.enabledTexts[i];
}

void CSelectCampaignDialog::Fill() {
  if (CControl* description = DescriptionBox(this)) description->SetStateBits(kControlMarkup, 1);
  if (CControl* title = dynamic_cast<CControl*>(GetItem(kSelectCampaignTitle)))
    title->SetText(Translate(kind != 0 ? "translateSelectCampaignTitleCampaign" : "translateSelectCampaignTitleTutorial"));
  // Nothing is selected yet, so there are no difficulties to offer until ShowSelection fills the
  // box.
  if (CComboBox* box = DifficultyBox(this)) box->Enable(0);
  CListBox* list = CampaignList(this);
  if (list == nullptr) return;
  const CWideString enabledPrefix = Translate("translateSelectCampaignEnabledNamePrefix");
  const CWideString disabledPrefix = Translate("translateSelectCampaignDisabledNamePrefix");
  // Rows are added in the order of the lists, because the selected row is later used directly as
  // the index into names, states and texts.
  for (i32 i = 0; i < lists.names.GetSize(); ++i) {
    CWideString row = lists.disabled[i] != 0 ? disabledPrefix : enabledPrefix;
    row += lists.titles[i];
    list->AddString(row, 0);
  }
}

CDialog* ShowSelectCampaignDialog(const CCampaignLists& lists, i32 kind, CDialog* owner) {
  CRefPtr<CSelectCampaignDialog> dialog;
  dialog.Attach(new CSelectCampaignDialog);
  dialog->lists.Append(lists);
  dialog->kind = kind;
  dialog->owner.Reset(owner);
  bool described = false;
  // Needs the lists already copied into the dialog. One description that fits its campaign's state
  // is enough for the larger template, so the search stops there.
  for (i32 i = 0; i < lists.names.GetSize() && !described; ++i) described = !dialog->DescriptionOf(i).IsEmpty();
  if (dialog->LoadFromResource(described ? kDescribedTemplate : kPlainTemplate, nullptr) == 0) return nullptr;
  dialog->Run(&SelectCampaignDialogProc, 0, 1, 0);
  WriteTraceLog("Campaign selection shown, campaigns: %d\n", lists.names.GetSize());
  return dialog.Detach();
}

i32 SelectCampaignDialogProc(CDialog* base, u32 message, u32 wParam, u32 lParam) {
  CSelectCampaignDialog* dialog = static_cast<CSelectCampaignDialog*>(base);
  switch (message) {
    case kDialogCreate:
      dialog->Fill();
      LayerDifficultyBox(dialog);
      return 1;
    case kListMessageChosen:
      if (wParam != u32(kSelectCampaignList)) break;
      ShowSelection(dialog);
      return 1;
    case kListMessageActivated:
      if (wParam != u32(kSelectCampaignList)) break;
      Choose(dialog);
      return 1;
    case kDialogCommand:
      if (wParam == u32(kSelectCampaignOk)) {
        Choose(dialog);
        return 1;
      }
      if (wParam == u32(kSelectCampaignBack)) {
        // No name has been stored, so Ended starts nothing and goes on to another screen.
        dialog->EndDialog(-1);
        return 1;
      }
      return MainMenuDialogProc(dialog, kDialogCommand, wParam, lParam);
    case kDialogTimer:
      LayerDifficultyBox(dialog);
      if (ExitAnswer == -1) break;
      // Keeps the second byte of the screen state and sets the low byte to 21, the exit command:
      // state 0x0203 gives 0x0215.
      if (ExitAnswer == kBoxYes)
        MainMenuDialogProc(dialog, kDialogCommand, (((frontEndState.load() >> 8) & 0xFF) << 8) | 21, 0);
      // Reset after either answer, or the next timer message would handle the same one again.
      ExitAnswer = -1;
      return 1;
    case kDialogDestroy: {
      CDialog::DefaultProc(dialog, message, wParam, lParam);
      return Ended(dialog, wParam, lParam);
    }
    default:
      break;
  }
  return CDialog::DefaultProc(base, message, wParam, lParam);
}
