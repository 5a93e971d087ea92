// PVClient: the client of the online lobby service. It owns one TCP connection to a lobby
// server, logs in with the four-block exchange, then carries zero-terminated text lines, and
// reports everything the server says through 22 event operations that a derived class (the
// lobby window) implements. It shows nothing itself.
//
// Threads: none of its own. The socket reports as messages of a hidden window, so every
// operation and event runs on the main thread inside the message pump; a call from another
// thread is refused with a trace line. Several clients may live at once: nothing is shared
// between them but SocketWindowMap (window handle to client).
//
// Connection states (loginState): 1 connecting and sending the client information, 4 waiting
// for its answer, 5 sending the login block, 7 waiting for the login answer, 0 logged in and
// carrying lines, 2 after a "bin" line.
//
// Safety: the password travels in the login block as the server reads it (inside the zlib
// body, over plain TCP: the lobby runs on loopback or a trusted LAN). It is never traced, and
// the member and every buffer that held it are zeroed once the login block has gone.
#pragma once

#include <vector>

#include "core/grow_array.h"
#include "core/string_arrays.h"
#include "core/strings.h"
#include "lobby/byte_queue.h"
#include "lobby/ladder_table.h"
#include "lobby/whois_record.h"
#include "platform/async_socket.h"
#include "platform/types.h"
#include "platform/window.h"

class CTexture;
struct LobbyLoginAnswer;

struct LobbyGuid {
  u8 bytes[16] = {};
  bool IsNull() const;
  bool operator==(const LobbyGuid&) const = default;
};

// "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", lower case, no braces.
CNarrowString GuidToText(const LobbyGuid& guid);
// The null GUID unless all 11 fields are read.
LobbyGuid TextToGuid(const char* text);
i32 IsGuidDifferent(const LobbyGuid& a, const LobbyGuid& b);

// One hosted game. Copies share the strings by reference count.
struct CGameListEntry {
  LobbyGuid guid;
  CWideString name;      // the key: exact, case-sensitive
  CWideString password;  // empty in listed games
  u32 hostAddress = 0;   // in currentGame: 0 while no join is pending
};

struct LobbyRoomSlot {
  char16_t name[256] = {};  // empty: a free slot
  u32 result = 0;
};

// Window messages of the socket window.
inline constexpr u32 kLobbyHostLookupMessage = 0x500;
inline constexpr u32 kLobbyConnectMessage = 0x502;
inline constexpr u32 kLobbySocketMessage = 0x505;
// Posted from another thread: the main thread runs RunHandedOver.
inline constexpr u32 kLobbyHandOverMessage = 0x506;

// OnConnectionClosed codes of our own, beyond the socket library's: the client closed the
// connection because the server broke the framing.
inline constexpr i32 kLobbyCloseBadFrameLength = 20001;  // a length below 5 or above 4 MiB
inline constexpr i32 kLobbyCloseLineTooLong = 20002;     // over 64 KiB without its zero byte
inline constexpr u32 kMaxLobbyLine = 64u << 10;
// A "bin" line may announce a block of up to 1 MiB; it is read and dropped.
inline constexpr i32 kMaxLobbyAnnouncedBlock = 1 << 20;
// Games a server may list at once; a "$play" line beyond them stores nothing.
inline constexpr i32 kMaxLobbyGames = 4096;

// OnLoginResult's code for a login answer that cannot be read (cut, damaged, unterminated
// name list, banner too large or not a texture); its text is empty.
inline constexpr i32 kLobbyUnreadableAnswer = -1;

class PVClient {
 public:
  explicit PVClient(u32 protocolMode, platform::ISocketLayer& sockets = platform::SystemSockets());
  PVClient(const PVClient&) = delete;
  PVClient& operator=(const PVClient&) = delete;
  virtual ~PVClient();

