// The transport's rules, where only a scripted socket can make them show: sends that take a
// few bytes at a time, reads that come in chosen chunks, and notifications delivered by hand.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "core/memory_stream.h"
#include "core/translation.h"
#include "lobby_fixture.h"
#include "data_writers/lan_writer.h"
#include "support/stream_buffers.h"
#include "support/lobby_block_bytes.h"

namespace {

using lobby_test::CRecordingClient;
using lobby_test::LobbyFiles;
using platform::kSocketErrorWouldBlock;

// The number the faked lookup hands out. A lookup message has to carry it back as its WParam, and
// a cancelled lookup shows up in the log as "cancel 7".
constexpr u32 kLookup = 7;
constexpr platform::SocketHandle kSocket = 0x100;

// Sends take at most perSend bytes (0: none, "would block"); reads give the scripted chunks,
// a chunk at a time, then "would block". Calls are logged in order.
class CScriptedSockets final : public platform::ISocketLayer {
 public:
  // The default of 2^30 lets a send through whole. Send casts it to i32 before comparing, so a
  // test's value must stay below 2^31.
  u32 perSend = 1u << 30;
  std::deque<std::vector<u8>> reads;
  std::vector<u8> sent;
  // Logging is off until a test points this at its own vector, which must outlive the client,
  // since closing is logged too.
  std::vector<std::string>* log = nullptr;
  i32 lastError = 0;

  void Note(const std::string& call) {
    if (log != nullptr) log->push_back(call);
  }
  // The record is complete before the lookup's number is returned, but the client hears of it only
  // when the test delivers kLobbyHostLookupMessage. The buffer length is not looked at, so the
  // caller's entry must hold at least these 12 bytes.
  u32 AsyncGetHostByName(platform::WindowHandle, u32, const char*, u8* entry, u32) override {
    const u8 record[] = {2, 0, 4, 0, 1, 0, 0, 0, 127, 0, 0, 1};
    std::memcpy(entry, record, sizeof record);
    Note("lookup");
    return kLookup;
  }
  i32 CancelAsyncRequest(u32 lookup) override {
    Note("cancel " + std::to_string(lookup));
    return 0;
  }
  i32 AsyncSelect(platform::SocketHandle, platform::WindowHandle, u32, u32 events) override {
    Note("select " + std::to_string(events));
    return 0;
  }
  i32 GetLastError() override { return lastError; }
  platform::SocketHandle OpenSocket(i32, i32, i32) override { return kSocket; }
  // Fails with "would block", as a non-blocking connect does while it is under way. How it ended
  // is told by the connect message that the test delivers.
  i32 Connect(platform::SocketHandle, const u8*, i32) override {
    lastError = kSocketErrorWouldBlock;
    return -1;
  }
  i32 SetNonBlocking(platform::SocketHandle, bool) override { return 0; }
  i32 Send(platform::SocketHandle, const u8* data, i32 length, i32) override {
    // With perSend at 4, a 10-byte buffer goes out as 4, 4 and 2, provided the client comes back
    // with the rest each time.
    const i32 taken = std::min<i32>(length, i32(perSend));
    Note("send " + std::to_string(taken));
    if (taken == 0) {
      lastError = kSocketErrorWouldBlock;
      return -1;
    }
    sent.insert(sent.end(), data, data + taken);
    return taken;
  }
  i32 Receive(platform::SocketHandle, u8* data, i32 length, i32) override {
    // Out of script means "would block" and not 0: a receive of 0 is how a socket reports that the
    // peer has closed.
    if (reads.empty()) {
      Note("recv " + std::to_string(length) + " would block");
      lastError = kSocketErrorWouldBlock;
      return -1;
    }
    std::vector<u8>& chunk = reads.front();
    // One call stays within one chunk, even if the caller has room for more. Asked for 4 bytes of
    // a 12-byte chunk, it gives 4 and leaves 8 at the front for the next call, so a test decides
    // exactly where a read breaks off.
    const i32 given = std::min<i32>(length, i32(chunk.size()));
    std::memcpy(data, chunk.data(), size_t(given));
    chunk.erase(chunk.begin(), chunk.begin() + given);
    if (chunk.empty()) reads.pop_front();
    Note("recv " + std::to_string(length) + " got " + std::to_string(given));
    return given;
  }
  i32 CloseSocket(platform::SocketHandle) override {
    Note("close");
    return 0;
  }
};

std::vector<u8> Bytes(const std::string& text) { return std::vector<u8>(text.begin(), text.end()); }

class LobbyTransportTest : public ::testing::Test {
 protected:
  void SetUp() override { files.Start(); }

