// The dispatch of server lines and the lines about the session, channels, users and chat.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lobby/lobby_line_client.h"
#include "support/lobby_line_builder.h"

namespace {

using lobby_lines::Number;
using lobby_lines::ServerLine;
using lobby_lines::Text;
using lobby_test::CLineClient;

// Feeds single server lines to a CLineClient and compares the event strings it records, together
// with the fields that parsing changes. The tables of independent lines take a new client for each
// line, while the tests about user lines, room slots and binary blocks send theirs to the
// fixture's one client, so there each line meets the state the earlier ones left. The trace sink
// appends to this vector, which SetUp empties before the sink is set and TearDown detaches again.
std::vector<std::string> traces;

class ServerLinesTest : public testing::Test {
 protected:
  void SetUp() override {
    traces.clear();
    // The lambda captures nothing and reaches the vector because that has namespace scope. Each
    // text is copied into a std::string, so the pointer need only be valid during the call.
    SetLobbyTraceSink([](const char* text) { traces.push_back(text); });
  }
  void TearDown() override { SetLobbyTraceSink(nullptr); }
  CLineClient client;
};

TEST_F(ServerLinesTest, LoginBehindAnyFirstCharacterAndInAnyCase) {
  const std::vector<lobby_lines::Token> tokens = {
      Number(1), Text("lobby.example"), Text("Hello all"), lobby_lines::Bare("1.5"),
      Number(1), Number(2),             Number(3),         Number(4),
      Number(5), Text("#Lobby")};
  for (const char* word : {"/login", "#login", "/LOGIN", "/LoGiN"}) {
    CLineClient fresh;
    // The client is new for each word but the traces are shared: without this, /LOGIN would still
    // find the two traces of #login and fail the check for none.
    traces.clear();
    EXPECT_EQ(fresh.Parse(ServerLine(word, tokens)), 1) << word;
    // Of the ten tokens the third, the welcome text, travels in the event, while the second and
    // the last are read back from the client's fields as host and channel.
    EXPECT_EQ(fresh.events, (std::vector<std::string>{"OnLoginResult(0, Hello all)"})) << word;
    EXPECT_EQ(fresh.serverHost, u"lobby.example");
    EXPECT_EQ(fresh.channelName, u"#Lobby");
    EXPECT_EQ(fresh.welcomeText, u"Hello all");
    if (word[0] != '#') {
      EXPECT_TRUE(traces.empty()) << word;
      continue;
    }
    // The size is asserted because the next lines index both entries. The first trace quotes the
    // word with its '#', the second without it.
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[0].rfind("Unknown command syntax >> |#login", 0), 0u);
    EXPECT_EQ(traces[1].rfind("Unknown command syntax1 >> |login", 0), 0u);
  }
}

TEST_F(ServerLinesTest, UserLinesPassTheirOriginOnlyBehindASlash) {
  EXPECT_EQ(client.Parse(lobby_lines::UserEntered("Bob", 3, "#Lobby")), 1);
  EXPECT_EQ(client.Parse("$user Bob 3 x"), 1);
  EXPECT_EQ(client.Parse("/&user \"Bob\" \"$Game1\""), 1);
  EXPECT_EQ(client.Parse("&user \"Bob\" \"$Game1\""), 1);
  // The four lines share one client, so this also checks their order. The second and fourth lines
  // do carry a last token, x and $Game1, yet their events say null because no slash came first.
  EXPECT_EQ(client.events, (std::vector<std::string>{
                               "OnUserEntered(Bob, #Lobby, 3)", "OnUserEntered(Bob, null, 3)",
                               "OnUserLeft(Bob, $Game1)", "OnUserLeft(Bob, null)"}));
}

TEST_F(ServerLinesTest, RoomSlotsFillInAGameRoomAndEmptyOnJoin) {
  client.Parse(lobby_lines::UserEntered("Outside", 1, "#Lobby"));
  // Outside a game room the entering user raises an event but takes no slot.
  EXPECT_EQ(client.roomPlayers[0].name[0], 0);
  client.gameState = 21;
  // Stale results are planted in two slots, so that the 0 found in slot 1 further down must come
  // from filling it with Bob.
  client.roomPlayers[0].result = 9;
  client.roomPlayers[1].result = 9;
  client.Parse(lobby_lines::UserEntered("Ann", 1, "#Lobby"));
  client.Parse(lobby_lines::UserEntered("Bob", 1, "#Lobby"));
  EXPECT_EQ(std::u16string(client.roomPlayers[0].name), u"Ann");
  EXPECT_EQ(std::u16string(client.roomPlayers[1].name), u"Bob");
  EXPECT_EQ(client.roomPlayers[1].result, 0u);
  // A name the slot cannot hold is not kept; the event comes all the same.
  client.events.clear();
  client.Parse(lobby_lines::UserEntered(std::string(256, 'n'), 1, "#Lobby"));
  EXPECT_EQ(client.roomPlayers[2].name[0], 0);
  EXPECT_EQ(client.events.size(), 1u);
  // The overlong name left slot 2 free, so P2 goes there and P15 lands in slot 15, the last of the
  // sixteen.
  for (int i = 2; i < 16; ++i) client.Parse(lobby_lines::UserEntered("P" + std::to_string(i), 1, "#L"));
  // With every slot taken, a further user must not overwrite the last one.
  client.Parse(lobby_lines::UserEntered("Seventeenth", 1, "#Lobby"));
  EXPECT_EQ(std::u16string(client.roomPlayers[15].name), u"P15");
  client.Parse(ServerLine("/join", {Text("#Lobby")}));
  for (const LobbyRoomSlot& slot : client.roomPlayers) EXPECT_EQ(slot.name[0], 0);
  EXPECT_EQ(client.roomPlayers[1].result, 0u);
  EXPECT_EQ(client.events.back(), "OnChannelJoined(#Lobby)");
}

