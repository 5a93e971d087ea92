// A hostile server's lines against the client's parser: random lines, huge tokens, a flood
// of user and game lines and nested prefixes leave it whole, within its caps, and still
// reading the next good line.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "lobby/lobby_line_client.h"
#include "support/lobby_line_builder.h"

namespace {

using lobby_test::CLineClient;

// Pours malformed and oversized lines into the client's parser, then checks what must still hold:
// lists within their caps, texts within their fields, and five victories for each user record
// entry. The fixture supplies one ladder name and one game type so that index 0 passes the range
// check and the code behind it is reached, and puts the client in a game room. Each test ends with
// ExpectGoodLineStillRead, which shows that no damage carries over to an ordinary line.
class HostileLinesTest : public testing::Test {
 protected:
  void SetUp() override {
    client.ladderNames.Add(CWideString(u"Overall"));
    client.nameListA.Add(CWideString(u"Skirmish"));
    client.gameState = 21;
  }
  void ExpectGoodLineStillRead() {
    // Events left by the bad lines would spoil the comparison.
    client.events.clear();
    client.Parse("/send \"Ann\" \"still here\"");
    EXPECT_EQ(client.events, (std::vector<std::string>{"OnChannelText(Ann, still here)"}));
  }
  CLineClient client;
};

TEST_F(HostileLinesTest, RandomLinesOfTheProtocolsAlphabet) {
  // A fixed seed with plain modulo gives the same lines on every run, so a failure can be
  // repeated.
  std::mt19937 random(146);
  const std::string alphabet = "/$&\" %0123456789abcdefABCDEF#\t\r\n-.xlogin joinsendplay";
  const char* words[] = {"/login ", "/join ", "/$user ", "/&user ", "/$play ", "/&play ", "/plays ",
                         "/playc ", "/ladder ", "/whois ", "/syncstats ", "/bin ", "/error ", ""};
  for (int i = 0; i < 100000; ++i) {
    std::string line = words[random() % (sizeof words / sizeof *words)];
    const int length = int(random() % 40);
    for (int c = 0; c < length; ++c) line += alphabet[random() % alphabet.size()];
    client.Parse(line);
    // Replies, events and binary input would otherwise pile up over 100000 lines.
    client.TakeQueued();
    client.events.clear();
    client.binaryIn.Wipe();
  }
  EXPECT_LE(client.games.GetSize(), kMaxLobbyGames);
  EXPECT_EQ(client.whoisRecord.victories.GetSize(), 5 * client.whoisRecord.entryIndices.GetSize());
  ExpectGoodLineStillRead();
}

TEST_F(HostileLinesTest, HugeTokensAreCutToTheirFields) {
  const std::string huge(64 << 10, 'h');
  client.Parse(lobby_lines::UserEntered(huge, 1, huge));
  client.Parse(lobby_lines::Ladder("/ladder", 0, {{huge, huge + "1", 1}}));
  client.Parse("/whois \"" + huge + "\" " + huge + " 0 \"#" + huge + "\"");
  client.Parse("/" + huge);
  client.Parse("/syncstats " + huge);
  EXPECT_EQ(std::u16string(client.ladderRows[0].name).size(), 255u);
  EXPECT_EQ(client.ladderRows[0].lastPlayed[0], 0);
  // The huge user name is not cut like the ladder name; that user does not enter the room.
  EXPECT_EQ(client.roomPlayers[0].name[0], 0);
  ExpectGoodLineStillRead();
}

TEST_F(HostileLinesTest, FloodsStayWithinTheirCaps) {
  for (int i = 0; i < 10000; ++i) {
    client.Parse(lobby_lines::UserEntered("U" + std::to_string(i), 1, "#Lobby"));
    client.Parse(lobby_lines::GameListed("G" + std::to_string(i), 1, "x"));
  }
  // The sixteenth user keeps this place; the 9984 after it must not overwrite it.
  EXPECT_EQ(std::u16string(client.roomPlayers[15].name), u"U15");
  EXPECT_EQ(client.games.GetSize(), kMaxLobbyGames);
  std::string nested;
  // Ten thousand prefixes in a single line; parsing must not run out of stack on them.
  for (int i = 0; i < 10000; ++i) nested += "/$";
  EXPECT_EQ(client.Parse(nested + "user Bob"), 1);
  ExpectGoodLineStillRead();
}

}  // namespace
