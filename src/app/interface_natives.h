// The natives campaign and mission scripts stage their scenes with: the view cameras placed,
// flown, stored and restored, the player's input and keys locked, the interface bar's mode and
// tab, a message box and the end of the game. None prints a line; arguments out of range do
// nothing.
#pragma once

#include <span>

#include "core/strings.h"
#include "script/native_slots.h"

// The loose picture the last EndGame named, shown when the game ends; never saved.
extern CNarrowString EndPictureName;

// At the game's end: the statistics screen it opens shows the script's end picture, when one
// was set, in place of the result's own, alone for 100 ticks before the figures.
void HandEndPictureToStatistics();

std::span<const CNamedNative> InterfaceNatives();
bool InstallInterfaceNatives();
void UninstallInterfaceNatives();