TEST_F(ServerLinesTest, ChannelChatAndServerLines) {
  const struct {
    std::string line;
    std::string event;
  } cases[] = {
      {"/$channel \"#Fun\"", "OnChannelAdded(#Fun)"},
      {"$channel \"#Fun\"", "OnChannelAdded(#Fun)"},
      {"/&channel \"#Fun\"", "OnChannelRemoved(#Fun)"},
      {ServerLine("/send", {Text("Bob"), Text("hi \"there\"")}), "OnChannelText(Bob, hi \"there\")"},
      {ServerLine("/msg", {Text("x"), Text("Bob"), Text("x"), Text("psst")}),
       "OnPrivateMessage(Bob, psst, 0)"},
      {ServerLine("/msgc", {Text("Ann"), Text("psst")}), "OnPrivateMessage(Ann, psst, 1)"},
      {"/admin   Server going down %22 \"now\"  ", "OnAdminMessage(Server going down %22 \"now\"  )"},
      {"/error notExist Foo", "OnChannelText(, notExist Foo)"},
      {"/info \"Maintenance at noon\"", "OnServerInfo(Maintenance at noon)"},
      {"/syncstats 10 20 3 4 5 6 7", "OnServerStatistics(10, 20, 3, 4, 5, 6, 7, 0, 0)"},
      {"/syncstats 10 20", "OnServerStatistics(10, 20, 0, 0, 0, 0, 0, 0, 0)"},
      {"/join", "OnChannelJoined()"},
  };
  // Some rows pin down details: /msg takes its sender from the second token and its text from the
  // fourth, /admin keeps the rest of the line raw with %22 and trailing blanks, and /syncstats
  // fills absent numbers with 0, so "10 20" gives two values and seven zeros.
  for (const auto& c : cases) {
    CLineClient fresh;
    EXPECT_EQ(fresh.Parse(c.line), 1) << c.line;
    EXPECT_EQ(fresh.events, (std::vector<std::string>{c.event})) << c.line;
  }
}

TEST_F(ServerLinesTest, LinesThatRaiseNothing) {
  for (const char* line : {"/unknown a b", "/info", "/info \"\"", "", "/", "$frobnicate x",
                           "&user", "/$/$/$/$user Bob", "/LADDER 0", "#"}) {
    CLineClient fresh;
    // The return value is 1 even for an empty line or an unknown word, so it does not tell whether
    // a line was understood.
    EXPECT_EQ(fresh.Parse(line), 1) << line;
    if (std::string(line) == "&user") continue;  // a user line with every token empty
    EXPECT_TRUE(fresh.events.empty()) << line;
  }
}

TEST_F(ServerLinesTest, BinAnnouncesABlockAndRefusesWhatCannotBe) {
  EXPECT_EQ(client.Parse("/bin 0"), 1);
  EXPECT_EQ(client.loginState, 0u);
  // One size is negative, the other is one byte more than 1024 * 1024 = 1048576.
  for (const char* refused : {"/bin -4", "/bin 1048577"}) {
    EXPECT_EQ(client.Parse(refused), 1) << refused;
    EXPECT_EQ(client.loginState, 0u) << refused;
  }
  // An accepted block returns 0, where the refused sizes returned 1, and moves loginState to 2.
  EXPECT_EQ(client.Parse("/bin 512"), 0);
  EXPECT_EQ(client.loginState, 2u);
  EXPECT_EQ(client.binaryIn.size, 512u);
  EXPECT_EQ(traces.back(), "PVClient : Start binary read [bytes : 512]\n");
  // A second block while the first is incomplete changes nothing.
  client.loginState = 0;
  // The state was set back to 0 by hand, so a 2 afterwards would betray that this line was
  // accepted, as would a size of 64.
  EXPECT_EQ(client.Parse("/bin 64"), 1);
  EXPECT_EQ(client.binaryIn.size, 512u);
  EXPECT_EQ(client.loginState, 0u);
}

}  // namespace
