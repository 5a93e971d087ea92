// The change-script dialog and its procedure.
#include "frontend_screens/change_script_dialog.h"

#include <vector>

#include "core/object_list.h"
#include "core/string_arrays.h"
#include "core/translation.h"
#include "gamedata/class_ids.h"
#include "hud/game_interface.h"
#include "hud/panel/dialog_area.h"
#include "objects/commandable_object.h"
#include "objects/generic.h"
#include "objects/unit_script_catalogue.h"
#include "players/player.h"
#include "ui/control.h"
#include "ui/list_box.h"

namespace {

// Lets the player choose a script for the selected objects. OpenChangeScriptDialog creates the
// dialog, Show loads, runs, centres and shows it, and the procedure answers the create message
// with Fill, which lists the scripts that suit the selection. scriptIds runs parallel to the rows
// of the list box, so OK can turn the chosen row into an id and issue it through the local
// interface. currentRow remembers the script the selection already has, so that choosing it again
// issues nothing.
constexpr const char* kChangeScriptTemplate = "#159";
constexpr i32 kChangeScriptOk = 1, kChangeScriptCancel = 2;
constexpr u32 kChangeScriptEscape = 0x1B;
constexpr i32 kChangeScriptOpening = 5;

// The catalogue of the unit script files, filled for one filling of the list.
struct CScriptCatalogue {
  CGuidArray ids;
  CWideStringArray names;
  CTypeCodeArray codes;
  std::vector<bool> listed;
};

// Both texts are translated at the first call and kept from then on.
const CWideString& TitleText(bool several) {
  static const CWideString single = Translate("translateChangeScriptSelectScriptSingle");
  static const CWideString multiple = Translate("translateChangeScriptSelectScriptMultiple");
  return several ? multiple : single;
}

CListBox* ScriptList(CDialog* dialog) { return dynamic_cast<CListBox*>(dialog->GetItem(kChangeScriptList)); }

}  // namespace

void CChangeScriptDialog::Fill() {
  CGameInterface* local = LocalInterface();
  CObjectRefArray* selection = local != nullptr ? local->GetCurrentSelection() : nullptr;
  i32 first = -1;
  const bool any = NextLive(selection, first) != 0;
  i32 second = first;
  const bool several = any && NextLive(selection, second) != 0;
  if (auto* title = dynamic_cast<CControl*>(GetItem(kChangeScriptTitle))) title->SetText(TitleText(several));
  if (!any) return;
  CGeneric* head = AsGeneric((*selection)[first].Get());
  // The first live object alone decides on ownership; if it is not the local player's, the list
  // stays empty.
  if (head == nullptr || head->GetPlayer() != static_cast<CObjectOwner*>(local->player)) return;
  CListBox* list = ScriptList(this);
  if (list == nullptr) return;
  CScriptCatalogue catalogue;
  ListUnitScripts(catalogue.ids, catalogue.names, catalogue.codes);
  catalogue.listed.assign(size_t(catalogue.ids.GetSize()), false);
  currentRow = kNoScriptRow;
  CInt4 currentId{};
  for (i32 i = -1; NextLive(selection, i);) {
    CGeneric* object = AsGeneric((*selection)[i].Get());
    if (object == nullptr || !IsOfClass(object->GetClassId(), kClassCommandableObject)) continue;
    const CInt4 id = static_cast<CCommandableObject*>(object)->GetScriptId();
    bool found = false;
    for (i32 j = 0; j < catalogue.ids.GetSize(); ++j) {
      const bool same = catalogue.ids[j] == id;
      found = found || same;
      if (!IsUnitScriptCodeForObject(object, catalogue.codes[j])) continue;
      // A script gets one row, at the first object it suits; the row and its id are added together
      // to keep the two lists in step.
      if (!catalogue.listed[size_t(j)]) {
        list->InsertItem(-1, catalogue.names[j], 0);
        scriptIds.Add(catalogue.ids[j]);
        catalogue.listed[size_t(j)] = true;
        // Take two objects with scripts A and B that both suit them. The first adds A as row 0 and
        // makes it current, then B as row 1; the second finds B already listed and different from
        // currentId, and the state turns to mixed. Once mixed, it stays so.
        if (currentRow != kMixedScriptsRow && same) {
          currentRow = currentRow >= 0 ? kMixedScriptsRow : scriptIds.GetSize() - 1;
          currentId = id;
        }
      } else if (currentRow >= 0 && same && !(id == currentId)) {
        currentRow = kMixedScriptsRow;
      }
    }
    // A script that the catalogue lacks has no row to select, so the selection counts as mixed.
    if (!found) currentRow = kMixedScriptsRow;
  }
  if (currentRow >= 0) {
    list->SetCurSel(currentRow);
    list->EnsureVisible(currentRow);
  }
}

i32 CChangeScriptDialog::Show() {
  if (LoadFromResource(kChangeScriptTemplate, nullptr) == 0) return 0;
  Run(&ChangeScriptDialogProc, 0, 1, 0);
  UIRect area{};
  GetDialogArea(area);
  // Centres the dialog: in an area 800 wide starting at 0, a dialog 300 wide gets its left edge at
  // 250.
  SetPosition(area.left + (area.Width() - rect.Width()) / 2, area.top + (area.Height() - rect.Height()) / 2, -1);
  CDialog::Show(kChangeScriptOpening);
  return 1;
}

CChangeScriptDialog* OpenChangeScriptDialog() {
  CRefPtr<CChangeScriptDialog> dialog;
  dialog.Attach(new CChangeScriptDialog);
  // On failure dialog releases its reference when it goes out of scope; Detach below hands that
  // reference to the caller instead.
  if (!dialog->Show()) return nullptr;
  return dialog.Detach();
}

i32 ChangeScriptDialogProc(CDialog* base, u32 message, u32 wParam, u32 lParam) {
  auto* dialog = static_cast<CChangeScriptDialog*>(base);
  if (message == kDialogCreate) {
    dialog->Fill();
  } else if (message == kDialogCommand && wParam == u32(kChangeScriptOk)) {
    CListBox* list = ScriptList(dialog);
    const i32 row = list != nullptr ? list->GetCurSel() : -1;
    CGameInterface* local = LocalInterface();
    if (row >= 0 && row != dialog->currentRow && row < dialog->scriptIds.GetSize() && local != nullptr) {
      u8 id[16];
      dialog->scriptIds[row].ToBytes(id);
      local->IssueChangeScript(id);
    }
    dialog->EndDialog(-1);
  } else if (message == kDialogCommand && wParam == u32(kChangeScriptCancel)) {
    dialog->EndDialog(-1);
  } else if (message == kDialogKeyUp && (lParam & 0xFF) == kChangeScriptEscape) {
    dialog->EndDialog(-1);
  } else {
    CDialog::DefaultProc(dialog, message, wParam, lParam);
  }
  // Also the answer for messages passed to the default handling, whose own result is dropped.
  return 1;
}
