// The settings command: one console line sets one option by name ("SetOption GeneralVolume
// 100"). Names ignore letter case; the table holds the 65 options in their matching order.
#pragma once

#include "platform/types.h"

// Words longer than this make the line answer 0.
inline constexpr i32 kSettingsWordLength = 259;
inline constexpr i32 kSettingsOptionCount = 65;

// text is what follows the command word: the option's name and its values. 1 when the option
// was recognised and applied; 0 for too few words, an unknown name, too few values of a
// multi-value option, a key binding out of range or an overlong word (nothing is changed).
i32 SettingsCommand(const char* text);
// The option names in table order (kSettingsOptionCount of them).
const char* SettingsOptionName(i32 index);
// "SetOption"; the count registered.
i32 RegisterSettingsCommand();
