// The online lobby's server selection screen (kind 14) and connecting screen (kind 10): the
// servers of the user's settings with the fastest-server row first, adding and deleting
// servers, connecting to one or racing all, and waiting for the first login answer. Both run
// as front-end screens on the main thread; the lobby window's events lead on from there.
#pragma once

#include "platform/types.h"

class CDialog;
class CListBox;
class CLobbyWindow;

inline constexpr i32 kServerList = 1051;
inline constexpr i32 kServerConnect = 1429;
inline constexpr i32 kServerName = 1156;
inline constexpr i32 kServerAddress = 1157;
inline constexpr i32 kServerAdd = 1018;
inline constexpr i32 kServerDelete = 133;
inline constexpr i32 kConnectingText = 1387;
inline constexpr i32 kLobbyScreenBack = 0xFF04;

// Empties the window's server list and reads the settings into it and the list box (the
// fastest-server row first); 1 when a list was read, else 0 with the list box as it was.
i32 LoadServerList(CLobbyWindow& window, CListBox* list);
i32 SaveServerList(CLobbyWindow& window);

// Both answer 0 for a message they handled in full; for the others 1, and the front end's
// shared procedure goes on with them.
i32 ServerSelectDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);

namespace lobby_screens {
i32 ConnectingDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);
}  // namespace lobby_screens

// The port connections go to; tests point it at their own server.
extern u16 lobbyServerPort;
