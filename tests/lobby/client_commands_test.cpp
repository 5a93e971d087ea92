// The client's command lines, compared byte for byte with the protocol's table. The client
// here has no connection: each line stays queued where the test reads it.
#include <gtest/gtest.h>

#include <string>

#include "lobby/lobby_line_client.h"
#include "support/lobby_line_builder.h"

namespace {

using lobby_lines::CommandBytes;
using lobby_test::CLineClient;


// Calls the lobby client's Send methods and compares the text they queue. TakeQueued also empties
// the queue, so a check sees just the lines sent since the one before, and an empty result proves
// that a refused call sent nothing. A line ends in a zero byte, which is why literal expectations
// carry an explicit length, such as 14 for the join line. Hosting and joining also move gameState:
// 0 outside a game, 21 in the room, 22 once the start is announced, and 0 again after the result
// is sent.
TEST(ClientCommandsTest, ChatLinesQuoteEachArgument) {
  CLineClient client;
  // A leftover room entry, which joining a channel has to wipe.
  client.roomPlayers[3].name[0] = u'X';
  client.SendJoin(u"Lobby");
  EXPECT_EQ(client.TakeQueued(), std::string("/join \"Lobby\"\0", 14));
  EXPECT_EQ(client.roomPlayers[3].name[0], 0);
  client.SendPrivateMessage(u"Bob", u"hi");
  EXPECT_EQ(client.TakeQueued(), CommandBytes("/msg", {"Bob", "hi"}));
  // A quote becomes %22 and a percent sign %25. Were the percent sign left alone, typed text such
  // as %22 would read as an escape.
  client.SendText(u"say \"x\" 50%");
  EXPECT_EQ(client.TakeQueued(), std::string("/send \"say %22x%22 50%25\"\0", 26));
  client.SendWhois(u"Bob");
  EXPECT_EQ(client.TakeQueued(), CommandBytes("/whois", {"Bob"}));
  // Raw text goes out as typed, its quotes unescaped, with just the closing zero added: 10 + 1
  // bytes.
  client.SendRawText(u"/who \"raw\"");
  EXPECT_EQ(client.TakeQueued(), std::string("/who \"raw\"\0", 11));
}

TEST(ClientCommandsTest, LadderRequestsByKind) {
  CLineClient client;
  const char* words[] = {"/ladder", "/ladderm", "/ladderw"};
  for (u32 kind = 0; kind < 3; ++kind) {
    client.SendLadderRequest(kind, 0);
    EXPECT_EQ(client.TakeQueued(), CommandBytes(words[kind], {}));
  }
  // Kinds 0 to 2 have a word; 3 is past the end, so the call returns 0 and queues nothing.
  EXPECT_EQ(client.SendLadderRequest(3, 0), 0);
  EXPECT_EQ(client.TakeQueued(), "");
}

TEST(ClientCommandsTest, HostingSendsTheGuidFirstAndEntersTheRoom) {
  CLineClient client;
  // Hosting is refused in this state and goes through once it is 0.
  client.loginState = 7;
  EXPECT_EQ(client.SendPlays(u"Game1", u"", LobbyGuid{}), 0);
  EXPECT_EQ(client.TakeQueued(), "");
  client.loginState = 0;
  client.SendPlays(u"Game1", u"pw", LobbyGuid{});
  EXPECT_EQ(client.TakeQueued(), CommandBytes("/plays", {lobby_lines::kNullGuid, "Game1", "pw"}));
  EXPECT_EQ(client.gameState, 21u);
  EXPECT_EQ(client.IsOutOfGame(), 0);
  EXPECT_EQ(client.currentGame.name, u"Game1");
  // Announcing the start: once, from the room only.
  client.SendPlaysNarrow();
  // The start reuses the /plays word, with a GUID in third place where the password stood.
  EXPECT_EQ(client.TakeQueued(), CommandBytes("/plays", {lobby_lines::kNullGuid, "Game1", lobby_lines::kNullGuid}));
  // gameState is 22 by now, so the second announcement is refused.
  EXPECT_EQ(client.SendPlaysNarrow(), 0);
  EXPECT_EQ(client.TakeQueued(), "");
  EXPECT_EQ(client.gameState, 22u);
}

TEST(ClientCommandsTest, OverlongGameNamesAndPasswordsAreRefused) {
  CLineClient client;
  // 254 characters is the longest name accepted; 255 is refused for name and password alike, and
  // gameState stays 0 so that hosting can be tried again.
  const CWideString longest = CNarrowString(std::string(254, 'g').c_str()).ToWide();
  const CWideString tooLong = CNarrowString(std::string(255, 'g').c_str()).ToWide();
  EXPECT_EQ(client.SendPlays(tooLong.Text(), u"", LobbyGuid{}), 0);
  EXPECT_EQ(client.SendPlays(u"G", tooLong.Text(), LobbyGuid{}), 0);
  EXPECT_EQ(client.TakeQueued(), "");
  EXPECT_EQ(client.gameState, 0u);
  client.SendPlays(longest.Text(), u"", LobbyGuid{});
  EXPECT_EQ(client.TakeQueued(), CommandBytes("/plays", {lobby_lines::kNullGuid, std::string(254, 'g'), ""}));
}

TEST(ClientCommandsTest, JoiningNeedsTheExactListedName) {
  CLineClient client;
  client.ListGame(u"Game1", 0x0100007F);
  // Differs from the listed name by case alone, which is enough to refuse it.
  EXPECT_EQ(client.SendPlayc(u"game1", u"", LobbyGuid{}), 0);
  EXPECT_EQ(client.TakeQueued(), "");
  EXPECT_EQ(client.gameState, 0u);
  client.SendPlayc(u"Game1", u"pw", LobbyGuid{});
  EXPECT_EQ(client.TakeQueued(), CommandBytes("/playc", {lobby_lines::kNullGuid, "Game1", "pw"}));
  // The caller never passes an address; it comes from the listed game.
  EXPECT_EQ(client.currentGame.hostAddress, 0x0100007Fu);
  EXPECT_EQ(client.currentGame.password, u"pw");
  EXPECT_EQ(client.gameState, 21u);
}

TEST(ClientCommandsTest, GameResultThenBackToTheChannel) {
  const struct {
    u32 result;
    std::string expected;
  } cases[] = {
      {0xFFFFFFFFu, CommandBytes("/join", {"#Lobby"})},
      {0, CommandBytes("/playd", {lobby_lines::kNullGuid, "G", "", lobby_lines::kNullGuid}) + CommandBytes("/join", {"#Lobby"})},
      {1, CommandBytes("/playv", {lobby_lines::kNullGuid, "G", "", lobby_lines::kNullGuid}) + CommandBytes("/join", {"#Lobby"})},
      {2, CommandBytes("/play0", {lobby_lines::kNullGuid, "G", "", lobby_lines::kNullGuid}) + CommandBytes("/join", {"#Lobby"})},
  };
  for (const auto& c : cases) {
    CLineClient client;
    client.channelName = u"#Lobby";
    // The result line names the current game, so one has to be hosted first. Its own /plays line
    // is then taken off the queue.
    client.SendPlays(u"G", u"", LobbyGuid{});
    client.TakeQueued();
    // The result is read from the first room entry. 0xFFFFFFFF means there is none to report, and
    // the client just rejoins its channel.
    client.roomPlayers[0].result = c.result;
    client.SendGameResult();
    EXPECT_EQ(client.TakeQueued(), c.expected) << c.result;
    EXPECT_EQ(client.gameState, 0u);
    EXPECT_EQ(client.IsOutOfGame(), 1);
  }
  CLineClient client;
  // Without a game the name and password go out as empty arguments, so the line keeps its four
  // fields.
  client.SendPlayi();
  EXPECT_EQ(client.TakeQueued(), CommandBytes("/playi", {lobby_lines::kNullGuid, "", "", lobby_lines::kNullGuid}));
}

TEST(ClientCommandsTest, UpdateWritesAgeBeforeGenderWithTwoDigits) {
  CLineClient client;
  client.userName = u"Ann";
  // The call takes gender 1 before age 7, but the line carries 07 before 01. The number is written
  // unsigned, so 0xFFFFFFFF becomes 4294967295.
  client.SendUpdate(u"ann@example.org", 0xFFFFFFFFu, u"Here", 1, 7, u"Likes \"maps\"");
  EXPECT_EQ(client.TakeQueued(),
            CommandBytes("/update", {"Ann", "ann@example.org", "4294967295", "Here", "07", "01",
                                     "Likes \"maps\""}));
}

}  // namespace