  // Through the lookup and the connect message; the client information is then on its way.
  void Connected(const u8* info, u32 size) {
    // A failed ASSERT here returns from this helper, not from the test that called it. The test
    // then runs on and fails at its own checks.
    ASSERT_EQ(client.CreateSocketWindow(info, size, 0), 1);
    ASSERT_EQ(client.Connect(u"lobby.test", 17171, u"Ann", u"", 0), 1);
    Deliver(kLobbyHostLookupMessage, kLookup, 0);
    Deliver(kLobbyConnectMessage, kSocket, platform::kSocketConnect);
  }
  void LoggedIn() {
    Connected(lobby_test::kClientInfo, sizeof lobby_test::kClientInfo);
    // Set by hand to skip the login exchange: 0 is the state in which incoming bytes are cut into
    // lines. The bytes sent for the client information are dropped, so a test sees just what it
    // causes itself.
    client.loginState = 0;
    sockets.sent.clear();
  }
  // Calls the window procedure directly instead of posting, so whatever the message causes has
  // happened when this returns. The event goes in the low word and the error in the high word,
  // which is 0 here. Tests of failures therefore build their own LParam.
  platform::LResult Deliver(u32 message, platform::WParam socket, u32 event) {
    return PVClient::SocketWindowProc(client.window, message, socket, platform::MakeLParam(i32(event), 0));
  }
  platform::LResult Notify(u32 event) { return Deliver(kLobbySocketMessage, kSocket, event); }

