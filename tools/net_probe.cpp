// A peer session from the command line, for trying the network layer by hand and for its tests:
//   net_probe host <session>:<port> [player]   hosts and prints the players' comings and goings
//   net_probe list [seconds]                   lists the sessions that answer on this machine
//   net_probe join <address>:<port> <player>   joins; typed lines go to every other player
//   net_probe --session host <port> <player>  hosts through the game's session
//   net_probe --session join <address>:<port> <player>
//   net_probe lockstep host <port> <player> <players> <steps>
//   net_probe lockstep join <address>:<port> <player> <players> <steps>
//   net_probe lockstep hostile <address>:<port> <player> <players> <steps>
// Lines typed into a host or a joiner reach the others; the end of input leaves the session.
// In a session, the players' table is printed after each change, chat as "<name> : <text>",
// and "/close" typed into the host closes it to joiners.
// In lock-step the game starts once the table holds <players>; every peer issues a command every
// few passes and prints "step 40: 3 commands, hash 5c1e..." at every tenth step (the hash runs
// over every delivered step, player and byte), "host changed: <name>" and "<name> left at step
// N" when order 168 arrives, and ends after <steps> steps. A hostile player joins and plays
// like the others for its first ten steps, then sends the host damaged and cut messages of
// every kind, floods of them and a step count no host issued, until it is removed (it prints
// "removed" and ends) or a minute has passed (it ends with 1).
// ORVANTA_NET_PROBE_APPLICATION names an application of its own (tests running side by side);
// ORVANTA_NET_PROBE_GAME_GUID, a GUID text, the game's (to join a room the game hosts).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/stream_header.h"
#include "net/command_message.h"
#include "net/command_packet.h"
#include "net/net_addresses.h"
#include "net/net_frame_step.h"
#include "net/net_game_messages.h"
#include "net/lock_step.h"
#include "net/net_session.h"
#include "net/payload_codec.h"
#include "platform/peer_session.h"

namespace {

using namespace platform;

// The probe's own application: sessions of the game never answer it.
constexpr PeerGuid kProbeApplication = {{0x6E, 0x65, 0x74, 0x2D, 0x70, 0x72, 0x6F, 0x62,
                                         0x65, 0x2D, 0x6F, 0x72, 0x76, 0x61, 0x6E, 0x74}};

PeerGuid ProbeApplication() {
  PeerGuid guid = kProbeApplication;
  // A probe that meets the game's own rooms takes the game's application GUID.
  if (const char* text = std::getenv("ORVANTA_NET_PROBE_GAME_GUID")) {
    if (ParseGuid(guid.bytes, text)) return guid;
    guid = kProbeApplication;
  }
  if (const char* name = std::getenv("ORVANTA_NET_PROBE_APPLICATION")) {
    u64 hash = 14695981039346656037ull;
    for (const char* c = name; *c; ++c) hash = (hash ^ u8(*c)) * 1099511628211ull;
    std::memcpy(guid.bytes + 8, &hash, 8);
  }
  return guid;
}

std::mutex printLock;
PeerSession* session = nullptr;
// The sessions a listing has printed, by address; under printLock.
std::vector<std::string> listedHosts;
constexpr u32 kListRetryMs = 250;

std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 0x80 ? char(c) : '?');
  return out;
}

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

