// The message box: a dialog built in memory with a message and a row of standard buttons
// (OK, Cancel, Yes, No, Retry, Abort, Ignore as the language table labels them), sized to
// both, centred, run modal without blocking. The pressed button's id reaches the caller's
// result variable (-1 while the box is open) or its own procedure; a system-modal box pauses
// a single-player game until a button is pressed.
#pragma once

#include "core/strings.h"
#include "platform/types.h"
#include "ui/dialog.h"

class CSkin;

// Message-box flags (the Win32 values).
enum MessageBoxFlag : u32 {
  kBoxButtonSetMask = 0xF,  // 0 OK, 1 OK Cancel, 2 Abort Retry Ignore, 3 Yes No Cancel, 4 Yes No,
                            // 5 Retry Cancel, 6 none, 7 Cancel, 8-15 none
  kBoxDefaultButtonMask = 0x700,  // the default button's number from the left, << 8
  kBoxSystemModal = 0x1000,       // pauses the game while open
  kBoxTaskModal = 0x2000,         // message 1 gets user parameter 0 instead of 1
};
// What IsFromTemplate answers true for on a box: scripts address its buttons by this name.
inline constexpr char kMessageBoxName[] = "MessageBox";
// Button ids (IDOK ... IDNO).
enum : i32 { kBoxOk = 1, kBoxCancel = 2, kBoxAbort = 3, kBoxRetry = 4, kBoxIgnore = 5, kBoxYes = 6, kBoxNo = 7 };

// The running box (the window stack holds it), or null when it cannot be made (nothing shown,
// nothing paused, result untouched). Skins: the dialog's (null: skin 0) and the message's
// (null: skin 2); raise moves the box up by the height of its button row.
CDialog* ShowMessageBox(const CWideString& text, u32 flags, DialogProc procedure, i32* result, CSkin* dialogSkin,
                        CSkin* textSkin, i32 raise);
CDialog* ShowMessageBoxNarrow(const char* text, u32 flags, DialogProc procedure, i32* result, CSkin* dialogSkin,
                              CSkin* textSkin, i32 raise);
// The default procedure: a button resumes the game the box paused, stores its id and ends the
// box; the timer steps its slide.
i32 MessageBoxProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);
