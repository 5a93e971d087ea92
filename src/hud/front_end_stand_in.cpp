// The stand-in front-end dialog and its procedure.
#include "hud/front_end_stand_in.h"

#include "core/base_objects.h"
#include "core/trace_log.h"
#include "ui/dialog.h"
#include "ui/skin_set.h"

namespace {

// The program's first template (resources/dialogs.rc): a text with OK and Cancel.
constexpr const char* kStandInTemplate = "#256";

CRefPtr<CDialog>& StandIn() {
  static CRefPtr<CDialog> dialog;
  return dialog;
}

i32 StandInProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  if (message == kDialogCommand) {
    WriteTraceLog("Front-end dialog: button %u\n", wParam);
    dialog->EndDialog(i32(wParam));
    return 1;
  }
  // Ended (by a button or the interface): nothing keeps it beyond the window stack's release.
  if (message == kDialogDestroy && StandIn().Get() == dialog) StandIn().Release();
  return CDialog::DefaultProc(dialog, message, wParam, lParam);
}

}  // namespace

i32 ShowFrontEndStandIn() {
  if (IsFrontEndStandInOpen()) return 1;
  StandIn().Release();
  if (GetSkin(0) == nullptr) return 0;
  CRefPtr<CDialog> dialog;
  dialog.Attach(new CDialog);
  // Modal: it has the keyboard, so Enter presses its default button.
  if (dialog->LoadFromResource(kStandInTemplate, nullptr) == 0 || dialog->Run(&StandInProc, 0, 1, 0) != 1) return 0;
  StandIn() = dialog;
  return 1;
}

void CloseFrontEndStandIn() {
  CRefPtr<CDialog> dialog = StandIn();
  StandIn().Release();
  if (dialog) dialog->EndDialog(-1);
}

bool IsFrontEndStandInOpen() { return StandIn().Get() != nullptr && StandIn()->IsOpen(); }
