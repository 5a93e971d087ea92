// The online lobby as the multiplayer setup reaches it: the lobby window opens it, a lobby
// game returns to its channel, and the lobby's chat lines can go to a room's chat list. The
// lobby window serves it; without it there is no lobby: every call answers 0 and opens nothing.
#pragma once

#include "core/strings.h"
#include "core/service.h"
#include "platform/types.h"

class CListBox;

class IOnlineLobby {
 public:
  virtual ~IOnlineLobby() = default;
  virtual i32 OpenOnlineLobby() { return 0; }
  virtual i32 ReturnToLobbyChannel() { return 0; }
  virtual i32 AddLobbyChatLine(const CWideString& line) {
    (void)line;
    return 0;
  }
  // The list the lobby channel's chat lines go to; null: none.
  virtual void SetLobbyChatTarget(CListBox* list) { (void)list; }
  // A line for the lobby server as it was typed; 0 when the lobby is in no channel.
  virtual i32 SendLobbyCommandLine(const CWideString& line) {
    (void)line;
    return 0;
  }
  // The host's announcement at a game's start (every game: only a lobby game's sends).
  virtual i32 AnnounceHostedGame() { return 0; }
  // After a lobby game started: its playing report five minutes later.
  virtual i32 StartHostedGameReport() { return 0; }
  // The local player's result (-1 none, 0 defeat, 1 victory, 2 neither), then back to the
  // channel; any thread.
  virtual i32 SendOnlineGameResult(i32 result) {
    (void)result;
    return 0;
  }
  virtual bool IsInChannel() { return false; }
  virtual bool IsConnected() { return false; }
};
extern CServiceSlot<IOnlineLobby> onlineLobby;