void Print(const std::string& line) {
  std::lock_guard guard(printLock);
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::string Who(PeerPlayerId id) {
  PeerPlayerInfo info;
  char text[300];
  if (session->GetPeerInfo(id, &info) != kPeerOk) {
    std::snprintf(text, sizeof text, "[0x%08x]", id);
    return text;
  }
  std::snprintf(text, sizeof text, "%s [0x%08x]", Narrow(info.name).c_str(), id);
  return text;
}

// The names of departed players, which the session no longer knows.
std::mutex namesLock;
std::string names[64];
PeerPlayerId ids[64];

void Remember(PeerPlayerId id, const std::string& who) {
  std::lock_guard guard(namesLock);
  for (int i = 0; i < 64; ++i)
    if (ids[i] == 0 || ids[i] == id) {
      ids[i] = id;
      names[i] = who;
      return;
    }
}

std::string Recall(PeerPlayerId id) {
  std::lock_guard guard(namesLock);
  for (int i = 0; i < 64; ++i)
    if (ids[i] == id) return names[i];
  char text[32];
  std::snprintf(text, sizeof text, "[0x%08x]", id);
  return text;
}

u32 Handle(void*, u32 messageId, void* message) {
  switch (messageId) {
    case kPeerMsgCreatePlayer: {
      const auto* m = static_cast<PeerCreatePlayer*>(message);
      PeerPlayerInfo info;
      session->GetPeerInfo(m->id, &info);
      const std::string who = Who(m->id);
      Remember(m->id, who);
      std::string marks;
      if (info.flags & kPlayerLocal) marks += "local";
      if (info.flags & kPlayerHost) marks += marks.empty() ? "host" : ", host";
      Print("joined: " + who + (marks.empty() ? "" : " (" + marks + ")"));
      break;
    }
    case kPeerMsgDestroyPlayer:
      Print("left: " + Recall(static_cast<PeerDestroyPlayer*>(message)->id));
      break;
    case kPeerMsgHostMigrate:
      Print("host is now: " + Recall(static_cast<PeerHostMigrate*>(message)->newHost));
      break;
    case kPeerMsgConnectComplete: {
      const u32 result = static_cast<PeerConnectComplete*>(message)->result;
      char text[64];
      std::snprintf(text, sizeof text, "connect failed: 0x%08x", result);
      Print(result == kPeerOk ? "connected" : text);
      if (result != kPeerOk) std::_Exit(1);
      break;
    }
    case kPeerMsgReceive: {
      const auto* m = static_cast<PeerReceive*>(message);
      const std::string text(reinterpret_cast<const char*>(m->data), m->size);
      PeerPlayerInfo info;
      session->GetPeerInfo(m->sender, &info);
      Print(Narrow(info.name) + ": " + text);
      break;
    }
    case kPeerMsgEnumHostsResponse: {
      const auto* m = static_cast<PeerEnumHostsResponse*>(message);
      // The query goes out again and again while the list runs; each session is listed once.
      const std::string sender = Narrow(m->sender->hostname) + ":" + std::to_string(m->sender->port);
      {
        std::lock_guard guard(printLock);
        if (std::find(listedHosts.begin(), listedHosts.end(), sender) != listedHosts.end()) break;
        listedHosts.push_back(sender);
      }
      char text[400];
      std::snprintf(text, sizeof text, "%s %u/%u %u ms (%s:%u)", Narrow(m->desc->sessionName).c_str(),
                    m->desc->currentPlayers, m->desc->maxPlayers, m->roundTripMs,
                    Narrow(m->sender->hostname).c_str(), m->sender->port);
      Print(text);
      break;
    }
  }
  return kPeerOk;
}

bool SplitPort(const std::string& text, std::string* head, u32* port) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  *head = text.substr(0, colon);
  char* end = nullptr;
  const unsigned long value = std::strtoul(text.c_str() + colon + 1, &end, 10);
  if (*end || value == 0 || value > 0xFFFF) return false;
  *port = u32(value);
  return true;
}

// Sends each typed line to every other player until the input ends.
void Chat() {
  std::string line;
  while (std::getline(std::cin, line)) {
    session->SendTo(0, reinterpret_cast<const u8*>(line.data()), u32(line.size()), 0, nullptr, nullptr,
                    kSendGuaranteed | kSendNoComplete | kSendNoLoopback);
  }
}

int Usage() {
  std::fprintf(stderr,
               "usage: net_probe host <session>:<port> [player]\n"
               "       net_probe list [seconds]\n"
               "       net_probe join <address>:<port> <player>\n"
               "       net_probe --session host <port> <player>\n"
               "       net_probe --session join <address>:<port> <player>\n"
               "       net_probe lockstep host <port> <player> <players> <steps>\n"
               "       net_probe lockstep join <address>:<port> <player> <players> <steps>\n"
               "       net_probe lockstep hostile <address>:<port> <player> <players> <steps>\n");
  return 2;
}

