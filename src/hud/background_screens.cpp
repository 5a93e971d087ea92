// Full-screen background dialogs, the front end's two window references and the fading slide.
#include "hud/background_screens.h"

#include "core/file_system.h"
#include "frontend/front_end_state.h"
#include "hud/background_files.h"
#include "hud/interface_manager.h"
#include "hud/interface_scheme.h"
#include "hud/interface_windows.h"
#include "hud/screen_switcher.h"
#include "platform/clock.h"
#include "render_world/light_sets.h"
#include "ui/skin_set.h"
#include "ui/tex_image.h"

// Builds full-screen dialogs with pictures in them, keeps the front end's two dialog references
// and runs the timed slide. The two show functions close the front-end windows first, then hand
// the new dialog's reference to BackgroundScreenWindow, add the pictures and run it.
// SlideScreenProc records the start time at creation and refreshes slideFade on later messages;
// GetSlideFade hands that value out.
CRefPtr<CDialog> BackgroundScreenWindow;
CRefPtr<CDialog> CurrentScreenDialog;

namespace {

u32 slideStart = 0;
float slideFade = 0.0f;

i32 RunWithFrontEndProc(CDialog* dialog, u32 parameter) {
  return dialog->Run(&FrontEndScreenProc, parameter, 1, 0);
}

}  // namespace

void SetCurrentScreenDialog(CDialog* dialog) { CurrentScreenDialog.Reset(dialog); }

void EndCurrentScreen() {
  // This second reference keeps the dialog alive through EndDialog, during which its procedure may
  // replace or release CurrentScreenDialog; line by line, only the local one is sure to remain.
  const CRefPtr<CDialog> screen = CurrentScreenDialog;
  if (!screen) return;
  screen->EndDialog(-1);
  if (CurrentScreenDialog.Get() == screen.Get()) CurrentScreenDialog.Release();
}

void CloseBackgroundScreens() {
  EndAndRelease(CurrentScreenDialog);
  EndAndRelease(BackgroundScreenWindow);
}

CDialog* CreateFullScreenDialog(u32 style) {
  CRefPtr<CDialog> dialog;
  // The pointer takes the creation reference, so a failed Create releases the dialog on return,
  // while Detach passes that reference to the caller.
  dialog.Attach(new CDialog);
  const UIRect rect{0, 0, GetDisplayModeWidth(), GetDisplayModeHeight()};
  if (dialog->Create(style, rect, GetSkin(kBackgroundSkin)) == 0) return nullptr;
  return dialog.Detach();
}

i32 AddFullScreenPicture(CDialog* dialog, const CNarrowString& file) {
  // The dialog holds the creation reference.
  CTexImage* picture = new CTexImage;
  const UIRect rect{0, 0, GetDisplayModeWidth(), GetDisplayModeHeight()};
  if (picture->CreateFromFile(file, kBackgroundPictureStyle, 0, rect, dialog, kBackgroundPictureId)) return 1;
  picture->Release();
  return 0;
}

CDialog* ShowPictureScreen(const char* fileName) {
  if (fileName == nullptr || FileSystem().GetFileStamp(fileName) == 0) return nullptr;
  CloseFrontEndWindows();
  BackgroundScreenWindow.Attach(CreateFullScreenDialog(kBackgroundDialogStyle));
  if (!BackgroundScreenWindow) return nullptr;
  AddFullScreenPicture(BackgroundScreenWindow.Get(), CNarrowString(fileName));
  RunWithFrontEndProc(BackgroundScreenWindow.Get(), 0);
  return BackgroundScreenWindow.Get();
}

CDialog* ShowBackgroundScreen(u32 code) {
  CloseFrontEndWindows();
  BackgroundScreenWindow.Attach(CreateFullScreenDialog(kBackgroundDialogStyle));
  if (!BackgroundScreenWindow) return nullptr;
  CDialog* dialog = BackgroundScreenWindow.Get();
  CNarrowString linked;
  if (LoadBackgroundByNumber(code, linked) && FileSystem().GetFileStamp(linked.Text()) != 0)
    AddFullScreenPicture(dialog, linked);
  // For code 0x0312 the choice is 0x0312, then 0x0300, then 0.
  const u32 own = BackgroundExists(code) ? code : BackgroundExists(code & 0xFF00u) ? (code & 0xFF00u) : 0u;
  AddFullScreenPicture(dialog, BackgroundPath(own));
  RunWithFrontEndProc(dialog, 0);
  return dialog;
}

float SlideFadeAt(u32 elapsed, float last, bool* ends) {
  *ends = false;
  // Rises over two seconds and falls from 4000 to 6000 ms: 1000 gives 0.5, 5000 gives 0.5 again.
  // At exactly 2000 or 4000, and from 6000 to 8000, the last fade stands.
  if (elapsed < 2000) return float(elapsed) * 0.0005f;
  if (elapsed > 2000 && elapsed < 4000) return 1.0f;
  if (elapsed > 4000 && elapsed < 6000) return 1.0f - float(elapsed - 4000) * 0.0005f;
  if (elapsed <= 8000) return last;
  *ends = true;
  return 0.0f;
}

float GetSlideFade() { return slideFade; }

i32 SlideScreenProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  if (message == kDialogDestroy) {
    const u32 remembered = frontEndState.load();
    // The low byte keeps the screen and the second byte counts up, wrapping within itself: 0x0105
    // becomes 0x0205, 0xFF05 becomes 0x0005.
    u32 next = (remembered & 0xFFu) | (((((remembered >> 8) & 0xFFu) + 1u) & 0xFFu) << 8);
    if (!BackgroundExists(next)) {
      InterfaceState &= ~u32(kStateSlideShowing);
      LoadEnvironmentLights(CurrentInterfaceScheme().lights.Text());
      next = 0;
    }
    ShowFrontEndScreen(i32(next));
    return 1;
  }
  if (message == kDialogCreate) {
    slideStart = platform::GetTickCountMs();
    InterfaceState |= kStateSlideShowing;
  }
  if (message == kDialogKeyDown) dialog->EndDialog(-1);
  bool ends = false;
  slideFade = SlideFadeAt(platform::GetTickCountMs() - slideStart, slideFade, &ends);
  // A key may have ended the dialog just above, hence the IsOpen test.
  if (ends && dialog->IsOpen()) dialog->EndDialog(-1);
  return CDialog::DefaultProc(dialog, message, wParam, lParam);
}
