// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a frame of the loop is drawn. Where the device's back buffer reaches a screen every
// frame is. Where it never does (the null device), a frame is drawn only while something reads
// what drawing leaves: a capture or a screenshot, the start-up's first scene (it leaves
// start-up), a video whose end is awaited (a loop nobody sees need not go on), or a person or
// a script playing one at the window, whose pointer finds objects and cells through the drawn
// picture. A frame nobody reads keeps the rest of its body.
#pragma once

#include "platform/types.h"

struct CFrameReaders {
  bool deviceShows = true;    // the back buffer reaches a screen
  bool captured = false;      // a capture runs or a screenshot asked for its frame
  bool videoPlaying = false;  // a video control that ends plays: its pictures advance as it is drawn
  bool startingUp = false;    // the game is still in start-up mode
  bool inputWaiting = false;  // scripted input or frame-timed lines wait to be played
  bool inputRecent = false;   // a key or mouse message within the last second of interface time
};

bool IsFrameRead(const CFrameReaders& readers);
// The readers of the frame about to be drawn.
CFrameReaders CurrentFrameReaders();
// Every message the loop takes: key, character and mouse messages are a person's input.
void NoteLoopMessage(u32 message);
// A new run of the loop: no input seen yet.
void ForgetLoopInput();
