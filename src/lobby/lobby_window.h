// CLobbyWindow: the lobby client the online screens talk to. It fills PVClient's events with
// the lobby's reactions and keeps what those screens show: the users, games and channels the
// server lists, the ignore list and the messages queued for the server selection screen.
// The process keeps one active window (ActiveLobbyWindow); while a race for the fastest server
// runs, further windows wait in PendingLobbyWindows and the first one that receives a login
// answer becomes the active one.
//
// Main thread only, as PVClient. Lists: a hostile server can grow each one with its lines, so
// every list has a cap beyond which an addition is dropped (the event still answers 1).
// Lifetime: counted references. A window whose last reference goes inside its own socket
// event (a racing window that failed, or one a refusal dropped) is freed only after that
// notification returns (RetireAfterLobbyNotification).
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/strings.h"
#include "lobby/lobby_client.h"
#include "lobby/server_list.h"
#include "net/net_players.h"
#include "platform/async_socket.h"
#include "platform/types.h"

// One entry of the users, games and channels lists and of the message queue. In the users
// list the flag is 1 for a user whose mark differs from the own mark.
struct CLobbyName {
  CWideString name;
  u32 flag = 0;
};
using CLobbyNameArray = CGrowArray<CLobbyName, CUnsavedRecordTraits<CLobbyName>>;

inline constexpr i32 kMaxLobbyUsers = 4096;
inline constexpr i32 kMaxLobbyChannels = 1024;
inline constexpr i32 kMaxLobbyListedGames = kMaxLobbyGames;
inline constexpr i32 kMaxLobbyIgnored = 1024;
// Equal texts are queued once, so only distinct messages count against this.
inline constexpr i32 kMaxLobbyMessages = 32;
inline constexpr u16 kLobbyServerPort = 17171;
// "/playi" confirms a lobby game this long after it started.
inline constexpr u32 kPlayingReportDelayMs = 300000;

class CLobbyWindow;

// The lobby window's task in the network step: the playing report of a lobby game.
class CPlayingReportTask : public CSessionTimer {
 public:
  explicit CPlayingReportTask(CLobbyWindow& window) : owner(window) {}
  u32 IsDue() override;
  u32 Fire() override;

 private:
  CLobbyWindow& owner;
};

class CLobbyWindow : public PVClient, public CRefCounted {
 public:
  explicit CLobbyWindow(platform::ISocketLayer& sockets = platform::SystemSockets());
  ~CLobbyWindow() override;

  i32 OnLoginResult(i32 result, const char16_t* text) override;
  i32 OnConnectFailed(i32 error) override;
  // The server refused the identification block (the Parts' OnClientRefused).
  i32 OnServerDisconnect(i32 code, const char16_t* text) override;
  // The server closed the connection (OnConnectionLost).
  i32 OnConnectionClosed(i32 error) override;
  // A "send" line, or an "error" line with an empty user (OnChatMessage).
  i32 OnChannelText(const char16_t* user, const char16_t* message) override;
  // OnWhisper: outgoing 0 for a whisper received, else the confirmation of one sent.
  i32 OnPrivateMessage(const char16_t* user, const char16_t* message, i32 outgoing) override;
  i32 OnAdminMessage(const char16_t* text) override;
  i32 OnServerInfo(const char16_t* text) override;
  i32 OnChannelAdded(const char16_t* channel) override;
  i32 OnGameAdded(const char16_t* game) override;
  i32 OnUserEntered(const char16_t* user, const char16_t* origin, u32 userClassOf) override;
  i32 OnUserLeft(const char16_t* user, const char16_t* destination) override;
  i32 OnChannelRemoved(const char16_t* channel) override;
  i32 OnGameRemoved(const char16_t* game) override;
  i32 OnChannelJoined(const char16_t* channel) override;
  // The ladder page over the open screen.
  i32 OnLadderReceived() override;
  // The server accepted the game the user creates: the setup hosts it.
  i32 OnHostGameResult(i32) override;
  // 0 joined: the setup joins the listed game of that name at its host; 1 no such game,
  // 2 password refused: a chat line each.
  i32 OnJoinGameResult(i32 result) override;
  i32 OnReserved1(i32) override { return 1; }
  i32 OnReserved2(i32) override { return 1; }
  // A user's record arrived: the user-information page shows it.
  i32 OnWhoisResult(i32) override;
  // OnServerCounts: the counters line; 0 without an open online screen.
  i32 OnServerStatistics(u32 a, u32 b, u32 c, u32 d, u32 e, u32 f, u32 g, u32 h,
                         u32 i) override;

  // Connects to host on port with the name and password given, after storing the
  // identification block; a Connect that cannot start acts as a failed connection.
  i32 ConnectToServer(const u8* identification, u32 size, const char16_t* host, u16 port,
                      const char16_t* user, const char16_t* passwordText);
  // The ignore list (names without regard to case); false when it is full.
  bool Ignore(const CWideString& name);
  bool IsIgnored(const CWideString& name) const;
  // False when name is not ignored.
  bool Unignore(const CWideString& name);
  // Empties the users, games and channels lists.
  void EmptyLists();
  // Appends text to the queue unless an equal text is queued or the queue is full.
  void QueueMessage(const CWideString& text);

  // The reports of a lobby game (lobby_reports.cpp). The two task operations run in the
  // network step, on the logic thread during a game: off the main thread they never touch the
  // client, but hand the report over to the main thread (HandOver, RunHandedOver).
  i32 IsPlayingReportDue() const;
  i32 RunPlayingReport();
  // The game result (-1..2) sent, then back to the channel; main thread.
  i32 SendResultAndRejoin(i32 result);
  // Any thread: queues a game result, or kHandOverPlayingReport, for the main thread and
  // wakes it through the socket window.
  void HandOver(i32 report);
  i32 RunHandedOver() override;

  CLobbyServerArray servers;  // of the server selection screen
  CLobbyNameArray messageQueue;
  CLobbyNameArray users;
  CLobbyNameArray games;
  CLobbyNameArray channels;
  CLobbyNameArray ignoreList;  // flag 1: silenced
  // Written on the main thread, read by the task on the logic thread.
  std::atomic<u32> gameStartTime{0};
  CPlayingReportTask playingReport{*this};
  CWideString whisperTarget;
  // The list the lobby screen shows: 0 users, 1 channels, 2 games; -1 none.
  i32 currentList = -1;
  i32 firstLoginAnswer = 1;

 private:
  std::mutex handOverLock;
  std::vector<i32> handedOver;
};

inline constexpr i32 kHandOverPlayingReport = 0x100;

using CLobbyClientArray = CGrowArray<CLobbyWindow*, CUnsavedRecordTraits<CLobbyWindow*>>;

// The active window (null: none). Setting takes a reference and releases the previous one.
CLobbyWindow* ActiveLobbyWindow();
void SetActiveLobbyWindow(CLobbyWindow* window);
// The active window exists and its socket is open: a screen left for the lobby can go back to it.
bool LobbyHoldsConnection();
// The racing windows; each element holds one reference.
CLobbyClientArray& PendingLobbyWindows();
// Appends window, taking over the caller's reference.
void AddPendingLobbyWindow(CLobbyWindow* window);
void EmptyPendingLobbyWindows();
// 1 from the moment the server selection starts connecting.
extern i32 LobbyConnecting;
// Releases the active and racing windows (tests, shutdown).
void ReleaseLobbyWindows();