  LobbyFiles files;
  std::vector<std::string> log;  // outlives the client, whose destructor still closes
  CScriptedSockets sockets;
  // Built on the scripted sockets, so it must be declared after them. Members are destroyed in
  // reverse order, and the client still calls CloseSocket on its way out.
  CRecordingClient client{sockets};
};

// Ten bytes at four a time take three sends: 4 in the connect message, then 4 and 2 in two write
// notifications. The state stays 1 even when the last byte has gone. It takes one more write
// notification to reach 4, where the client starts to read.
TEST_F(LobbyTransportTest, ClientInformationGoesOutOverWriteNotificationsBeforeTheAnswerIsRead) {
  sockets.log = &log;
  sockets.perSend = 4;
  const u8 info[] = {1, 2, 3, 4, 5, 6};  // 10 bytes with the length
  Connected(info, sizeof info);
  EXPECT_EQ(sockets.sent.size(), 4u);
  Notify(platform::kSocketWrite);
  EXPECT_EQ(client.loginState, 1u);
  Notify(platform::kSocketWrite);
  EXPECT_EQ(client.loginState, 1u);
  // The length prefix is little-endian and counts itself: 4 + 6 = 10.
  EXPECT_EQ(sockets.sent, (std::vector<u8>{10, 0, 0, 0, 1, 2, 3, 4, 5, 6}));
  // rfind with position 0 matches at the start of the string alone, so this is a "begins with"
  // test. No receive may come before the information is out.
  for (const std::string& call : log) EXPECT_EQ(call.rfind("recv", 0), std::string::npos) << call;
  Notify(platform::kSocketWrite);
  EXPECT_EQ(client.loginState, 4u);
  // The client asks for the four bytes of the length prefix first, and for the body once it knows
  // the size.
  EXPECT_EQ(log.back(), "recv 4 would block");
}

// Follows loginState through the handshake: 4 while waiting for the answer, 5 once it is accepted
// and the login block is on its way, 7 after the next write notification.
TEST_F(LobbyTransportTest, AnswerInOneReadIsHandledAtOnceAndTheLoginBlockFollows) {
  Connected(lobby_test::kClientInfo, sizeof lobby_test::kClientInfo);
  Notify(platform::kSocketWrite);
  ASSERT_EQ(client.loginState, 4u);
  // Without this the client information would still stand in front, and the length read below
  // would be the wrong one.
  sockets.sent.clear();
  sockets.reads.push_back(
      testing_support::LobbyFrame(testing_support::ClientInfoAnswerBytes(0, "")));
  Notify(platform::kSocketRead);
  EXPECT_EQ(client.loginState, 5u);
  EXPECT_TRUE(client.serverMessage.IsEmpty());
  ASSERT_GT(sockets.sent.size(), 4u);
  u32 total = 0;
  std::memcpy(&total, sockets.sent.data(), 4);
  // As with the client information, the prefix counts its own four bytes. What follows them is
  // compressed and has to be inflated before it can be compared.
  EXPECT_EQ(total, sockets.sent.size());
  const std::vector<u8> plain = testing_support::LobbyInflate(
      std::vector<u8>(sockets.sent.begin() + 4, sockets.sent.end()));
  EXPECT_EQ(plain, testing_support::HandshakeLoginBytes("Ann", "", {}));
  // Written out by hand, because an error shared by the client and HandshakeLoginBytes would pass
  // the comparison above. The name comes as a four-byte count of 3 and its letters, and the empty
  // string after it as a bare count of 0.
  EXPECT_EQ(std::vector<u8>(plain.begin(), plain.begin() + 11),
            (std::vector<u8>{3, 0, 0, 0, 0x41, 0x6E, 0x6E, 0, 0, 0, 0}));
  Notify(platform::kSocketWrite);
  EXPECT_EQ(client.loginState, 7u);
}

// The server may answer before the client hears that its information went out: the write
// notification's receive then takes the whole answer, and no read notification follows for a
// socket left empty, so the answer is handled there and then.
TEST_F(LobbyTransportTest, AnAnswerTakenWhileTheSendCompletesIsHandledThen) {
  const struct {
    const char* what;
    std::vector<u8> waiting;
    u32 loginState;
    std::string event;
  } cases[] = {
      {"the client information's answer", testing_support::LobbyFrame(testing_support::ClientInfoAnswerBytes(0, "")),
       5, ""},
      {"a length prefix of 0", {0, 0, 0, 0}, 0, "OnConnectionClosed(20001)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new script and a new client for each row, so the state one row ends in cannot leak into
    // the next. The script comes first because the client has to be destroyed before it.
    CScriptedSockets scripted;
    CRecordingClient fresh{scripted};
    ASSERT_EQ(fresh.CreateSocketWindow(lobby_test::kClientInfo, sizeof lobby_test::kClientInfo, 0), 1);
    ASSERT_EQ(fresh.Connect(u"lobby.test", 17171, u"Ann", u"", 0), 1);
    // Does the work of the fixture's Deliver, which is tied to the fixture's own client. The
    // WParam depends on the message: the lookup's number for a lookup, the socket for the others.
    auto deliver = [&](u32 message, u32 event) {
      PVClient::SocketWindowProc(fresh.window, message, message == kLobbyHostLookupMessage ? kLookup : kSocket,
                                 platform::MakeLParam(i32(event), 0));
    };
    deliver(kLobbyHostLookupMessage, 0);
    deliver(kLobbyConnectMessage, platform::kSocketConnect);
    // Queued before the write notification, so the answer is already there when the client turns
    // from sending to receiving. No read notification is delivered in this test.
    scripted.reads.push_back(c.waiting);
    deliver(kLobbySocketMessage, platform::kSocketWrite);
    EXPECT_TRUE(scripted.reads.empty());
    // A row that names an event is judged by that event. A row without one must reach its state
    // and raise nothing.
    if (c.event.empty()) {
      EXPECT_EQ(fresh.loginState, c.loginState);
      EXPECT_TRUE(fresh.events.empty()) << ::testing::PrintToString(fresh.events);
    } else {
      EXPECT_TRUE(fresh.Has(c.event)) << ::testing::PrintToString(fresh.events);
    }
  }
}

TEST_F(LobbyTransportTest, LinesAreCutAtTheirZeroBytesInOrder) {
  struct Case {
    const char* what;
    // The strings are built with explicit lengths, since a plain literal would end at its first
    // zero byte. "one", zero, "two", zero, "thr" makes 11.
    std::vector<std::string> chunks;  // one read notification each
    // The entry at i holds the lines seen so far after chunk i, not just the new ones. "thr" is
    // held back until "ee" and its zero byte complete it, and a second zero byte in a row yields
    // an empty line.
    std::vector<std::vector<std::string>> linesAfter;
  } cases[] = {
      {"two and a half lines", {std::string("one\0two\0thr", 11), std::string("ee\0", 3)},
       {{"one", "two"}, {"one", "two", "three"}}},
      {"two zero bytes", {std::string("a\0\0", 3)}, {{"a", ""}}},
  };
  for (const Case& test : cases) {
    CScriptedSockets scripted;
    CRecordingClient lines(scripted);
    // This client has no information to send and gets no connect message. The state is set to 0 by
    // hand after the lookup, which is enough for it to accept lines.
    lines.CreateSocketWindow(nullptr, 0, 0);
    lines.Connect(u"lobby.test", 17171, u"Ann", u"", 0);
    PVClient::SocketWindowProc(lines.window, kLobbyHostLookupMessage, kLookup, 0);
    lines.loginState = 0;
    for (size_t i = 0; i < test.chunks.size(); ++i) {
      scripted.reads.push_back(Bytes(test.chunks[i]));
      PVClient::SocketWindowProc(lines.window, kLobbySocketMessage, kSocket,
                                 platform::MakeLParam(platform::kSocketRead, 0));
      EXPECT_EQ(lines.lines, test.linesAfter[i]) << test.what << " after read " << i;
    }
  }
}

// A read that fills the whole 4096-byte request may have left more behind, so the client must
// receive again before it cuts lines. The chunk is 4095 letters and a zero byte, which hits that
// size exactly.
TEST_F(LobbyTransportTest, FullChunkIsReadAgainBeforeLinesAreCut) {
  LoggedIn();
  sockets.log = &log;
  // The client notes its lines in the same log as the sockets, so the order of reads and lines can
  // be compared.
  client.order = &log;
  std::string chunk(4095, 'a');
  chunk.push_back('\0');
  sockets.reads.push_back(Bytes(chunk));
  Notify(platform::kSocketRead);
  std::vector<std::string> reads;
  for (const std::string& call : log) {
    // Entries are cut to 20 characters to keep the long line short. "recv 4096 would block" has 21
    // and loses its last letter, and "line " leaves room for 15 of the a's.
    if (call.rfind("recv", 0) == 0 || call.rfind("line", 0) == 0) reads.push_back(call.substr(0, 20));
  }
  EXPECT_EQ(reads, (std::vector<std::string>{"recv 4096 got 4096", "recv 4096 would bloc",
                                             "line " + std::string(15, 'a')}));
}

// A "bin" line's block is read whole and dropped, zero bytes and all, whether it came with the
// line or later, and the lines behind it are read again.
TEST_F(LobbyTransportTest, AnnouncedBlockIsDroppedAndTheLinesAfterItAreRead) {
  client.parseLines = true;
  LoggedIn();
  // The length of 9 takes in the literal's closing zero byte, which ends the line. The 200 bytes
  // added next belong to the announced 512 and leave 312 to come.
  std::string first("/bin 512", 9);
  first += std::string(100, 'b') + std::string(100, '\0');
  // The first 312 bytes finish the block (200 + 312 = 512), and the /send line follows in the same
  // chunk. The client has to stop at the exact byte, or it would lose the start of that line.
  std::string second(312, '\0');
  second += std::string("/send \"Bob\" \"hi\"") + '\0';
  sockets.reads.push_back(Bytes(first));
  Notify(platform::kSocketRead);
  // State 2 lasts while a block is unfinished. Zero bytes that arrive in it count towards the
  // block and end no line.
  EXPECT_EQ(client.loginState, 2u);
  EXPECT_EQ(client.binaryIn.done, 200u);
  sockets.reads.push_back(Bytes(second));
  Notify(platform::kSocketRead);
  EXPECT_EQ(client.loginState, 0u);
  EXPECT_EQ(client.lines, (std::vector<std::string>{"/bin 512", "/send \"Bob\" \"hi\""}));
  EXPECT_EQ(client.events, (std::vector<std::string>{"OnChannelText"}));
}

TEST_F(LobbyTransportTest, AnnouncedBlockOfAMegabyteIsNoOverlongLine) {
  client.parseLines = true;
  LoggedIn();
  std::string bytes("/bin 1048576", 13);
  // 1 << 20 is 1048576, the size announced in the line before. One byte more or less would shift
  // the start of the /join line.
  bytes += std::string(1 << 20, 'x');
  bytes += std::string("/join \"#Lobby\"") + '\0';
  sockets.reads.push_back(Bytes(bytes));
  // The block may take several notifications to drain, as a receive gives no more than it is asked
  // for. The bound of 8 turns a stalled client into a failed check instead of an endless loop.
  for (int i = 0; i < 8 && client.events.empty(); ++i) Notify(platform::kSocketRead);
  EXPECT_EQ(client.loginState, 0u);
  EXPECT_EQ(client.events, (std::vector<std::string>{"OnChannelJoined"}));
}

TEST_F(LobbyTransportTest, LongQueuedLineGrowsTheQueueAndGoesWhole) {
  LoggedIn();
  sockets.perSend = 4096;
  const std::string line(10000, 'q');
  client.AppendText(CNarrowString(line.c_str()));
  // 10000 letters and the closing zero byte. At 4096 a send they go as 4096, 4096 and 1809, hence
  // the three write notifications.
  EXPECT_GE(client.textOut.Capacity(), 10001u);
  for (int i = 0; i < 3; ++i) Notify(platform::kSocketWrite);
  std::vector<u8> expected = Bytes(line);
  expected.push_back(0);
  EXPECT_EQ(sockets.sent, expected);
  EXPECT_EQ(client.textOut.Length(), 0u);
  // With nothing queued a write notification sends nothing.
  EXPECT_EQ(client.PumpSendQueue(), 1);
  EXPECT_EQ(sockets.sent.size(), expected.size());
}

// Both calls report success, but the log may hold one cancel. It holds no close either, since the
// lookup had not ended and no socket was open.
TEST_F(LobbyTransportTest, DisconnectDuringTheLookupCancelsItOnce) {
  sockets.log = &log;
  client.CreateSocketWindow(lobby_test::kClientInfo, sizeof lobby_test::kClientInfo, 0);
  client.Connect(u"lobby.test", 17171, u"Ann", u"", 0);
  EXPECT_EQ(client.Disconnect(), 1);
  EXPECT_EQ(client.Disconnect(), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"lookup", "cancel 7"}));
  // The lookup's end, should it still arrive, is no longer this client's affair.
  EXPECT_EQ(Deliver(kLobbyHostLookupMessage, kLookup, 0), 0);
  // Acting on the late message would have opened a socket for a client that has already
  // disconnected.
  EXPECT_EQ(client.socket, platform::kInvalidSocket);
}

