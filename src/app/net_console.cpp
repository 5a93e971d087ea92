// The network console entries and the room step that carries them out; the names are stored
// scrambled like the shell's.
#include "app/net_console.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "app/session_console.h"
#include "app/tick_log.h"
#include "app/logic_clock.h"
#include "core/console_entry.h"
#include "core/console_variables.h"
#include "core/trace_log.h"
#include "frontend/player_profiles.h"
#include "net/command_packet.h"
#include "net/lock_step.h"
#include "net/net_addresses.h"
#include "net/net_players.h"
#include "net/net_session.h"
#include "net_setup/computer_players.h"
#include "net_setup/game_room.h"
#include "net_setup/game_setup_fill.h"
#include "net_setup/network_game_start.h"
#include "net_setup/room_game_type.h"
#include "net_setup/room_refresh.h"
#include "net_setup/room_slot_handlers.h"
#include "net_setup/room_slot_requests.h"
#include "net_setup/start_when_ready.h"
#include "net_setup_screens/session_callbacks.h"

namespace {

// The race row the console's computer players play: the first playable race, whose kit the
// demo's computer players' script buys.
constexpr u8 kComputerRaceRow = 1;

// A ready state the table does not show yet is sent again after this long.
constexpr u64 kReadyResendMs = 250;
constexpr i32 kMaxQuitTick = 0x7FFFFFFF;

struct CConsoleNet {
  CGameRoom room;
  CStartWhenReadyTimer startTimer;
  bool joining = false;  // joined an address: the room opens once connected
  i32 wantReady = -1;    // -1: never asked
  u64 readySentMs = 0;
  bool readySent = false;
  // The host takes its slot once the session lists it, then fills the computer slots.
  bool hostSeated = true;
  std::vector<u32> computerSlots;
  CInt4 loadedGameType;  // the game type whose instance this peer made last
};

CConsoleNet& State() {
  static CConsoleNet state;
  return state;
}

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

CWideString PlayerName() {
  const CWideString& profile = GetCurrentPlayerName();
  return profile.IsEmpty() ? CWideString(u"Player") : profile;
}

std::vector<std::string> Words(const char* text) {
  std::vector<std::string> out;
  std::string word;
  for (const char* c = text ? text : ""; ; ++c) {
    if (*c == ' ' || *c == '\t' || *c == 0) {
      if (!word.empty()) out.push_back(word);
      word.clear();
      if (*c == 0) break;
    } else {
      word += *c;
    }
  }
  return out;
}

// "name[:port]"; false for a port that is no number in 1..65535.
bool SplitNameAndPort(const std::string& text, std::string& name, u32& port) {
  const size_t colon = text.rfind(':');
  name = text.substr(0, colon);
  port = kNoHostPort;
  if (colon == std::string::npos) return !name.empty();
  char* end = nullptr;
  const unsigned long value = std::strtoul(text.c_str() + colon + 1, &end, 10);
  if (*end != 0 || value == 0 || value > 0xFFFF) return false;
  port = u32(value);
  return !name.empty();
}

// "4,5": slot numbers below kRoomSlotTotal.
bool ParseSlots(const std::string& text, std::vector<u32>& out) {
  const char* c = text.c_str();
  while (*c) {
    char* end = nullptr;
    const unsigned long slot = std::strtoul(c, &end, 10);
    if (end == c || slot >= kRoomSlotTotal) return false;
    out.push_back(u32(slot));
    c = *end == ',' ? end + 1 : end;
    if (*end != ',' && *end != 0) return false;
  }
  return true;
}

bool EnterSession(CNetSession& net) {
  if (!StartNetSession(1, 0) || SelectServiceProvider(0, net) != platform::kPeerOk) {
    WriteTraceLog("Network session could not start\n");
    return false;
  }
  return true;
}

// Every peer opens the room alike: its race rows and the computer players it knows.
void OpenConsoleRoom(CGameRoom& room, CNetSession& net) {
  OpenRoom(room, net);
  net.callbacks.playerLeft = &RoomPlayerLeft;
  net.callbacks.playerLeftContext = &room;
  net.callbacks.fileArrived = &RoomFileArrived;
  net.callbacks.fileArrivedContext = &room;
  // The players' chat reaches the message log as the setup screens' sessions show it.
  net.callbacks.chat = &OnSessionChat;
  net.callbacks.chatContext = nullptr;
  room.slots.raceRows = RaceRowCount(PlayableRaces().count);
  FillSlotChoices(room);
}

void SendAll(const CSlotSetList& list, CGameRoom& room, CNetSession& net) {
  for (u32 i = 0; i < list.count; ++i) SendHostSlotSet(room, list.messages[i], net);
}

// What NetHost and NetJoin armed; the frame step enters the session.
struct CSessionRequest {
  bool pending = false;
  bool host = false;
  std::string name;  // the session's name, or the host to join
  u32 port = kNoHostPort;
  u8 mission[16] = {};
  std::vector<u32> computerSlots;
};

CSessionRequest& Request() {
  static CSessionRequest request;
  return request;
}

i32 NetHostCommand(const char* argument) {
  const std::vector<std::string> words = Words(argument);
  CSessionRequest request;
  request.host = true;
  if (words.size() < 2 || words.size() > 3 || !SplitNameAndPort(words[0], request.name, request.port) ||
      (words.size() == 3 && !ParseSlots(words[2], request.computerSlots))) {
    WriteTraceLog("NetHost wants: name[:port] mission [computer slots]\n");
    return 0;
  }
  if (!FindMissionFileId(words[1].c_str(), request.mission)) return 0;
  request.pending = true;
  Request() = request;
  return 1;
}

i32 NetJoinCommand(const char* argument) {
  const std::vector<std::string> words = Words(argument);
  CSessionRequest request;
  if (words.size() != 1 || !SplitNameAndPort(words[0], request.name, request.port)) {
    WriteTraceLog("NetJoin wants: host[:port]\n");
    return 0;
  }
  request.pending = true;
  Request() = request;
  return 1;
}

// The room's chosen game type running on this peer, once per choice; the slots the map offers
// are counted again with it.
void TakeChosenGameType(CGameRoom& room, CNetSession& net) {
  CConsoleNet& state = State();
  if (room.choices.selectedGameType == state.loadedGameType) return;
  state.loadedGameType = room.choices.selectedGameType;
  if (!LoadRoomGameType(room.choices) && !(room.choices.selectedGameType == CInt4{}))
    WriteTraceLog("The room's game type cannot be loaded\n");
  RefreshRoomSlots(room, net);
}

// The first computer players' script the folder lists, of the first playable race.
CSlotSetList ComputerSlotSets(const CRoomSlotTable& table, u32 slot, const CNetSession& net) {
  CSlotSetList list = HostChoiceSlotSets(table, slot, kFirstComputerChoice, net);
  for (u32 i = 0; i < list.count; ++i)
    if (list.messages[i].state == SLOT_COMPUTER && kComputerRaceRow < table.raceRows)
      list.messages[i].race = kComputerRaceRow;
  return list;
}

void Host(const CSessionRequest& request, CNetSession& net) {
  if (!EnterSession(net)) return;
  const CWideString player = PlayerName();
  if (!HostSession(Wide(request.name).c_str(), player.Text(), u"", request.port, net)) {
    WriteTraceLog("Cannot host %s\n", request.name.c_str());
    CloseNetSession();
    return;
  }
  CConsoleNet& state = State();
  CNetSessionLockHold hold(net);
  OpenConsoleRoom(state.room, net);
  state.room.choices.selectedMap = CInt4::FromBytes(request.mission);
  // The first game type that comes with the game is the room's.
  CFileId gameType;
  state.loadedGameType = CInt4{};
  state.room.choices.selectedGameType = FirstBuiltinGameType(gameType) ? CInt4::FromBytes(gameType.bytes) : CInt4{};
  TakeChosenGameType(state.room, net);
  state.computerSlots = request.computerSlots;
  state.hostSeated = false;
  if (state.startTimer.humans) AddSessionTimer(&state.startTimer, net);
  WriteTraceLog("Hosting %s\n", request.name.c_str());
}

void Join(const CSessionRequest& request, CNetSession& net) {
  if (!EnterSession(net)) return;
  const CWideString player = PlayerName();
  bool started = false;
  {
    CNetSessionLockHold hold(net);
    started = SetJoinAddress(Wide(request.name).c_str(), request.port, player.Text(), u"", 1, net) &&
              StartHostEnumeration(net);
  }
  if (!started) {
    WriteTraceLog("Cannot join %s\n", request.name.c_str());
    CloseNetSession();
    return;
  }
  State().joining = true;
  State().loadedGameType = CInt4{};
}

i32 NetReadyCommand(i32 ready) {
  State().wantReady = ready;
  State().readySent = false;
  return 1;
}

i32 NetStartWhenReadyCommand(i32 humans) {
  CConsoleNet& state = State();
  CNetSession& net = NetSession();
  state.startTimer.room = &state.room;
  state.startTimer.net = &net;
  state.startTimer.humans = u32(humans);
  if (net.HasFlags(NET_HOSTING)) {
    CNetSessionLockHold hold(net);
    AddSessionTimer(&state.startTimer, net);
  }
  return 1;
}

i32 HashLogCommand(const char* argument) {
  if (!OpenHashLog(argument)) {
    WriteTraceLog("HashLog: cannot write %s\n", argument ? argument : "");
    return 0;
  }
  return 1;
}

i32 LogicClockScaleCommand(i32 scale) { return SetLogicClockScale(u32(scale)) ? 1 : 0; }

i32 QuitAtTickCommand(i32 tick) {
  SetQuitAtTick(u32(tick));
  return 1;
}

// A joiner's ready state goes to the host until the table shows it.
void SyncReady(CGameRoom& room, CNetSession& net) {
  CConsoleNet& state = State();
  if (state.wantReady < 0 || net.HasFlags(NET_HOSTING)) return;
  const i32 held = room.slots.SlotOfHuman(SlotOfPlayer(net.netLocalPlayerId, net));
  if (held < 0) return;
  const bool shown = (room.slots.readyMask & (1u << u32(held))) != 0;
  if (shown == (state.wantReady != 0)) return;
  const u64 now = net.NowMs();
  if (state.readySent && now - state.readySentMs < kReadyResendMs) return;
  SendReady(state.wantReady != 0, net);
  state.readySent = true;
  state.readySentMs = now;
}

void LeaveRoom(CNetSession& net) {
  {
    CNetSessionLockHold hold(net);
    if (net.callbacks.playerLeftContext == &State().room) {
      net.callbacks.playerLeft = nullptr;
      net.callbacks.playerLeftContext = nullptr;
    }
  }
  CloseRoom(net);
  State().joining = false;
}

std::string HostName(CNetSession& net) {
  const i32 host = SlotOfPlayer(net.netHostPlayerId, net);
  return host >= 0 ? net.netPlayerTable[host].name.ToNarrow().Text() : std::string("?");
}

}  // namespace

