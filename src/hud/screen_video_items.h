// The interface layout's video items on front-end screens: looping videos over a screen's
// background, where "MainMenuDef.dat" puts them for that screen's code.
#pragma once

#include "platform/types.h"

class CDialog;

// True when "Video\NAME.kvq" is in the file system.
bool ScreenVideoExists(const char* name);

// A looping video control, which leaves the music alone, for each of the layout's items of the
// screen code whose video exists, made on window with id 0x12B56A13 + the item's index; with
// addToWindow it goes in front of the window's other children (drawn beneath them). 1 when any
// was made.
i32 CreateVideoItems(CDialog* window, u32 code, i32 addToWindow);