TEST_F(LobbyTransportTest, ConnectMessageWithoutClientInformationIsIgnored) {
  client.CreateSocketWindow(lobby_test::kClientInfo, sizeof lobby_test::kClientInfo, 0);
  // Takes away what the connect message would send. The client must then answer -1 and leave the
  // socket alone.
  client.ReleaseClientInfo();
  EXPECT_EQ(Deliver(kLobbyConnectMessage, kSocket, platform::kSocketConnect), -1);
  EXPECT_TRUE(sockets.sent.empty());
}

TEST_F(LobbyTransportTest, FailedLookupAndConnectRaiseConnectFailed) {
  client.CreateSocketWindow(lobby_test::kClientInfo, sizeof lobby_test::kClientInfo, 0);
  client.Connect(u"nowhere.test", 17171, u"Ann", u"", 0);
  // The error travels in the high word, which Deliver leaves at 0, so the window procedure is
  // called directly. The same client then connects again, which shows that a failed lookup does
  // not use it up.
  PVClient::SocketWindowProc(client.window, kLobbyHostLookupMessage, kLookup,
                             platform::MakeLParam(0, platform::kSocketErrorHostNotFound));
  client.Connect(u"lobby.test", 17171, u"Ann", u"", 0);
  Deliver(kLobbyHostLookupMessage, kLookup, 0);
  PVClient::SocketWindowProc(client.window, kLobbyConnectMessage, kSocket,
                             platform::MakeLParam(platform::kSocketConnect,
                                                  platform::kSocketErrorConnectionRefused));
  EXPECT_EQ(client.events,
            (std::vector<std::string>{"OnConnectFailed(11001)", "OnConnectFailed(10061)"}));
  EXPECT_EQ(client.loginState, 1u);
}

