// The lobby screen's three small dialogs: create a game, join a listed game (both of template
// 15537) and create a channel (15535). Each stands in the top-right corner of the screen,
// takes names of at most 20 characters and sends its one line through the active lobby
// window; what the server answers arrives as the window's events. Main thread only.
#pragma once

#include "platform/types.h"

class CDialog;

inline constexpr i32 kLobbyDialogName = 1156;
inline constexpr i32 kLobbyDialogPassword = 1205;
inline constexpr i32 kLobbyDialogMaxText = 20;

// Run modally over the open screen, without pausing; false when the dialog cannot be made.
// The join dialog names the window's game to join.
bool OpenCreateGameDialog();
bool OpenJoinGameDialog();
bool OpenCreateChannelDialog();

i32 CreateGameDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);
i32 JoinGameDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);
i32 CreateChannelDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);