  // Stores the client information block (with a u32 length prefix counting itself) and
  // creates the hidden socket window; 0 when the window cannot be made.
  virtual i32 CreateSocketWindow(const u8* info, u32 size, u32 instance);
  // Closes a socket still open, starts the host lookup; 1 when it started.
  virtual i32 Connect(const char16_t* host, u16 port, const char16_t* user,
                      const char16_t* passwordText, u32 unused);
  virtual i32 CreateAccount(const char16_t* user, const char16_t* passwordText,
                            const char16_t* email, u32 number, const char16_t* location,
                            u8 gender, u8 age, const char16_t* description);
  virtual i32 Login(const char16_t* user, const char16_t* passwordText);
  // Cancels a pending lookup and closes the socket; always 1.
  virtual i32 Disconnect();
  virtual const u8* GetClientInfo(u32* size);
  virtual i32 ReleaseClientInfo();
  // Places kept for derived classes; the lobby window does not replace them.
  virtual i32 Spare1() { return 0; }
  virtual i32 Spare2() { return 0; }
  virtual i32 Spare3() { return 0; }
  virtual i32 Spare4() { return 0; }
  virtual i32 Spare5() { return 0; }
  virtual i32 IsOutOfGame();
  virtual u32 GetGameState();
  virtual i32 Spare6() { return 0; }
  // The commands (client_commands.cpp). Each queues its line and sends the queue; the result
  // is the send's (1, or 0 after a socket error other than "would block") unless refused.
  virtual i32 SendJoin(const char16_t* channel);
  virtual i32 SendText(const char16_t* text);
  virtual i32 SendPrivateMessage(const char16_t* recipient, const char16_t* text);
  // Kind 0 overall, 1 monthly, 2 weekly; any other kind sends nothing and answers 0.
  virtual i32 SendLadderRequest(u32 kind, u32 unused);
  // Hosting; refused (0) before the login is over or for a name or password over 254 bytes.
  virtual i32 SendPlays(const char16_t* game, const char16_t* gamePassword, const LobbyGuid& guid);
  // Joining a listed game (exact name); refused (0) for a game not in games.
  virtual i32 SendPlayc(const char16_t* game, const char16_t* gamePassword, const LobbyGuid& guid);
  // The hosted game starts; only from gameState 21.
  virtual i32 SendPlaysNarrow();
  virtual i32 SendPlayi();
  // The result in roomPlayers[0].result (0 defeat, 1 victory, 2 neither, else none), then
  // back to the channel: both lines in one send.
  virtual i32 SendGameResult();
  virtual i32 SpareWithValue1(u32) { return 0; }
  virtual i32 SpareWithValue2(u32) { return 0; }
  // One received line (UTF-16), without its terminator; flags is 1 for the inner part of a
  // "/$" or "/&" line (server_lines.cpp). 1 handled or ignored; see there for the others.
  virtual i32 ParseServerLine(const char16_t* line, u32 flags);
  // Write notification.
  virtual i32 PumpSendQueue();
  // Read notification: text lines in state 0, a framed block in states 4 and 7.
  virtual i32 ReadBinary();
  virtual i32 SendWhois(const char16_t* user);
  // The line carries the age before the gender; each written with two digits at least.
  virtual i32 SendUpdate(const char16_t* email, u32 number, const char16_t* location, u8 gender,
                         u8 age, const char16_t* description);

  // The events, raised on the main thread; texts are valid for the call only.
  virtual i32 OnLoginResult(i32 result, const char16_t* text) = 0;
  virtual i32 OnConnectFailed(i32 error) = 0;
  virtual i32 OnServerDisconnect(i32 code, const char16_t* text) = 0;
  virtual i32 OnConnectionClosed(i32 error) = 0;
  virtual i32 OnChannelText(const char16_t* user, const char16_t* message) = 0;
  virtual i32 OnPrivateMessage(const char16_t* user, const char16_t* message, i32 outgoing) = 0;
  virtual i32 OnAdminMessage(const char16_t* text) = 0;
  virtual i32 OnServerInfo(const char16_t* text) = 0;
  virtual i32 OnChannelAdded(const char16_t* channel) = 0;
  virtual i32 OnGameAdded(const char16_t* game) = 0;
  virtual i32 OnUserEntered(const char16_t* user, const char16_t* origin, u32 userClassOf) = 0;
  virtual i32 OnUserLeft(const char16_t* user, const char16_t* destination) = 0;
  virtual i32 OnChannelRemoved(const char16_t* channel) = 0;
  virtual i32 OnGameRemoved(const char16_t* game) = 0;
  virtual i32 OnChannelJoined(const char16_t* channel) = 0;
  virtual i32 OnLadderReceived() = 0;
  virtual i32 OnHostGameResult(i32 result) = 0;
  virtual i32 OnJoinGameResult(i32 result) = 0;
  virtual i32 OnReserved1(i32) = 0;
  virtual i32 OnReserved2(i32) = 0;
  virtual i32 OnWhoisResult(i32) = 0;
  virtual i32 OnServerStatistics(u32 a, u32 b, u32 c, u32 d, u32 e, u32 f, u32 g, u32 h,
                                 u32 i) = 0;

  // On the main thread, after another thread posted kLobbyHandOverMessage to the socket
  // window: the derived class runs what was handed over to it.
  virtual i32 RunHandedOver() { return 1; }

  // The text as one line, unchanged but for the 8-bit conversion.
  i32 SendRawText(const char16_t* text);
  // The rest of a ladder line into ladderRows; 0 (rows kept) when its index names no ladder.
  i32 ParseLadderLine(const char16_t* text);

