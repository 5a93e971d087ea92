// The session page (front-end screen 5): the sessions that answer on the chosen provider,
// hosting a new one under a name (optionally ":port") and password, and joining a listed one;
// with the joins of a typed address and the session list's callback.
#pragma once

#include "core/strings.h"
#include "net/net_addresses.h"
#include "platform/types.h"

class CDialog;

enum SessionPageItem : u32 {
  kSessionList = 0x4D3,
  kSessionName = 0x4D2,
  kSessionPassword = 0x4B5,
  kSessionCreate = 0xFF06,
  kSessionJoin = 0xFF07,
};

i32 SessionPageProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);

// Each answers 1 when the next step is under way, 0 otherwise.
i32 HostNewSession();
i32 JoinFoundSession(i32 row);
// "host[:port]" from the provider page, with the empty password.
i32 JoinTypedAddress(const CWideString& address);

// Null: the list is about to be rebuilt; otherwise one more row. 0 without the list.
i32 SessionListCallback(CNetHostRecord* host, u32 listId);

// Every slot open, no race, no player; the game-type and map choices cleared.
void ResetRoomState();