TEST_F(LobbyTransportTest, RefusalShowsTheTranslationOfItsKeyAndAnUnreadableAnswerRefuses) {
  testing_support::OwnedBuffer language(testing_support::LanguageFile(
      {{"translateServerFull", u"The lobby is full"}}));
  // The stream works on the buffer through pointers to its data and size, so the buffer has to
  // stay alive while the table is loaded.
  CMemoryStream stream(&language.data, &language.size, kModeRead);
  ASSERT_TRUE(LoadLanguageFile(stream));
  struct Case {
    std::vector<u8> body;
    std::string event;
    // The client keeps the key as the server sent it and hands the translated text to the event.
    // An answer that cannot be read counts as a refusal with code -1 and no text.
    const char* kept;
  } cases[] = {
      {testing_support::ClientInfoAnswerBytes(7, "translateServerFull"),
       "OnServerDisconnect(7, The lobby is full)", "translateServerFull"},
      {std::vector<u8>{0x78, 0x9C, 1, 2, 3}, "OnServerDisconnect(-1, )", ""},
  };
  for (const Case& test : cases) {
    CScriptedSockets scripted;
    CRecordingClient refused(scripted);
    refused.CreateSocketWindow(lobby_test::kClientInfo, sizeof lobby_test::kClientInfo, 0);
    refused.Connect(u"lobby.test", 17171, u"Ann", u"", 0);
    const platform::LParam write = platform::MakeLParam(platform::kSocketWrite, 0);
    PVClient::SocketWindowProc(refused.window, kLobbyHostLookupMessage, kLookup, 0);
    PVClient::SocketWindowProc(refused.window, kLobbyConnectMessage, kSocket,
                               platform::MakeLParam(platform::kSocketConnect, 0));
    PVClient::SocketWindowProc(refused.window, kLobbySocketMessage, kSocket, write);
    // Removes the client information, so that any byte found at the end would be a login block
    // sent in spite of the refusal.
    scripted.sent.clear();
    scripted.reads.push_back(testing_support::LobbyFrame(test.body));
    PVClient::SocketWindowProc(refused.window, kLobbySocketMessage, kSocket,
                               platform::MakeLParam(platform::kSocketRead, 0));
    EXPECT_EQ(refused.events, (std::vector<std::string>{test.event}));
    EXPECT_STREQ(refused.serverMessage.Text(), test.kept);
    EXPECT_EQ(refused.loginState, 4u);
    // After a refusal the state stays 4, and a further write notification must not start the
    // login.
    PVClient::SocketWindowProc(refused.window, kLobbySocketMessage, kSocket, write);
    EXPECT_TRUE(scripted.sent.empty());
  }
  // The table is shared by the whole program, so it is emptied before another test can meet this
  // entry.
  ClearTranslationTable();
}

}  // namespace
