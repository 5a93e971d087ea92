// The player menu's procedure: choosing, creating and deleting profiles.
#include "frontend_screens/player_menu.h"

#include "core/translation.h"
#include "frontend/player_profiles.h"
#include "frontend_screens/front_end_boxes.h"
#include "frontend_screens/player_profile_store.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/list_box.h"
#include "ui/message_box.h"
#include "ui/skin_set.h"

namespace {

// The deletion answer and the profile it was asked for: the selection may move before the
// timer acts on the answer, and the profile asked about is the one the answer is for.
struct CDeletion {
  // The question box gets this field's address, and the timer looks here for kBoxYes; -1 means
  // there is no answer to act on.
  i32 answer = -1;
  CWideString name;
};

// One static object serves the menu each time it opens. It outlives the dialog, so the address
// handed to the question box stays valid.
CDeletion& Deletion() {
  static CDeletion deletion;
  return deletion;
}

// Null when the item is missing or is not a list box; callers check for it.
CListBox* ProfileList(CDialog* dialog) { return dynamic_cast<CListBox*>(dialog->GetItem(kPlayerMenuList)); }

bool SelectedRowText(CDialog* dialog, CWideString& text) {
  CListBox* list = ProfileList(dialog);
  if (list == nullptr || list->GetCurSel() < 0) return false;
  return list->GetText(list->GetCurSel(), &text) >= 0;
}

// Packs the race above the low byte: race 2 sends 512 + kPlayerMenuEnter. The receiver masks with
// 0xFF, so the command id must fit in one byte. The source travels as lParam and tells Enter which
// control to use.
void SendEnter(CDialog* dialog, u32 source) {
  dialog->SendMessage(kDialogCommand, u32(CampaignRace()) * 256u + kPlayerMenuEnter, source);
}

// Source 0 accepts either control, and a typed name wins over the selected row. With the edit as
// source, an empty text returns 0 without looking at the list.
i32 Enter(CDialog* dialog, u32 source) {
  CUIElement* item = dialog->GetItem(kPlayerMenuEdit);
  CControl* edit = dynamic_cast<CControl*>(item);
  const CWideString typed = edit != nullptr ? edit->GetTextChars() : CWideString();
  if ((source == 0 || source == kPlayerMenuEdit) && typed.Length() > 0) {
    if (IsRefusedProfileName(typed)) {
      ShowFrontEndBox("translateInvalidCharactersInName", kOkButtonSet, nullptr);
      return 0;
    }
    // An unknown name is created and a known one selected; a failure at either step returns 0.
    const bool ready = FindPlayerProfile(typed).IsEmpty() ? playerProfiles->CreatePlayerProfile(typed)
                                                           : playerProfiles->SelectPlayerProfile(typed);
    return ready && playerProfiles->SelectPlayerProfile(typed) ? 1 : 0;
  }
  CWideString row;
  if ((source == 0 || source == kPlayerMenuList) && SelectedRowText(dialog, row))
    return playerProfiles->SelectPlayerProfile(row) ? 1 : 0;
  return 0;
}

// Runs on each timer message but deletes only after a yes. The row is found by the remembered
// name, not by the selection.
void CarryOutDeletion(CDialog* dialog) {
  CDeletion& deletion = Deletion();
  if (deletion.answer == kBoxYes) {
    if (CListBox* list = ProfileList(dialog)) {
      for (i32 i = 0; i < list->GetCount(); ++i) {
        CWideString text;
        if (list->GetText(i, &text) >= 0 && text == deletion.name) {
          list->DeleteItem(i);
          break;
        }
      }
    }
    // The path is looked up anew, so a profile that vanished since the question is simply passed
    // over.
    const CNarrowString path = FindPlayerProfile(deletion.name);
    if (!path.IsEmpty()) DeletePlayerProfile(path.Text());
  }
  // Without this reset the next timer message would carry out the same answer again.
  deletion.answer = -1;
}

}  // namespace

i32 PlayerMenuDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  CDeletion& deletion = Deletion();
  switch (message) {
    case kDialogCreate:
      // The static record survives an earlier menu, so a leftover answer is dropped before the
      // timer can act on it.
      deletion.answer = -1;
      deletion.name = CWideString();
      if (CListBox* list = ProfileList(dialog)) ListPlayerProfiles(*list);
      return 1;
    case kDialogShown:
      // Over the settled screen: a profile the list found unreadable was set aside.
      if (TakeSetAsideProfileCount() > 0) ShowFrontEndBox("translatePlayerProfileSetAside", kOkButtonSet, nullptr);
      return 1;
    case kDialogCommand:
      if (wParam == u32(kPlayerMenuDelete)) {
        CWideString name;
        if (SelectedRowText(dialog, name) && !FindPlayerProfile(name).IsEmpty()) {
          // The name is stored before the box opens, so that a yes finds it in place.
          deletion.name = name;
          ShowFrontEndBox("translatePlayerDeletionQuestion", kYesNoButtonSet, &deletion.answer);
        }
        return 0;
      }
      if ((wParam & 0xFF) == u32(kPlayerMenuEnter)) return Enter(dialog, lParam);
      return 1;
    case kDialogTimer:
      CarryOutDeletion(dialog);
      return 1;
    case kListMessageActivated: {
      if (wParam != u32(kPlayerMenuList)) return 1;
      CWideString row;
      // The enter command is sent only once the row's profile could be selected.
      if (SelectedRowText(dialog, row) && playerProfiles->SelectPlayerProfile(row)) SendEnter(dialog, kPlayerMenuList);
      return 0;
    }
    case 0x501:
      if (wParam == u32(kPlayerMenuEdit) && lParam == 1) {
        // Naming the edit as source keeps an empty text from entering the profile selected in the
        // list.
        SendEnter(dialog, kPlayerMenuEdit);
        return 0;
      }
      return 1;
    default:
      return 1;
  }
}
