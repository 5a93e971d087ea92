// Where the session delivers the interface packets of a step, and what else the lock-step asks
// of the in-game interface, which serves it: the player-left order, the network status line
// and the few facts of the running game's players that the wait texts and the departed
// players' handling read. While no one serves it packets are dropped and the game has no
// players.
#pragma once

#include "core/service.h"
#include "core/strings.h"
#include "platform/types.h"

class IGameMessages {
 public:
  virtual ~IGameMessages() = default;
  // Every packet of a step, the sender's own included, on the logic thread in step order;
  // senderSlot is the game player slot (0..15) of the peer that sent it, or -1 when the peer
  // is not in the game's player table.
  virtual void ReceiveGameMessage(const u8* data, u32 length, i32 senderSlot) {
    (void)data;
    (void)length;
    (void)senderSlot;
  }
  // Issues order 168 for the game player through the command channel.
  virtual void IssuePlayerLeftOrder(i32 gamePlayer) { (void)gamePlayer; }
  // The network status line; an empty text clears it.
  virtual void SetNetworkStatusText(const CWideString& text) { (void)text; }
  // The local interface's game player, -1 outside a game.
  virtual i32 LocalGamePlayer() { return -1; }
  virtual bool HasGamePlayer(i32 gamePlayer) {
    (void)gamePlayer;
    return false;
  }
  // True when the game player's player in the local world has a computer player whose first
  // state bit is clear: it stays out of the player-left handling.
  virtual bool KeepsOutOfPlayerLeft(i32 gamePlayer) {
    (void)gamePlayer;
    return false;
  }
  virtual CWideString GamePlayerName(i32 gamePlayer) {
    (void)gamePlayer;
    return CWideString();
  }
  // ARGB, from the table of the 16 player colours.
  virtual u32 GamePlayerColour(i32 gamePlayer) {
    (void)gamePlayer;
    return 0xFFFFFFFF;
  }
};
extern CServiceSlot<IGameMessages> gameMessages;
