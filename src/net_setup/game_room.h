// A game room on a session: its slot table and view, the room message handlers it registers,
// and the requests a peer sends under the to-the-host rule (to the host from a joiner, to all
// players on the host, who receives its own messages like every peer).
#pragma once

#include "gamedata/game_setup.h"
#include "net_setup/file_offer_list.h"
#include "net_setup/room_choices.h"
#include "net_setup/room_slots.h"
#include "net_setup/room_view.h"
#include "net_setup/start_countdown.h"
#include "platform/types.h"

class CNetSession;

class CGameRoom {
 public:
  IRoomView& View() { return view ? *view : nothing_; }

  CRoomSlotTable slots;
  CRoomChoices choices;
  IRoomView* view = nullptr;  // not owned; none: nothing is drawn
  CNetSession* session = nullptr;  // the session it is open on, or null
  // The file ids of the computer players' scripts, in the order of the host's player choices
  // from row kFirstComputerChoice on; a computer slot names its script by that row.
  CFileIdArray computerPlayerGuids{};
  CFileOfferList fileOffers;
  // The host's one countdown; on the session's timers while it runs.
  CStartCountdown countdown;
  u32 gameStartSeed = 0;
  // The host's start arrived (or the host started): the game start runs from the frame step.
  bool startRequested = false;
  // Set by the first StartNetworkGame of a start, which only arms it; the next call starts.
  i32 deferredStart = 0;
  // The host's start named a player this peer does not know: the session is to close.
  bool startRefused = false;

 private:
  IRoomView nothing_;
};

// Links the room and registers its handlers; 0 when the session has a room already or its
// room words have other handlers (which stay).
u32 OpenRoom(CGameRoom& room, CNetSession& net);
void CloseRoom(CNetSession& net);

// The sender's session slot holds the host.
bool IsFromHost(u32 sender, const CNetSession& net);
bool SendToHost(const u8* data, u32 size, CNetSession& net);
bool SendSlotSet(const CSlotSetMessage& message, CNetSession& net);
// The host's own decision: its table takes it at once, so that the next decision and a
// snapshot in the same step see it; the copy that comes back with the others' changes nothing.
bool SendHostSlotSet(CGameRoom& room, const CSlotSetMessage& message, CNetSession& net);
// This peer's own ready state.
bool SendReady(bool ready, CNetSession& net);
// The host's room as it stands, to the newcomer in that session player slot.
bool SendRoomSnapshot(const CGameRoom& room, u32 sessionSlot, CNetSession& net);
// A session player left: its ready bit goes; on the host, while no game runs, its slot opens
// and the file offers forget it. For the session's player-left notification (context: the room).
void RoomPlayerLeft(i32 sessionSlot, const char16_t* name, void* room);
// A file arrived through the session's file transfer (the file-arrival callback; context: the
// room): the host holds it now and passes it on to every player who lacks it.
void RoomFileArrived(i32 slot, const u8* guid, void* room);
// Lists this peer's files as offered by itself; a joiner sends them to the host in its hello
// and answers the send, the host answers whether it holds any file.
i32 SendHello(CGameRoom& room, CNetSession& net);
