// The shared procedure of every front-end screen (the main menu's and the others'): a screen's
// own procedure first, the main menu's version line, the locks, the exit question, and the
// switch to the screen an ended screen names (or the quit, a campaign's start, the editor).
// While the editor runs, its End command passes the editor's own question on unsaved changes
// before the menu asks whether to end; the other in-game messages get the default handling.
#pragma once

#include "frontend_screens/in_game_menu.h"
#include "platform/types.h"

class CDialog;

// The answer to the exit question: -1 while none is stored.
extern i32 ExitAnswer;
// The editor's end question stores its answer in EndGameAnswer too (in_game_menu.h).

inline constexpr i32 kVersionLineId = 0xFF;

i32 MainMenuDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);
// True when the button id names a target that is locked for this installation and profile.
bool IsFrontEndTargetLocked(u32 id);
