// The host's and the joining player's room procedures.
#include "net_setup_screens/room_screens.h"

#include "core/trace_log.h"
#include "core/translation.h"
#include "net/command_packet.h"
#include "net/lock_step.h"
#include "net/net_game_messages.h"
#include "net/net_players.h"
#include "net/net_session.h"
#include "net/online_lobby.h"
#include "net_setup/chat_markup.h"
#include "net_setup/computer_players.h"
#include "net_setup/game_room.h"
#include "net_setup/network_game_start.h"
#include "net_setup/room_choice_build.h"
#include "net_setup/room_game_type.h"
#include "net_setup/room_refresh.h"
#include "net_setup/room_slot_requests.h"
#include "net_setup/settings_change.h"
#include "net_setup/setup_state.h"
#include "net_setup/start_countdown.h"
#include "net_setup_screens/room_screen_view.h"
#include "net_setup_screens/setup_pages.h"
#include "platform/clock.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/edit.h"
#include "ui/list_box.h"

namespace {

constexpr u32 kRefreshMs = 1001;
constexpr u32 kJoinSlotRefreshMs = 1000;

u32 hostRefreshStamp = 0;
u32 joinRefreshStamp = 0;

CGameRoom& Room() { return SetupRoom(); }

bool Counting() { return (SetupState & kSetupCountdown) != 0; }

void PrepareChatInput(CDialog* dialog) {
  if (CEdit* input = dynamic_cast<CEdit*>(dialog->GetItem(kRoomChatInput))) input->SetMaxLength(kChatLineLimit);
}

// Joiners find only hosts that publish their room: byte 0 zero while the game has not started,
// then the map's title, none chosen yet, with its terminating zero.
void PublishOpenRoom(CNetSession& net) {
  const u8 data[] = {0, 0, 0};
  SetSessionReservedData(data, sizeof data, net);
}

// The page opens the setup room on the session: its handlers, its slots' controls and choices.
void OpenSetupRoom(CDialog* dialog, u32 step) {
  FoundSessionList().RemoveAll();
  SetCurrentSetupPage(dialog);
  SetSetupStep(step);
  SetupState &= ~kSetupCountdown;
  CGameRoom& room = Room();
  CNetSession& net = NetSession();
  CNetSessionLockHold hold(net);
  room.view = &SetupRoomView();
  // A room left open by a page that went without its end message is closed first.
  if (net.room == &room) CloseRoom(net);
  if (OpenRoom(room, net) == 0) SetupRoomView().BindSlotControls();
  room.slots.raceRows = SetupRoomView().FillRaceLists();
  FillSlotChoices(room);
  if (step == kSetupHostRoom) SetupRoomView().FillHostChoiceRows();
  RefreshRoomSlots(room, net);
  for (u32 i = 0; i < kRoomSlotTotal; ++i) room.slots.Show(i, room.View());
  if (step == kSetupHostRoom) PublishOpenRoom(net);
  // The host's opening change comes back to it like to every joiner; only then is anything
  // selected.
  CSettingsChange opening;
  const i32 offered = BuildRoomChoices(room.choices, step == kSetupHostRoom, opening);
  if (step == kSetupHostRoom) {
    SetupRoomView().FillChoiceLists();
    if (offered) SendSettingsChange(opening, net);
  }
  room.View().ShowChoices();
  SendHello(room, net);
  PrepareChatInput(dialog);
  room.deferredStart = 0;
}

void CloseSetupRoom() {
  onlineLobby->SetLobbyChatTarget(nullptr);
  CNetSession& net = NetSession();
  {
    CNetSessionLockHold hold(net);
    if (net.room == &Room()) CloseRoom(net);
  }
  SetupRoomView().ReleaseSlotControls();
  SetCurrentSetupPage(nullptr);
}

void Leave(bool joining) {
  CNetSession& net = NetSession();
  {
    CNetSessionLockHold hold(net);
    if (net.room == &Room()) CloseRoom(net);
  }
  CloseNetSession();
  SetSetupStep(kSetupProviderPage);
  if (joining) Room().slots.readyMask = 0;
  DropRoomGameType(Room().choices);
  if (SetupState & kSetupLobbyGame) {
    onlineLobby->ReturnToLobbyChannel();
    if (joining) ShowSetupScreen(kLobbyScreen);
    return;
  }
  ShowSetupScreen(kProviderScreen);
}

// Enter in the chat input: the field empties and the line goes to every player.
void SendChatLine(CDialog* dialog, bool hosting) {
  if (Counting()) return;
  CEdit* input = dynamic_cast<CEdit*>(dialog->GetItem(kRoomChatInput));
  if (input == nullptr) return;
  const CWideString typed = input->GetTextChars();
  input->SetText(CWideString());
  if (typed.IsEmpty()) return;
  if (!hosting) {
    SendChatText(-1, typed.Text());
    return;
  }
  const CWideString cleaned = CleanChatLine(typed.Text());
  if ((SetupState & kSetupLobbyGame) && onlineLobby->IsInChannel() && cleaned.Text()[0] == u'/') {
    onlineLobby->SendLobbyCommandLine(cleaned);
    return;
  }
  if (!cleaned.IsEmpty()) SendChatText(-1, cleaned.Text());
}

// The host's choice of row for a slot: its slot sets, decided at once.
void HostChoice(u32 slot, CDialog* dialog) {
  CComboBox* choice = dynamic_cast<CComboBox*>(dialog->GetItem(i32(kRoomPlayerChoice + slot)));
  if (choice == nullptr || choice->GetList() == nullptr) return;
  CGameRoom& room = Room();
  CNetSession& net = NetSession();
  CNetSessionLockHold hold(net);
  const i32 row = choice->GetList()->GetCurSel();
  if (!Counting() && row >= 0) {
    const CSlotSetList sets = HostChoiceSlotSets(room.slots, slot, u32(row), net);
    for (u32 i = 0; i < sets.count; ++i) SendHostSlotSet(room, sets.messages[i], net);
  }
  room.slots.Show(slot, room.View());
}

// The host's choice of a game type, a map or random positions: sent to every player, its own
// controls put back until the change comes back.
void SendHostChange(CSettingsChange change) {
  CGameRoom& room = Room();
  CNetSession& net = NetSession();
  CNetSessionLockHold hold(net);
  if (!Counting()) SendSettingsChange(change, net);
  room.View().ShowChoices();
}

void ChooseFrom(const CRoomChoiceList& list, i32 row, u32 bit) {
  if (row < 0 || size_t(row) >= list.size()) return;
  CSettingsChange change;
  change.bits = bit;
  (bit == kChangeGameType ? change.gameType : change.map) = list[size_t(row)].guid;
  SendHostChange(change);
}

// A row picked in a race list: the slot set with that race, which the slot shows once the
// host's set comes back.
void ChooseRace(u32 slot, CDialog* dialog, bool hosting) {
  CComboBox* list = dynamic_cast<CComboBox*>(dialog->GetItem(i32(kRoomRaceList + slot)));
  const i32 row = list != nullptr && list->GetList() != nullptr ? list->GetList()->GetCurSel() : -1;
  CGameRoom& room = Room();
  CNetSession& net = NetSession();
  CNetSessionLockHold hold(net);
  if (row < 0 || u32(row) >= room.slots.raceRows || Counting()) return;
  const CRoomSlot& held = room.slots.roomSlots[slot];
  CSlotSetMessage set;
  set.slot = u8(slot);
  set.state = held.state;
  set.race = u8(row);
  if (held.state == SLOT_HUMAN && held.player >= 0 && u32(held.player) < kNetMaxPlayers)
    set.player = net.netPlayerTable[held.player].id;
  else if (held.state == SLOT_COMPUTER && hosting)
    set.player = u32(held.player);
  else
    return;
  if (hosting) SendHostSlotSet(room, set, net);
  else SendSlotSet(set, net);
  room.slots.Show(slot, room.View());
}

// The host's row of an option slot: the value reaches the script when the change comes back.
void ChooseOption(u32 slot, CDialog* dialog) {
  CComboBox* box = dynamic_cast<CComboBox*>(dialog->GetItem(i32(kRoomOptionChoice + slot)));
  const i32 row = box != nullptr && box->GetList() != nullptr ? box->GetList()->GetCurSel() : -1;
  if (row < 0) return;
  CSettingsChange change;
  change.bits = kChangeOptions | (1u << (kChangeOptionShift + slot));
  change.options[slot] = u32(row);
  SendHostChange(change);
}

void ChooseRandomPositions(CDialog* dialog) {
  CButton* random = dynamic_cast<CButton*>(dialog->GetItem(kRoomRandomPositions));
  if (random == nullptr) return;
  CSettingsChange change;
  change.bits = kChangeRandomPositions;
  change.randomPositions = random->GetCheck() ? 1 : 0;
  SendHostChange(change);
}

void PressStart() {
  CNetSession& net = NetSession();
  CNetSessionLockHold hold(net);
  StartCountdown(Room(), net);
}

// The start the host's countdown or its start message asked for: the first call arms it, the
// next timer message performs it.
void PerformRequestedStart() {
  CGameRoom& room = Room();
  if (!room.startRequested) return;
  CNetSession& net = NetSession();
  const u32 step = GetSetupStep();
  if (room.deferredStart) SetSetupStep(kSetupStarting);
  const i32 started = StartNetworkGame(room, net);
  if (room.deferredStart) return;
  SetSetupStep(started ? kSetupNone : step);
  WriteTraceLog("Network game started from the room: %d\n", started);
  if (!started) return;
  // The start took the front end's windows away without this page's end message: the page's
  // own references would keep it, its controls and the front end's skin textures for good.
  CloseSetupRoom();
  // This player's game is loaded: the lock-step begins once every player has said so.
  const u8 ready = kReadyPacket;
  QueueLocalCommand(&ready, 1, net);
}

void HostTimer(CDialog* dialog) {
  const u32 now = platform::GetTickCountMs();
  if (now - hostRefreshStamp < kRefreshMs) return;
  hostRefreshStamp = now;
  {
    CNetSession& net = NetSession();
    CNetSessionLockHold hold(net);
    RefreshRoomSlots(Room(), net);
  }
  if (CControl* start = dynamic_cast<CControl*>(dialog->GetItem(kRoomStart))) {
    CNetSession& net = NetSession();
    CNetSessionLockHold hold(net);
    const bool allowed = CountdownAllowed(Room(), net);
    // A scripted host waits on this line for its Start, as a person waits for the button to light.
    const bool shown = (start->controlState & kControlDisabled) == 0;
    if (allowed != shown) WriteTraceLog("Room start %s\n", allowed ? "enabled" : "disabled");
    start->Enable(allowed ? 1 : 0);
  }
}

void JoinTimer() {
  const u32 now = platform::GetTickCountMs();
  if (now - joinRefreshStamp <= kJoinSlotRefreshMs && !(SetupState & kSetupRefresh)) return;
  joinRefreshStamp = now;
  SetupState &= ~kSetupRefresh;
  CNetSession& net = NetSession();
  CNetSessionLockHold hold(net);
  RefreshRoomSlots(Room(), net);
}

bool IsReadyMark(u32 id) { return id >= kRoomReadyMark && id < kRoomReadyMark + kRoomSlotTotal; }

// What the host's and the joiner's rooms answer alike: once shown, a lobby game's chat lines go
// to the room's chat list; Return in the chat input sends its line (host: as the host); the
// room closes with its window. Any other message is left to the dialog (1).
i32 SharedRoomMessage(CDialog* dialog, u32 message, u32 wParam, u32 lParam, bool host) {
  switch (message) {
    case kDialogShown:
      if (SetupState & kSetupLobbyGame)
        onlineLobby->SetLobbyChatTarget(dynamic_cast<CListBox*>(dialog->GetItem(kRoomChatList)));
      return 1;
    case kEditNotification:
      if (wParam == kRoomChatInput && lParam == 1) SendChatLine(dialog, host);
      return 0;
    case kDialogDestroy:
      CloseSetupRoom();
      return 1;
    default:
      return 1;
  }
}

}  // namespace