  // Queues a line (its bytes and a zero byte) to be sent.
  void AppendText(const CNarrowString& line);
  // Sends what the socket takes of the queue; 0 after an error other than "would block".
  i32 SendTextQueue();
  // Reads everything the socket holds into textIn (the bytes of a block a "bin" line
  // announced into binaryIn); 0 when it closed or failed.
  i32 ReceiveText();
  // Cuts the whole lines out of textIn and hands each to ParseServerLine, in order; in state 2
  // the announced block's bytes are taken first.
  void HandleReceivedLines();
  i32 BeginBinaryReceive(u32 size);
  i32 ContinueBinaryReceive();
  i32 SendBinary(const u8* bytes, u32 size);
  i32 ContinueBinarySend();
  // 1 accepted; 0 refused, after OnServerDisconnect.
  i32 CheckClientInfoAnswer(const u8* body, u32 size);
  // The handshake's login block (plain body) into out; 1.
  i32 BuildLoginBlock(std::vector<u8>& out);
  // Handles a login answer body; for a refusal the event's result, else 1.
  i32 ParseBinaryBlock(const u8* body, u32 size);

  // The window procedure of the socket windows.
  static platform::LResult SocketWindowProc(platform::WindowHandle window, u32 message,
                                            platform::WParam wParam, platform::LParam lParam);

  u32 loginState = 0;
  u32 gameState = 0;
  LadderRow ladderRows[kLadderRows];
  u32 ladderKind = 0;
  LobbyRoomSlot roomPlayers[16];
  CGameListEntry currentGame;
  CGrowArray<CGameListEntry, CUnsavedRecordTraits<CGameListEntry>> games;
  CTexture* bannerTextures[2] = {};
  CWideString userName;
  CWideString password;
  std::vector<u8> clientInfo;
  u32 clientInfoSize = 0;
  platform::WindowHandle window = 0;
  platform::SocketHandle socket = platform::kInvalidSocket;
  u8 serverAddress[16] = {};
  u32 hostLookup = 0;
  u8 hostEntry[1024] = {};
  CWideString serverHost;
  CWideString welcomeText;
  CWideString channelName;
  CWideString joinGameName;
  u16 serverPort = 0;
  u32 statusPlayers2 = 0;
  u32 statusChannels = 0;
  u32 statusPlayers1 = 0;
  u32 statusGames2 = 0;
  u32 statusGames1 = 0;
  u32 userClass = 0;
  CWideStringArray nameListA;
  CWideStringArray ladderNames;
  CWhoisRecord whoisRecord;
  CBinaryBuffer binaryIn;
  CBinaryBuffer binaryOut;
  CByteQueue textIn;
  CByteQueue textOut;
  CNarrowString serverMessage;
  // The client GUID: the program's build id until a game is hosted or joined.
  LobbyGuid gameGuid;
  CWideString languageVersion;  // the translated language version the login was made with
  std::vector<LobbyGuid> bannerGuids;
  u32 bannerCount = 0;

 protected:
  // False, with a trace line, off the main thread.
  bool OnMainThread(const char* operation) const;

 private:
  // The lines with records of their own (game_lines.cpp).
  i32 ParseListLine(CWideString& line, bool adds, u32 flags);
  i32 ParseGameAdded(CWideString& line);
  i32 ParseGameRemoved(CWideString& line);
  i32 ParseHostConfirmation(CWideString& line);
  i32 ParseJoinConfirmation(CWideString& line);
  i32 ParseLadderWord(const CWideString& word, CWideString& line);
  i32 ParseWhois(CWideString& line);
  i32 ParseBinaryAnnouncement(CWideString& line);
  // Of count bytes, those the announced block still misses go into binaryIn; the number taken.
  u32 TakeAnnouncedBytes(const u8* bytes, u32 count);
  void EmptyRoomNames();
  // Appends the line and sends the queue.
  i32 SendLine(const CNarrowString& line);
  // "/playi"'s four arguments, shared by the game result lines.
  bool AppendCurrentGameArguments(CNarrowString& line);

  platform::LResult OnHostFound();
  platform::LResult OnConnected();
  platform::LResult OnSocketEvent(u32 event, i32 error);
  // The 4-byte read of a frame's length; remembers that binaryIn holds a length, not a body.
  i32 BeginFrameReceive();
  i32 ReadFrame();
  i32 HandleFrameBody();
  // Sends a login block body of Login or CreateAccount and awaits the answer.
  i32 SendLoginBlock(const char16_t* user, const char16_t* passwordText,
                     const std::vector<u8>& details);
  void AppendBanners(std::vector<u8>& body) const;
  void CloseForFault(i32 code);
  void Rearm(u32 events);
  // Zeroes the password and the sent block once the login block has gone.
  void WipeSentLogin();
  void StoreAnswer(LobbyLoginAnswer& answer);
  void StoreBanner(int slot, const std::vector<u8>& bytes, const LobbyGuid& guid, bool sent);
  void GatherBanners();

  platform::ISocketLayer* sockets = nullptr;
  bool binaryInHoldsLength = false;
};

// The client's debug trace: goes to the sink when one is set, else nowhere. Never given a
// secret.
void PVClientTrace(const char* format, ...);
using LobbyTraceSink = void (*)(const char* text);
void SetLobbyTraceSink(LobbyTraceSink sink);
