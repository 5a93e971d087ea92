// The full-screen background dialogs of the front end and of the scenes between games, the
// fading slide screen, and the two references the shared front-end procedure consults: the
// background window of the current screen and the screen's own dialog. Main thread only.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"
#include "ui/dialog.h"

// The current full-screen background dialog; a new one replaces and ends the old.
extern CRefPtr<CDialog> BackgroundScreenWindow;
// The front-end screen dialog whose messages go to its screen's own procedure first.
extern CRefPtr<CDialog> CurrentScreenDialog;

void SetCurrentScreenDialog(CDialog* dialog);
// Ends and lets go both (the front end's windows close).
void CloseBackgroundScreens();
// Ends the screen dialog while it is still the current one, so that its own procedure hears its
// end and lets go of what it holds (a room its slots' controls and page, the lobby its window),
// as when the player leaves it; then lets it go. For the interface's shutdown, which a quit or
// a signal reaches from whatever screen stands.
void EndCurrentScreen();

// The style and the picture item every full-screen background uses.
inline constexpr u32 kBackgroundDialogStyle = 0x10400001;
inline constexpr u32 kBackgroundPictureStyle = 0x90010000;
inline constexpr i32 kBackgroundPictureId = 0xFFFF;
inline constexpr i32 kBackgroundSkin = 2;

// An empty full-screen dialog in skin 2, not run yet; null when it cannot be made.
CDialog* CreateFullScreenDialog(u32 style);
// A full-screen picture item of the file in the dialog; 0 when it could not be made.
i32 AddFullScreenPicture(CDialog* dialog, const CNarrowString& file);

// The picture of that file over the whole screen, run with the front end's procedure; null for
// a null name or a file the file system does not know.
CDialog* ShowPictureScreen(const char* fileName);
// The linked picture of the code (when it exists) under the code's own, its screen's or
// picture 0, run with the front end's procedure.
CDialog* ShowBackgroundScreen(u32 code);

// The fade of a slide elapsed milliseconds after it opened, from the last fade; ends reports
// that the slide is over (after 8000 ms).
float SlideFadeAt(u32 elapsed, float last, bool* ends);
// The fade the background drawing reads (0..1).
float GetSlideFade();
// The procedure of a fading slide: it fades in, holds, fades out and ends after 8 s or at a
// key; its end shows the next sub-page, or screen 0 after the last picture.
i32 SlideScreenProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);