i32 HostRoomProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  switch (message) {
    case kDialogCreate:
      if (CDialog* page = CurrentSetupPage(); page != nullptr && page != dialog) page->EndDialog(-1);
      Room().slots.readyMask = 0;
      OpenSetupRoom(dialog, kSetupHostRoom);
      hostRefreshStamp = platform::GetTickCountMs() - kRefreshMs;
      HostTimer(dialog);
      return 1;
    case kDialogTimer:
      PerformRequestedStart();
      if (GetSetupStep() == kSetupHostRoom) HostTimer(dialog);
      return 1;
    case kDialogCommand:
      if (wParam == kRoomBack) {
        Leave(false);
        return 0;
      }
      if (wParam == kRoomStart) {
        PressStart();
        return 0;
      }
      if (wParam == kRoomRandomPositions) {
        ChooseRandomPositions(dialog);
        return 0;
      }
      // The marks show the others' readiness; a click changes nothing.
      if (IsReadyMark(wParam)) Room().slots.Show(wParam - kRoomReadyMark, Room().View());
      return 0;
    case kListMessageChosen:
      if (wParam == kRoomMapChoice) ChooseFrom(Room().choices.maps, i32(lParam), kChangeMap);
      return 0;
    case kComboChanged:
      if (wParam == kRoomGameTypeChoice) {
        CComboBox* types = dynamic_cast<CComboBox*>(dialog->GetItem(kRoomGameTypeChoice));
        if (types != nullptr && types->GetList() != nullptr)
          ChooseFrom(Room().choices.gameTypes, types->GetList()->GetCurSel(), kChangeGameType);
        return 0;
      }
      if (wParam >= kRoomPlayerChoice && wParam < kRoomPlayerChoice + kRoomSlotTotal)
        HostChoice(wParam - kRoomPlayerChoice, dialog);
      if (wParam >= kRoomOptionChoice && wParam < kRoomOptionChoice + kChangeAppliedOptions)
        ChooseOption(wParam - kRoomOptionChoice, dialog);
      if (wParam >= kRoomRaceList && wParam < kRoomRaceList + kRoomSlotTotal)
        ChooseRace(wParam - kRoomRaceList, dialog, true);
      return 0;
    default:
      return SharedRoomMessage(dialog, message, wParam, lParam, true);
  }
}

