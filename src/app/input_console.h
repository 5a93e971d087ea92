// Console entries that play a person at the main window, for console scripts that drive the
// game by its interface: a key pressed and released or held, text typed, a mouse click at a
// screen point, the pointer moved there, a frame dragged with a button held, the wheel turned, a
// wait of some frames, a console line run in its turn after the actions before it. A script runs before the window takes input, so the actions are queued and
// the frame loop plays them, one a frame, once the keyboard is acquired; they then go through
// the window's simulated user and reach the game as a keyboard and a mouse would.
#pragma once

#include "platform/types.h"

// At the start of each frame: the next queued action, when it is due.
void PlayScriptedInput();
// True while queued actions wait to be played.
bool ScriptedInputWaiting();
// The count registered.
i32 RegisterInputConsoleEntries();
