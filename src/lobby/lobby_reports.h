// What the multiplayer setup and the game tell the lobby about a lobby game: the host's
// announcement at the start, the playing report five minutes in, the result, the room's "/"
// lines, and the way back to the lobby channel. Each works on the active lobby window and is
// a quiet 0 without one or without its connection; nothing is kept for later.
//
// Threads: all run on the main thread but SendOnlineGameResult, which the game's natives call
// on the logic thread: there the result is handed over to the main thread whole.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

// -1 rejoins the channel only; 0 defeat, 1 victory, 2 neither, each sent before the rejoin.
// 0 for any other value.
i32 SendOnlineGameResult(i32 result);
// Back to the channel the user was in; with no online screen open, to the lobby screen too.
i32 ReturnToLobbyChannel();
// The host's second "/plays" at the start of a game hosted or joined through the lobby.
i32 AnnounceHostedGame();
// Notes the start time and registers the playing report with the network step; 0 when it was
// registered already (the start time moved all the same).
i32 StartHostedGameReport();
i32 SendLobbyCommandLine(const CWideString& text);
// The active window has a connection and a channel to return to.
bool IsLobbyInChannel();
