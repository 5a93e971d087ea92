// The language of the keyboard layout, as a Windows language id (low 16 bits of a layout
// handle), taken from the locale the program runs under.
#pragma once

#include "platform/types.h"

namespace platform {

inline constexpr u16 kLanguageEnglishUs = 0x0409;

// From LC_ALL, else LANG ("de_DE.UTF-8" gives 0x0407); 0x0409 for an unset, "C" or unknown
// locale.
u16 GetKeyboardLanguageId();

}  // namespace platform