CGameRoom& ConsoleRoom() { return State().room; }

void NetConsoleFrameStep() {
  CConsoleNet& state = State();
  CGameRoom& room = state.room;
  CNetSession& net = NetSession();
  if (CSessionRequest& request = Request(); request.pending) {
    request.pending = false;
    if (request.host) Host(request, net);
    else Join(request, net);
  }
  if (!net.netSessionLock.Exists()) return;
  if (room.startRefused) {
    WriteTraceLog("Network game refused: the host's start names an unknown player\n");
    LeaveRoom(net);
    room.startRefused = false;
    CloseNetSession();
    networkGameStart->ReturnToFrontEnd();
    return;
  }
  {
    CNetSessionLockHold hold(net);
    // The room opens once the session lists the host, whom its requests go to.
    if (state.joining && !net.room && net.HasFlags(NET_CONNECTED) && net.netHostPlayerId != 0 &&
        PresentSlotOfPlayer(net, net.netHostPlayerId) >= 0) {
      OpenConsoleRoom(room, net);
      SendHello(room, net);
      WriteTraceLog("Joined the room of %s\n", HostName(net).c_str());
    }
    if (net.room != &room) return;
    TakeChosenGameType(room, net);
    if (!state.hostSeated && PresentSlotOfPlayer(net, net.netHostPlayerId) >= 0) {
      state.hostSeated = true;
      SendAll(HostArrivalSlotSets(room.slots, net), room, net);
      for (u32 slot : state.computerSlots) SendAll(ComputerSlotSets(room.slots, slot, net), room, net);
    }
    SyncReady(room, net);
  }
  if (!room.startRequested) return;
  const i32 started = StartNetworkGame(room, net);
  if (room.deferredStart) return;  // armed: the next step starts
  WriteTraceLog("Network game started: %d, game mode %d\n", started, GameSession().gameMode.load());
  // A map that cannot be read keeps the room; a start that failed later closed the session.
  if (!started && net.IsActive()) return;
  LeaveRoom(net);
  if (started && state.wantReady == 1) {
    const u8 ready = kReadyPacket;
    QueueLocalCommand(&ready, 1, net);
  }
}

namespace {

// The entries, in their registration order.
constexpr CConsoleVariableRow kNetEntries[] = {
    {"NetHost", NetHostCommand, "hosts a network game: name[:port] mission [slots]"},
    {"NetJoin", NetJoinCommand, "joins the first host that answers at host[:port]"},
    {"NetReady", NetReadyCommand, "this peer's ready state in the room, 0 or 1", 0, 1},
    {"NetStartWhenReady", NetStartWhenReadyCommand,
     "on the host: starts once that many humans sit in the room, all ready",
     1, i32(kRoomSlotTotal)},
    {"HashLog", HashLogCommand, "writes the game state's hash after every tick to the named file"},
    {"LogicClockScale", LogicClockScaleCommand,
     "runs the logic thread's clock that many times faster, 1 to 20", 1, i32(kMaxLogicClockScale)},
    {"QuitAtTick", QuitAtTickCommand,
     "writes the game summary at that tick and ends the program 100 ticks later", 1, kMaxQuitTick},
};

}  // namespace

i32 RegisterNetConsoleEntries() {
  return RegisterConsoleVariables(kNetEntries);
}