// The session mode: the frame step on the main thread, typed lines queued to it.
std::mutex typedLock;
std::vector<std::string> typedLines;
std::atomic<bool> inputEnded{false};
bool tableChanged = false;
int sessionExit = -1;

std::string Narrow(const char16_t* text) { return Narrow(std::u16string(text ? text : u"")); }

void OnPlayerList(i32 slot, const char16_t*, void*) {
  if (slot < 0) tableChanged = true;
}
void OnPlayerJoined(i32, const char16_t* name, void*) { Print("joined: " + Narrow(name)); }
void OnPlayerLeft(i32, const char16_t* name, void*) { Print("left: " + Narrow(name)); }
void OnConnectResult(u32 result, void*) {
  char text[64];
  std::snprintf(text, sizeof text, "connect failed: 0x%08x", result);
  Print(result == 0 ? "connected" : text);
  if (result != 0) sessionExit = 1;
}
void OnChat(i32 slot, const char16_t* text, void*) {
  CNetSession& net = NetSession();
  const char16_t* name = slot >= 0 && slot < i32(kNetMaxPlayers) ? net.netPlayerTable[slot].name.Text() : u"?";
  Print(Narrow(name) + " : " + Narrow(text));
}

void PrintTable(CNetSession& net) {
  std::string line = "players:";
  const char* separator = " ";
  for (const CNetPlayerEntry& entry : net.netPlayerTable) {
    if (!(entry.state & kNetPlayerPresent)) continue;
    char state[16];
    std::snprintf(state, sizeof state, " 0x%02x", entry.state);
    line += separator + Narrow(entry.name.Text()) + state;
    separator = ", ";
  }
  Print(line);
}

void SendTyped(CNetSession& net, const std::string& line) {
  if (line == "/close") {
    net.SetFlags(NET_JOINS_CLOSED);
    return;
  }
  const std::u16string text = Wide(line);
  CNetSessionLockHold hold(net);
  for (u32 slot = 0; slot < kNetMaxPlayers; ++slot) {
    const CNetPlayerEntry& entry = net.netPlayerTable[slot];
    if ((entry.state & kNetPlayerPresent) && entry.id != net.netLocalPlayerId) SendChatText(i32(slot), text.c_str(), net);
  }
}

// "host <port>" or "join <address>:<port>" of the session modes.
struct ProbeRole {
  bool host = false;
  bool hostile = false;
  std::string address;
  u32 port = 0;
};

bool ParseRole(const std::string& role, const char* where, ProbeRole* out) {
  if (role == "host") {
    char* end = nullptr;
    out->host = true;
    out->port = u32(std::strtoul(where, &end, 10));
    return !*end && out->port != 0 && out->port <= 0xFFFF;
  }
  out->hostile = role == "hostile";
  return (role == "join" || out->hostile) && SplitPort(where, &out->address, &out->port);
}

// Starts the process's session and hosts or begins to join; 1 when that fails.
int EnterSession(const ProbeRole& role, const char* playerName) {
  CNetSession& net = NetSession();
  const std::u16string player = Wide(playerName);
  if (!StartNetSession(1, 0) || SelectServiceProvider(0, net) != kPeerOk) return 1;
  net.netApplicationGuid = ProbeApplication();
  if (role.host) {
    Print("hosting Game on port " + std::to_string(role.port));
    if (!HostSession(u"Game", player.c_str(), u"", role.port, net)) {
      std::fprintf(stderr, "cannot host on port %u\n", role.port);
      return 1;
    }
    return 0;
  }
  Print("joining " + role.address + ":" + std::to_string(role.port) + " as " + playerName);
  LockNetSession();
  SetJoinAddress(Wide(role.address).c_str(), role.port, player.c_str(), u"", 1, net);
  const bool started = StartHostEnumeration(net);
  UnlockNetSession();
  return started ? 0 : 1;
}

