// A game room on a session: its slot table and view, the room message handlers it registers,
// and the requests a peer sends under the to-the-host rule (to the host from a joiner, to all
// players on the host, who receives its own messages like every peer).
#pragma once

#include "net/setup/room_choices.h"
#include "net/setup/room_slots.h"
#include "net/setup/room_view.h"
#include "platform/types.h"

class CNetSession;

class CGameRoom {
 public:
  IRoomView& View() { return view ? *view : nothing_; }

  CRoomSlotTable slots;
  CRoomChoices choices;
  IRoomView* view = nullptr;  // not owned; none: nothing is drawn
  u32 gameStartSeed = 0;
  // The host's start arrived (or the host started): the game start runs from the frame step.
  bool startRequested = false;

 private:
  IRoomView nothing_;
};

// Links the room and registers its handlers; 0 when the session has a room already or its
// room words have other handlers (which stay).
u32 OpenRoom(CGameRoom& room, CNetSession& net);
void CloseRoom(CNetSession& net);

bool SendToHost(const u8* data, u32 size, CNetSession& net);
bool SendSlotSet(const CSlotSetMessage& message, CNetSession& net);
// This peer's own ready state.
bool SendReady(bool ready, CNetSession& net);
