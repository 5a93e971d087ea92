// Games hosted or joined from the online lobby: the lobby window reports that the user hosts
// a game, or joins one at the host address the lobby server gave, and these start the session
// over TCP/IP and open the host's room or the connecting dialog, past the provider and session
// pages. The session is marked as a lobby game, so the setup screens return to the lobby's
// channel when the game cannot go on. Main thread, with the session lock held or not (it is
// re-entrant).
#pragma once

#include "core/strings.h"
#include "platform/types.h"

inline constexpr u32 kLobbyGamePort = 17771;
inline constexpr const char16_t* kLobbySessionName = u"PalivexSession";

// Hosts "PalivexSession" on the lobby port and shows the host's room; 1 when it is shown.
i32 HostLobbyGame();
// Looks for the host at the address (first octet in the lowest byte) on the lobby port and
// opens the connecting dialog; 1 when the join is under way. 0, and nothing sent, for the
// addresses 0 and 255.255.255.255 and multicast addresses, or without TCP/IP.
i32 JoinLobbyGame(u32 address);
// The dotted text of an address, lowest byte first: "192.168.0.7".
CWideString LobbyHostText(u32 address);