int RunSession(int argc, char** argv) {
  ProbeRole role;
  if (argc != 5 || !ParseRole(argv[2], argv[3], &role)) return Usage();
  CNetSession& net = NetSession();
  net.callbacks.playerList = &OnPlayerList;
  net.callbacks.playerJoined = &OnPlayerJoined;
  net.callbacks.playerLeft = &OnPlayerLeft;
  net.callbacks.connectResult = &OnConnectResult;
  net.callbacks.chat = &OnChat;
  if (EnterSession(role, argv[4]) != 0) return 1;
  std::thread reader([] {
    std::string line;
    while (std::getline(std::cin, line)) {
      std::lock_guard guard(typedLock);
      typedLines.push_back(line);
    }
    inputEnded = true;
  });
  reader.detach();
  while (sessionExit < 0) {
    NetworkFrameStep();
    if (tableChanged) {
      tableChanged = false;
      PrintTable(net);
    }
    std::vector<std::string> lines;
    {
      std::lock_guard guard(typedLock);
      lines.swap(typedLines);
    }
    for (const std::string& line : lines) SendTyped(net, line);
    if (inputEnded && lines.empty()) sessionExit = 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  CloseNetSession();
  std::fflush(stdout);
  std::_Exit(sessionExit);
}

// The lock-step mode: the logic passes run on the main thread at 20 per second, their interval
// nudged by the session's tick-rate sync.
constexpr u32 kProbeRate = 20;
constexpr u32 kProbePrintEvery = 10;
constexpr u32 kProbeCommandEvery = 7;

class ProbeClock final : public ILockStepClock {
 public:
  u32 LogicClock() override { return passes; }
  void AdjustTickInterval(i32 amount, i32 band) override {
    const i64 nominal = 1'000'000 / kProbeRate;  // microseconds
    const i64 low = nominal * 1000 / (1000 + band);
    const i64 high = nominal * 1000 / (1000 - band);
    const i64 next = intervalUs + intervalUs * amount / 1000;
    intervalUs = next < low ? low : next > high ? high : next;
  }
  u32 passes = 0;
  i64 intervalUs = 1'000'000 / kProbeRate;
};

class ProbeGame final : public IGameMessages {
 public:
  void ReceiveGameMessage(const u8* data, u32 length, i32 senderSlot) override {
    const u32 step = NetSession().lockStep.deliveredSteps + 1;
    auto mix = [&](u32 value) {
      for (int i = 0; i < 4; ++i) hash = (hash ^ u8(value >> (8 * i))) * 1099511628211ull;
    };
    mix(step);
    mix(u32(senderSlot));
    mix(length);
    for (u32 i = 0; i < length; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
    ++stepCommands;
    if (length == 3 && data[0] == 0 && data[1] == 168 && data[2] < names.size())
      Print(names[data[2]] + " left at step " + std::to_string(step));
  }
  void IssuePlayerLeftOrder(i32 gamePlayer) override {
    const u8 order[3] = {0, 168, u8(gamePlayer)};
    QueueLocalCommand(order, sizeof order);
  }
  i32 LocalGamePlayer() override { return GamePlayerOfPlayer(NetSession().netLocalPlayerId); }
  bool HasGamePlayer(i32 gamePlayer) override { return gamePlayer >= 0 && gamePlayer < i32(names.size()); }

  u64 hash = 14695981039346656037ull;
  u32 stepCommands = 0;
  std::vector<std::string> names;  // by game player
};

ProbeClock probeClock;
ProbeGame probeGame;

u32 OnHostChanged(u32, void*) {
  CNetSession& net = NetSession();
  CNetSessionLockHold hold(net);
  const i32 slot = SlotOfPlayer(net.netHostPlayerId, net);
  Print("host changed: " + (slot >= 0 ? Narrow(net.netPlayerTable[slot].name.Text()) : std::string("?")));
  return 1;
}

u32 PresentPlayers(CNetSession& net) {
  u32 count = 0;
  for (const CNetPlayerEntry& entry : net.netPlayerTable) count += (entry.state & kNetPlayerPresent) ? 1 : 0;
  return count;
}

// Game players by peer id, the same on every peer.
void StartProbeGame(CNetSession& net) {
  CNetSessionLockHold hold(net);
  std::vector<std::pair<u32, std::string>> players;
  for (const CNetPlayerEntry& entry : net.netPlayerTable)
    if (entry.state & kNetPlayerPresent) players.emplace_back(entry.id, Narrow(entry.name.Text()));
  std::sort(players.begin(), players.end());
  for (size_t i = 0; i < players.size(); ++i) {
    net.netGamePlayerMap.SetAt(players[i].first, u32(i));
    probeGame.names.push_back(players[i].second);
  }
  net.lockStep.stepLength = StepLengthAtRate(kProbeRate, net.lockStep.stepBase.load());
  MarkGameStarted(net);
  const u8 ready = 0xFC;
  QueueLocalCommand(&ready, 1, net);
}

// What a hostile player sends the host in one pass: damaged and cut messages of every kind,
// room messages naming slots past the table, and from its 40th hostile pass on a command
// message whose step count no host issued.
void SendHostilePass(CNetSession& net, u32 pass, u64* dice) {
  CNetSessionLockHold hold(net);
  platform::PeerSession* peer = net.Peer();
  if (!peer || net.netHostPlayerId == 0 || net.netHostPlayerId == 0xFFFFFFFF) return;
  auto next = [&] {
    *dice = *dice * 6364136223846793005ull + 1442695040888963407ull;
    return u32(*dice >> 33);
  };
  for (int i = 0; i < 20; ++i) {
    std::vector<u8> bytes(next() % 64);
    for (u8& b : bytes) b = u8(next());
    const u32 kind = next() % 3 == 0 ? (0x00010010u + (next() % 12 << 16)) : next() % 20;
    for (int b = 0; b < 4 && size_t(b) < bytes.size(); ++b) bytes[size_t(b)] = u8(kind >> (8 * b));
    // Slot words past the table in the room messages' first field.
    if (bytes.size() >= 8 && (kind & 0xFFFF) == 16) bytes[4] = u8(8 + next() % 248);
    peer->SendTo(net.netHostPlayerId, bytes.data(), u32(bytes.size()), 0, nullptr, nullptr, 0x8A);
  }
  if (pass < 40) return;
  const u8 command[4] = {0, 9, 9, 9};
  CRefPtr<CCommandPacket> packet = MakeCommandPacket(net.netLocalPlayerId, command, sizeof command);
  const CCommandPacket* packets[1] = {packet.Get()};
  CPayloadCodec codec;
  std::vector<u8> message;
  if (BuildCommandMessage(kMsgPlayerCommands, 100000 + pass, 0x7FFFFFF0u, packets, 1,
                          net.callbacks.messageStreamMode, codec, &message))
    peer->SendTo(net.netHostPlayerId, message.data(), u32(message.size()), 0, nullptr, nullptr, 0x8A);
}

int RunLockStep(int argc, char** argv) {
  ProbeRole role;
  if (argc != 7 || !ParseRole(argv[2], argv[3], &role)) return Usage();
  const u32 players = u32(std::strtoul(argv[5], nullptr, 10));
  const u32 steps = u32(std::strtoul(argv[6], nullptr, 10));
  if (players < 1 || players > kNetMaxPlayers || steps == 0) return Usage();
  CNetSession& net = NetSession();
  net.logicClock = &probeClock;
  net.game = &probeGame;
  net.callbacks.connectResult = &OnConnectResult;
  net.callbacks.hostChanged = &OnHostChanged;
  if (EnterSession(role, argv[4]) != 0) return 1;
  bool running = false;
  u32 printedStep = 0;
  u32 commands = 0;
  u32 linger = 0;
  u32 hostilePasses = 0;
  u64 dice = 0x9E3779B97F4A7C15ull;
  auto due = std::chrono::steady_clock::now();
  while (sessionExit < 0) {
    NetworkFrameStep();
    if (!running && PresentPlayers(net) == players) {
      StartProbeGame(net);
      running = true;
      Print("game started with " + std::to_string(players) + " players");
    }
    if (running) {
      const u32 delivered = net.lockStep.deliveredSteps;
      if (delivered != printedStep) {
        printedStep = delivered;
        if (delivered % kProbePrintEvery == 0 && delivered <= steps) {
          char line[128];
          std::snprintf(line, sizeof line, "step %u: %u commands, hash %016llx", delivered, probeGame.stepCommands,
                        static_cast<unsigned long long>(probeGame.hash));
          Print(line);
        }
        probeGame.stepCommands = 0;
      }
      // A little longer than the last step, so the others get theirs before this one leaves.
      if (!role.hostile && delivered >= steps && ++linger > kProbeRate) sessionExit = 0;
      if (role.hostile && delivered >= 10) {
        SendHostilePass(net, hostilePasses++, &dice);
        const i32 self = SlotOfPlayer(net.netLocalPlayerId, net);
        if (!net.IsActive() || self < 0 || !(net.netPlayerTable[self].state & kNetPlayerPresent) ||
            (net.netPlayerTable[self].state & kNetPlayerLeft)) {
          Print("removed");
          sessionExit = 0;
        } else if (hostilePasses > 60 * kProbeRate) {
          sessionExit = 1;
        }
      }
      if (probeClock.passes % kProbeCommandEvery == 0) {
        const i32 self = GamePlayerOfPlayer(net.netLocalPlayerId, net);
        const u8 command[4] = {0, u8(self), u8(commands), u8(commands >> 8)};
        if (QueueLocalCommand(command, sizeof command, net)) ++commands;
      }
    }
    ++probeClock.passes;
    due += std::chrono::microseconds(probeClock.intervalUs);
    std::this_thread::sleep_until(due);
  }
  CloseNetSession();
  std::fflush(stdout);
  std::_Exit(sessionExit);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "--session") return RunSession(argc, argv);
  if (command == "lockstep") return RunLockStep(argc, argv);
  std::unique_ptr<PeerSession> peer = CreatePeerSession();
  session = peer.get();
  if (peer->Initialize(nullptr, &Handle, 0) != kPeerOk) return 1;
  if (command == "host" && (argc == 3 || argc == 4)) {
    std::string name;
    u32 port = 0;
    if (!SplitPort(argv[2], &name, &port)) return Usage();
    PeerPlayerInfo info;
    info.name = Wide(argc == 4 ? argv[3] : "Host");
    peer->SetPeerInfo(info);
    PeerApplicationDesc desc;
    desc.flags = kSessionMigrateHost;
    desc.application = ProbeApplication();
    desc.maxPlayers = kPeerMaxPlayers;
    desc.sessionName = Wide(name);
    PeerAddress device;
    device.port = port;
    Print("hosting " + name + " on port " + std::to_string(port));
    const u32 result = peer->Host(desc, device);
    if (result != kPeerOk) {
      std::fprintf(stderr, "cannot host: 0x%08x\n", result);
      return 1;
    }
    Chat();
  } else if (command == "join" && argc == 4) {
    std::string address;
    u32 port = 0;
    if (!SplitPort(argv[2], &address, &port)) return Usage();
    PeerPlayerInfo info;
    info.name = Wide(argv[3]);
    peer->SetPeerInfo(info);
    PeerApplicationDesc desc;
    desc.application = ProbeApplication();
    PeerAddress host;
    host.hostname = Wide(address);
    host.port = port;
    Print("joining " + address + ":" + std::to_string(port) + " as " + argv[3]);
    PeerHandle handle = 0;
    const u32 result = peer->Connect(desc, host, nullptr, nullptr, &handle);
    if (result != kPeerPending) {
      std::fprintf(stderr, "cannot join: 0x%08x\n", result);
      return 1;
    }
    Chat();
  } else if (command == "list" && argc <= 3) {
    const int seconds = argc == 3 ? std::atoi(argv[2]) : 2;
    const u32 listMs = u32(seconds > 0 ? seconds : 1) * 1000;
    PeerApplicationDesc desc;
    desc.application = ProbeApplication();
    PeerHandle handle = 0;
    // A single query is lost whenever a host's enumeration socket overflows (other programs
    // on this machine may flood the shared port), so it is sent again every quarter second.
    if (peer->EnumHosts(desc, nullptr, nullptr, listMs / kListRetryMs, kListRetryMs, kListRetryMs, nullptr,
                        &handle) != kPeerPending)
      return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(listMs));
  } else {
    return Usage();
  }
  peer->Close(0);
  return 0;
}
