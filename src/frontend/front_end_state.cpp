// The front end's state word and the slot of its screens.
#include "frontend/front_end_state.h"

#include "ui/dialog.h"

std::atomic<u32> frontEndState{0};

CServiceSlot<IFrontEndScreens> frontEndScreens("front-end screens");

i32 IFrontEndScreens::MainMenuDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  return CDialog::DefaultProc(dialog, message, wParam, lParam);
}
