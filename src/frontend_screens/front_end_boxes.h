// The front end's questions and notices: a message box in the front end's own box skin.
#pragma once

#include "platform/types.h"

inline constexpr i32 kFrontEndMessageBoxSkin = 58;
// Button sets of the boxes the screens open.
inline constexpr u32 kOkButtonSet = 0;
inline constexpr u32 kYesNoButtonSet = 4;

// The translation of key in a non-blocking box; the pressed button reaches result (may be null).
void ShowFrontEndBox(const char* key, u32 buttons, i32* result);
