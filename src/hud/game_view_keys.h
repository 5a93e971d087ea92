// The keys of the game view: a key going down or up over the game view becomes a bound command,
// and the held keys of the camera commands and of the edge grid are read each frame.
#pragma once

#include "objects/command_ids.h"
#include "platform/types.h"

inline constexpr u32 kKeyEscape = 0x01;
inline constexpr u32 kKeyEnter = 0x1C;
inline constexpr u32 kKeyPrintScreen = 0xB7;


// 1 while the command's bound key is held; 0 while a text field has the focus, outside a game
// or for a command without a key.
i32 IsCommandKeyDown(i32 command);
// 1 while the edge grid's key is held with its modifier (or with none when it has none).
i32 IsEdgeGridKeyHeld();

// A key binding row that the key (a key code) starts on this edge: its key, available in this
// kind of game, its modifier held (or none held when it has none, unless any will do).
bool ShortcutRowMatchesKey(i32 row, u32 key, bool down);

// 1 when the game view used the key. A repeated key down (bit 7 of the state) is not used.
i32 OnGameViewKeyDown(u32 keyCode, u32 keyState);
i32 OnGameViewKeyUp(u32 keyCode, u32 keyState);