i32 JoinRoomProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  switch (message) {
    case kDialogCreate: {
      OpenSetupRoom(dialog, kSetupJoinRoom);
      if (CButton* update = dynamic_cast<CButton*>(dialog->GetItem(kRoomUpdate))) update->SetCheck(1);
      // The joiner's choices are texts with the lists' markup: the star of a downloaded or
      // edited file shows in its colour.
      for (u32 id : {u32(kRoomGameTypeChoice), u32(kRoomMapChoice)})
        if (CControl* choice = dynamic_cast<CControl*>(dialog->GetItem(i32(id)))) choice->SetStateBits(kControlMarkup, 1);
      if (CControl* random = dynamic_cast<CControl*>(dialog->GetItem(kRoomRandomPositions))) random->Enable(0);
      joinRefreshStamp = platform::GetTickCountMs() - kJoinSlotRefreshMs - 1;
      return 1;
    }
    case kDialogTimer:
      PerformRequestedStart();
      if (GetSetupStep() == kSetupJoinRoom) JoinTimer();
      return 1;
    case kDialogCommand:
      if (wParam == kRoomBack) {
        Leave(true);
        return 0;
      }
      if (wParam == kRoomReadyButton) {
        CButton* ready = dynamic_cast<CButton*>(dialog->GetItem(kRoomReadyButton));
        if (ready != nullptr && !Counting()) SendReady(ready->GetCheck() != 0, NetSession());
        return 0;
      }
      return 1;
    case kControlLeftClick: {
      const u32 slot = wParam - kRoomPlayerChoice;
      if (wParam < kRoomPlayerChoice || slot >= kRoomSlotTotal || Counting()) return 1;
      CGameRoom& room = Room();
      CNetSession& net = NetSession();
      CNetSessionLockHold hold(net);
      if (room.slots.roomSlots[slot].state != SLOT_OPEN) return 0;
      const i32 held = room.slots.SlotOfHuman(SlotOfPlayer(net.netLocalPlayerId, net));
      CSlotSetMessage ask;
      ask.slot = u8(slot);
      ask.state = SLOT_HUMAN;
      ask.race = held >= 0 ? u8(room.slots.roomSlots[held].race) : 0;
      ask.player = net.netLocalPlayerId;
      SendSlotSet(ask, net);
      return 0;
    }
    case kComboChanged:
      if (wParam >= kRoomRaceList && wParam < kRoomRaceList + kRoomSlotTotal)
        ChooseRace(wParam - kRoomRaceList, dialog, false);
      return 0;
    default:
      return SharedRoomMessage(dialog, message, wParam, lParam, false);
  }
}
