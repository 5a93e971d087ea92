// A lobby server of our own: POSIX TCP and epoll on one thread, the password work on a few
// workers (password_checks.h). It takes the client information block (or refuses it when
// told), answers logins of the accounts it holds or that clients create, and sends the login
// answer block with the welcome text, the counters, the name lists, the class, the channel
// and the banners of a folder (by GUID when the client holds them). Then it serves the lines: channels and their users, chat and whispers, hosted games
// with their confirmations, ladders and user records (lobby_lines.cpp). Accounts keep only
// Argon2id hashes of their passwords (libsodium's string form), in memory and, when an
// accounts file is named, in that file, one "NAME HASH" line each (a line of a name alone
// is an account that takes any password); accounts clients create are appended to it.
// Passwords are never printed.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lobby_server/channel_roster.h"
#include "lobby_server/lobby_records.h"
#include "lobby_server/password_checks.h"
#include "platform/types.h"

namespace lobby_server {

struct Options {
  std::string bind = "127.0.0.1";
  u16 port = 17171;  // 0: any free port
  // A client information block is refused with this code and key when the code is not 0.
  u32 refuseCode = 0;
  std::string refuseKey;
  // "NAME" accepts any password for NAME; "NAME:PASSWORD" only that one.
  std::vector<std::string> accounts;
  std::string accountsFile;
  std::string bannersFolder;  // up to two *.tex files, in name order
  std::string welcome = "Welcome to the demo lobby";
  std::string channel = "#Lobby";
  std::string laddersFile;  // see lobby_records.h
  std::string whoisFile;
  // A public server's door: connections from one address, and how long a connection may stay
  // without logging in.
  // Clients served at once; more are turned away at the door.
  u32 maxConnections = 512;
  u32 maxConnectionsPerAddress = 8;
  u32 loginTimeoutMs = 15000;
  // Accounts one address may create within the window.
  u32 accountsPerAddress = 5;
  u32 accountWindowMs = 10 * 60 * 1000;
  // Password work runs on these threads (0: as many as WorkersForProcessors gives); one
  // address starts at most this many a second.
  u32 passwordWorkers = 0;
  u32 passwordChecksPerAddress = 5;
};

// Frames a client may send: 5 bytes to 64 KiB.
inline constexpr u32 kMaxClientFrame = 64u << 10;
// A line a client may send, without its zero byte; a longer one closes the connection.
inline constexpr size_t kMaxClientLine = 4096;
// Channels and games the server holds at once; more are refused with an error line.
inline constexpr size_t kMaxChannels = 64;
inline constexpr size_t kMaxGames = 256;
// The longest account name: what the client's login block can carry.
inline constexpr size_t kMaxAccountName = 1022;
// A name the accounts file and the lines can hold back as it was sent: 1 to kMaxAccountName
// bytes of 8-bit text, no control character, space, quote or byte the code page leaves empty.
bool IsAccountName(const std::string& name);
// What a client sent as part of one line of the server's log: its first 64 bytes, control
// characters as '?', so that no client writes lines of its own into the log.
std::string Printable(const std::string& text);
// A line the server sends, without its zero byte: a client closes the connection on a longer
// one, so a ladder or a record sends only the rows and entries that fit.
inline constexpr size_t kMaxServerLine = 64u << 10;
// Bytes waiting for a client that does not read; past them the client is dropped.
inline constexpr size_t kMaxQueuedOutput = 1u << 20;
// Lines a client did not ask for are sent once they have waited this long or grown this much.
inline constexpr u64 kBatchMs = 50;
inline constexpr size_t kBatchedOutput = 16u << 10;

struct Banner {
  u8 guid[16] = {};
  std::vector<u8> bytes;
};

struct Connection;

class Server {
 public:
  explicit Server(Options options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds and listens; false with the reason in Error() (also for a ladder or whois file that
  // cannot be read).
  bool Listen();
  u16 Port() const { return port; }
  const std::string& Error() const { return error; }
  // Serves until stop is set (checked every 20 ms).
  void Run(const std::atomic<bool>& stop);
  // One round of poll with the time-out given.
  void Step(int timeoutMs);

  // What a person watching the server reads, one line each.
  void SetOutput(std::function<void(const std::string&)> output);
  // Sees every frame's body as received (tests compare the client's blocks with it).
  void SetFrameObserver(std::function<void(const std::vector<u8>& body)> observer);
  // A line of the server's console: "admin TEXT" and "info TEXT" go to every logged-in
  // client; false for anything else. From the thread that runs the server only.
  bool ConsoleLine(const std::string& line);

  // Frames received so far, over all connections.
  u32 FramesReceived() const { return framesReceived; }
  // Password checks and hashes handed to the workers whose outcome a round has not taken yet.
  u32 PasswordWorkPending() const { return checks->Pending(); }

  // The blocks this server sends, for the tests and the fuzz seeds.
  static std::vector<u8> ClientInfoAnswer(u32 code, const std::string& text);
  std::vector<u8> LoginAnswer(const std::string& user, const std::vector<Banner>& held) const;
  static std::vector<u8> LoginRefusal(u32 code, const std::string& text);

 private:
  void Accept();
  // Puts the connection's socket in the event set, for reading and, when asked, writing.
  void Watch(Connection& connection, bool writable);
  // False when the connection must close.
  bool Receive(Connection& connection);
  bool HandleFrame(Connection& connection, const std::vector<u8>& body);
  bool HandleLogin(Connection& connection, const std::vector<u8>& plain);
  // False when the connection must close.
  bool StartPasswordWork(Connection& connection, PasswordJob job, const std::vector<Banner>& held);
  void FinishPasswordWork();
  void AcceptLogin(Connection& connection, const std::string& user, const std::vector<Banner>& held);
  void Queue(Connection& connection, const std::vector<u8>& body);
  bool FlushDue(const Connection& connection, u64 nowMs) const;
  bool Flush(Connection& connection);
  void Print(const std::string& line);
  void LoadBanners();
  // The lines (lobby_lines.cpp).
  bool ReceiveLines(Connection& connection);
  void HandleLine(Connection& connection, const std::string& line);
  void Arrive(Connection& connection);
  void Depart(Connection& connection);
  void Send(Connection& connection, const std::string& line);
  void SendToChannel(const std::string& channel, const std::string& line, const Connection* except);
  void SendToAll(const std::string& line);
  Connection* FindUser(const std::string& user);
  HostedGame* FindGame(const std::string& name);
  void EnterChannel(Connection& connection, const std::string& channel, const std::string& from);
  void ListChannelUsers(Connection& connection);
  // Moves the connection to the channel ("" for none), keeping the roster.
  void SetChannel(Connection& connection, const std::string& channel);
  void LeavePlace(Connection& connection, const std::string& to);
  void JoinChannelLine(Connection& connection, const std::string& channel);
  void ChannelTextLine(Connection& connection, const std::string& text);
  void PrivateMessageLine(Connection& connection, const std::vector<std::string>& args);
  void HostLine(Connection& connection, const std::vector<std::string>& args);
  void JoinGameLine(Connection& connection, const std::vector<std::string>& args);
  void WhoisLine(Connection& connection, const std::string& user);
  void UpdateLine(Connection& connection, const std::vector<std::string>& args);
  void LadderLine(Connection& connection, int kind);
  // What the client's counters line shows: the users its list holds (those of its channel) of
  // all online, the games listed open of all listed, the channels.
  struct Counters {
    u32 listed = 0;
    u32 online = 0;
    u32 channels = 0;
    u32 running = 0;
    u32 open = 0;
  };
  Counters CountersFor(const std::string& channel) const;
  void StatisticsLine(Connection& connection);

  Options options;
  int listener = -1;
  int events = -1;  // epoll: the listener, the password outcomes and every connection
  // What an event carries for the two that are not connections (whose ids start at 1).
  static constexpr u32 kListenerEvent = 0;
  static constexpr u32 kPasswordEvent = 0xFFFFFFFFu;
  u16 port = 0;
  std::string error;
  std::function<void(const std::string&)> output;
  std::function<void(const std::vector<u8>&)> frameObserver;
  // Reads the accounts file; false with the reason in error.
  bool LoadAccounts();
  void AddAccount(const std::string& user, const std::string& hash);

  std::map<std::string, std::string> passwords;  // name -> Argon2id hash; open accounts absent
  std::map<std::string, bool> open;              // names that take any password
  std::map<u32, std::vector<u64>> accountsCreated;  // by address: when, within the window
  std::map<u32, std::vector<u64>> checksStarted;    // by address: when, within the last second
  std::map<u32, std::vector<Banner>> pendingBanners;  // by connection, while its login is checked
  std::unique_ptr<PasswordChecks> checks;
  std::vector<Banner> banners;
  std::vector<std::string> channels;  // the default one first
  ChannelRoster roster;
  std::vector<HostedGame> games;
  std::vector<LadderEntry> ladders[3];
  std::map<std::string, WhoisRecord> records;
  std::vector<std::unique_ptr<Connection>> connections;
  u32 nextConnection = 1;
  u32 framesReceived = 0;
};

}  // namespace lobby_server
