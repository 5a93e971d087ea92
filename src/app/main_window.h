// The main window: its creation, placement and procedure, the message pump, the mouse
// suppression of start-up and the quit request.
#pragma once

#include "platform/types.h"
#include "platform/window.h"

extern platform::WindowHandle mainWindow;
inline constexpr i32 kMainWindowX = 5;
inline constexpr i32 kMainWindowY = 5;
inline constexpr i32 kMainWindowWidth = 640;
inline constexpr i32 kMainWindowHeight = 480;

// Windows have no classes here: the procedure is named at creation. Always true.
bool RegisterMainWindowClass();
// At (5, 5) with the translated title; an existing main window is destroyed first. Also
// computes the parameter fingerprint.
platform::WindowHandle CreateMainWindow(i32 width, i32 height);
void ShowMainWindow(i32 showCommand);
i32 MakeMainWindowWindowed();
i32 RemoveMainWindowCaption();
i32 ResizeMainWindowClient(i32 width, i32 height);
void SetMainWindowPosition(i32 x, i32 y);
// Dispatches every pending message of the calling thread, without translation.
void PumpMessages();

// While suppressed, the window procedure swallows mouse messages.
void SuppressMouseInput();
void AllowMouseInput();

// The frame loop ends after the current frame.
void RequestQuit();

// Losing or regaining focus in modes 0 and 1 pauses or resumes the logic at once and leaves
// the sound pause to this, which the frame calls under the frame semaphore.
void ApplyFocusSoundPause();

platform::LResult MainWindowProc(platform::WindowHandle window, u32 message,
                                 platform::WParam wParam, platform::LParam lParam);
