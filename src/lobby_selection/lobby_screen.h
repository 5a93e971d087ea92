// The online lobby's main screen (kind 12), built in code on the front end's empty full-screen
// dialog: left the list of users, channels or games with its three-row selector, right the
// default banner, the server and channel header, the counters, the chat with its input line
// and the column of buttons, along the bottom up to two banners the server sent. The lists
// live in the active lobby window, so they outlive the screen. Main thread only.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

class CDialog;
class CTexture;

inline constexpr i32 kLobbyDefaultBanner = 1382;
inline constexpr i32 kLobbyFirstBanner = 1430;
inline constexpr i32 kLobbySecondBanner = 1431;
inline constexpr i32 kLobbySelector = 1392;
inline constexpr i32 kLobbyList = 1395;
inline constexpr i32 kLobbyHeader = 1391;
inline constexpr i32 kLobbyCounters = 1393;
inline constexpr i32 kLobbyNewChannel = 1384;
inline constexpr i32 kLobbyNewGame = 1233;
inline constexpr i32 kLobbyLadder = 1024;
inline constexpr i32 kLobbyMonthLadder = 1026;
inline constexpr i32 kLobbyWeekLadder = 1025;
inline constexpr i32 kLobbyBack = 2;

// The controls of the screen on dialog, in their order; either banner may be null.
void BuildLobbyScreen(CDialog* dialog, CTexture* firstBanner, CTexture* secondBanner);
// Refills list 1395 from the window's current list; 0 without a window, a current list or an
// open lobby screen.
i32 RefreshLobbyList();
// A row of list kind (0 users, 1 channels, 2 games) added to or removed from list 1395 while
// that list is the current one on the open lobby screen; the removal takes the first row
// equal without regard to case. 0 when nothing changed.
i32 AddLobbyListRow(i32 list, const CWideString& name, u32 flag);
i32 RemoveLobbyListRow(i32 list, const CWideString& name);
// Drops every row of list 1395 while that list is the one shown; 0 when it is not.
i32 EmptyLobbyListRows(i32 list);
// The dialog procedure: 0 for Back, else 1.
i32 LobbyDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);
