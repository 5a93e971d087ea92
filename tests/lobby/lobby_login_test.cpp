// The login exchange against our lobby server on 127.0.0.1, over real sockets and the
// window notifications of the message pump.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>

#include "lobby_fixture.h"
#include "support/lobby_block_bytes.h"

namespace {

using lobby_test::ConnectTo;
using lobby_test::CRecordingClient;
using lobby_test::LobbyFiles;
using lobby_test::PumpUntil;
using lobby_test::ServerThread;

// Drives a real client and a server thread through whole logins and compares three views: the
// events the client reports, its loginState, and the frames the server received. Each test starts
// the files first, then the server, then connects, and pumps messages until the awaited event is
// there before it looks at results. Accounts are given as "name" or "name:password". The state is
// 0 once logged in, 7 after a refused login and while the next answer is awaited, and 4 after
// refused client information.
lobby_server::Options Accounts(std::vector<std::string> accounts) {
  lobby_server::Options options;
  options.accounts = std::move(accounts);
  return options;
}

TEST(LobbyLogin, HandshakeSendsTheClientInformationThenTheLoginBlockAndLogsIn) {
  LobbyFiles files;
  files.Start();
  ServerThread server(Accounts({"Ann"}));
  ASSERT_TRUE(server.listening);
  CRecordingClient client;
  ConnectTo(client, server.Port(), u"Ann", u"");
  ASSERT_TRUE(PumpUntil([&] { return !client.events.empty(); }));
  EXPECT_EQ(client.events, (std::vector<std::string>{"OnLoginResult(0, Welcome to the demo lobby)"}));
  EXPECT_EQ(client.loginState, 0u);
  EXPECT_EQ(lobby_test::Narrow(client.channelName.Text()), "#Lobby");
  // Frames returns a copy taken under the server's lock. The login result has already arrived, so
  // the server must have received both blocks by now.
  const std::vector<std::vector<u8>> frames = server.Frames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0], std::vector<u8>(std::begin(lobby_test::kClientInfo),
                                       std::end(lobby_test::kClientInfo)));
  const std::vector<u8> login = testing_support::LobbyInflate(frames[1]);
  EXPECT_EQ(login, testing_support::HandshakeLoginBytes("Ann", "", {}));
  // Written out as bytes, apart from the helper used above: the name's length 3 as four
  // little-endian bytes, the three letters of "Ann", then twelve zero bytes, 19 in all.
  EXPECT_EQ(std::vector<u8>(login.begin(), login.begin() + 19),
            (std::vector<u8>{3, 0, 0, 0, 0x41, 0x6E, 0x6E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(LobbyLogin, RefusedClientInformationStopsTheExchange) {
  LobbyFiles files;
  files.Start();
  lobby_server::Options options = Accounts({"Ann"});
  options.refuseCode = 3;
  options.refuseKey = "translateOldClient";
  ServerThread server(options);
  ASSERT_TRUE(server.listening);
  CRecordingClient client;
  ConnectTo(client, server.Port(), u"Ann", u"pw");
  // A refusal gives two events, so the wait is for the closing one; stopping at the first could
  // miss the second.
  ASSERT_TRUE(PumpUntil([&] { return client.Has("OnConnectionClosed"); }));
  EXPECT_EQ(client.events, (std::vector<std::string>{"OnServerDisconnect(3, translateOldClient)",
                                                     "OnConnectionClosed(0)"}));
  EXPECT_EQ(client.loginState, 4u);
  EXPECT_STREQ(client.serverMessage.Text(), "translateOldClient");
  // Only the client information arrived: the login block with the name and password is not sent
  // after a refusal.
  EXPECT_EQ(server.Frames().size(), 1u);
}

TEST(LobbyLogin, LoginAfterARefusalWaitsAgainAndTheAcceptingAnswerLogsIn) {
  LobbyFiles files;
  files.Start();
  ServerThread server(Accounts({"Ann:right"}));
  CRecordingClient client;
  ConnectTo(client, server.Port(), u"Ann", u"wrong");
  ASSERT_TRUE(PumpUntil([&] { return !client.events.empty(); }));
  EXPECT_EQ(client.events, (std::vector<std::string>{"OnLoginResult(2, translateWrongPassword)"}));
  EXPECT_EQ(client.loginState, 7u);
  // The return value tells only that the request went out. The answer is handled in the message
  // pump, which has not run yet, so the state is still 7 on the next line.
  EXPECT_EQ(client.Login(u"Ann", u"right"), 1);
  EXPECT_EQ(client.loginState, 7u);
  ASSERT_TRUE(PumpUntil([&] { return client.events.size() == 2; }));
  EXPECT_EQ(client.events[1], "OnLoginResult(0, Welcome to the demo lobby)");
  EXPECT_EQ(client.loginState, 0u);
  const std::vector<std::vector<u8>> frames = server.Frames();
  // Client information, first login block and second login: the retry uses the open connection and
  // does not repeat the client information. The third frame is a login command, built by another
  // helper than the block of the handshake.
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(testing_support::LobbyInflate(frames[2]),
            testing_support::LoginCommandBytes("Ann", "right", {}));
}

TEST(LobbyLogin, NewAccountIsMadeOnTheSameConnection) {
  LobbyFiles files;
  files.Start();
  // With no accounts the first login is answered with 1, and the connection stays open for the
  // request that creates the account.
  ServerThread server(Accounts({}));
  CRecordingClient client;
  ConnectTo(client, server.Port(), u"Cid", u"");
  ASSERT_TRUE(PumpUntil([&] { return !client.events.empty(); }));
  EXPECT_EQ(client.events[0], "OnLoginResult(1, translateUnknownAccount)");
  // Characters the code page lacks travel as "-", one byte each.
  client.CreateAccount(u"Cid", u"pw", u"cid@example.org", 0xFFFFFFFFu, u"Zu\u0308rich\u4E2D",
                       0xFF, 0xFF, u"");
  ASSERT_TRUE(PumpUntil([&] { return client.events.size() == 2; }));
  EXPECT_EQ(client.events[1], "OnLoginResult(0, Welcome to the demo lobby)");
  testing_support::LobbyAccountDetails details;
  details.email = "cid@example.org";
  // The largest values of the number, gender and age fields must arrive unchanged.
  details.number = 0xFFFFFFFFu;
  // The combining mark after "Zu" and the last character each become one "-", so the location is
  // eight bytes long.
  details.location = "Zu-rich-";
  details.gender = 0xFF;
  details.age = 0xFF;
  EXPECT_EQ(testing_support::LobbyInflate(server.Frames()[2]),
            testing_support::CreateAccountBytes("Cid", "pw", details, {}));
}

TEST(LobbyLogin, ServerThatIsNotThereFailsTheConnect) {
  LobbyFiles files;
  files.Start();
  u16 port = 0;
  {
    // The server lives only in this block. It picks a free port, and once it is destroyed nothing
    // listens there, so the connect below is refused.
    ServerThread gone(Accounts({}));
    port = gone.Port();
  }
  CRecordingClient client;
  ConnectTo(client, port, u"Ann", u"");
  ASSERT_TRUE(PumpUntil([&] { return !client.events.empty(); }));
  EXPECT_EQ(client.events, (std::vector<std::string>{"OnConnectFailed(10061)"}));
  // Empty labels fail in the resolver itself: no name server is asked, so no network is needed.
  client.Connect(u"no..such..host", 17171, u"Ann", u"", 0);
  // The same client is used again after its failed connect, so this is its second event; the name
  // lookup gets a longer limit.
  ASSERT_TRUE(PumpUntil([&] { return client.events.size() == 2; }, 10000));
  EXPECT_EQ(client.events[1], "OnConnectFailed(11001)");
}

TEST(LobbyLogin, SeveralClientsLogInAtOnce) {
  LobbyFiles files;
  files.Start();
  ServerThread server(Accounts({"Ann", "Bob"}));
  CRecordingClient ann;
  CRecordingClient bob;
  ConnectTo(ann, server.Port(), u"Ann", u"");
  ConnectTo(bob, server.Port(), u"Bob", u"");
  // Both clients are served by the one message pump of this thread, and their answers may come in
  // either order, so the wait is for both.
  ASSERT_TRUE(PumpUntil([&] { return !ann.events.empty() && !bob.events.empty(); }));
  EXPECT_EQ(ann.events[0], "OnLoginResult(0, Welcome to the demo lobby)");
  EXPECT_EQ(bob.events[0], "OnLoginResult(0, Welcome to the demo lobby)");
}

TEST(LobbyLogin, AccountsFileKeepsArgonHashesThatTheNextServerChecks) {
  LobbyFiles files;
  files.Start();
  const std::string path = files.folder.HostOf("accounts.txt");
  {
    // The inner block closes the stream, so the line is on disk before the server reads the file.
    std::ofstream file(path);
    file << "Ann\n";
  }
  lobby_server::Options options = Accounts({});
  options.accountsFile = path;
  {
    // The block ends the client and then joins the server's thread before the file is read below.
    ServerThread server(options);
    ASSERT_TRUE(server.listening);
    CRecordingClient client;
    ConnectTo(client, server.Port(), u"Cid", u"");
    ASSERT_TRUE(PumpUntil([&] { return !client.events.empty(); }));
    client.CreateAccount(u"Cid", u"pw-Kept-4417", u"", 0, u"", 0, 0, u"");
    ASSERT_TRUE(PumpUntil([&] { return client.events.size() == 2; }));
    EXPECT_EQ(client.events[1], "OnLoginResult(0, Welcome to the demo lobby)");
  }
  std::ifstream file(path);
  const std::string kept((std::istreambuf_iterator<char>(file)), {});
  // The existing line must stay as it was, with the new account after it: "Ann" and its newline
  // take 4 characters, so the second line starts at offset 4.
  EXPECT_EQ(kept.compare(0, 4, "Ann\n"), 0) << kept;
  EXPECT_EQ(kept.compare(4, 14, "Cid $argon2id$"), 0) << kept;
  // Only the start of the password is searched for, so a partly stored one would be found too.
  EXPECT_EQ(kept.find("pw-Kept"), std::string::npos);
  // A server started on the file knows both accounts: the created one by its password only.
  ServerThread server(options);
  ASSERT_TRUE(server.listening);
  // The second password differs from the right one in the case of one letter and must be refused.
  // Ann's line holds a name without a hash, so any password logs her in.
  for (const auto& [user, password, answer] :
       {std::tuple{u"Cid", u"pw-Kept-4417", "OnLoginResult(0, Welcome to the demo lobby)"},
        std::tuple{u"Cid", u"pw-kept-4417", "OnLoginResult(2, translateWrongPassword)"},
        std::tuple{u"Ann", u"anything", "OnLoginResult(0, Welcome to the demo lobby)"}}) {
    CRecordingClient client;
    ConnectTo(client, server.Port(), user, password);
    ASSERT_TRUE(PumpUntil([&] { return !client.events.empty(); }));
    EXPECT_EQ(client.events[0], answer) << lobby_test::Narrow(user);
  }
  // The server has handled the right password in this loop, and its output must not show it.
  for (const std::string& line : server.Output()) {
    EXPECT_EQ(line.find("pw-Kept"), std::string::npos) << line;
  }
  // A file that cannot be read stops the server before it listens.
  options.accountsFile = files.folder.HostOf("none.txt");
  ServerThread refused(options);
  // When Listen fails no thread is started, and the destructor of ServerThread then has nothing to
  // join.
  EXPECT_FALSE(refused.listening);
}

}  // namespace
