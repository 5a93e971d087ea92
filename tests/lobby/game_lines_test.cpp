// The lines with records of their own: the game list, the confirmations of hosting and
// joining, the ladder words and the user record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/translation.h"
#include "lobby/lobby_clock_env.h"
#include "lobby/lobby_line_client.h"
#include "lobby/lobby_line_syntax.h"
#include "support/lobby_line_builder.h"

namespace {

using lobby_lines::ServerLine;
using lobby_lines::Text;
using lobby_test::CLineClient;

// Feeds server lines to the client's Parse and checks the traces they leave: the client's records,
// the log of events and any reply left in the queue. Events pile up until a test clears them, so a
// test either expects the whole log or empties it midway. The ladder and user record tests run on
// fixtures that first fill ladderNames and nameListA, because an index in a line is checked
// against those lists and refused when it does not fit. Joining also depends on earlier calls: the
// confirmation counts only while a join is pending.
const std::string kGuid = "01234567-89ab-cdef-0123-456789abcdef";

// Keeps list order, so one comparison checks the names, their order and their number.
std::vector<std::string> Names(const CLineClient& client) {
  std::vector<std::string> names;
  for (const CGameListEntry& entry : client.games) names.push_back(entry.name.ToNarrow().Text());
  return names;
}

TEST(GameLinesTest, TheGameListKeysOnTheExactName) {
  CLineClient client;
  client.Parse(lobby_lines::GameListed("Game1", 0x0100007F, kGuid));
  // A repeated name is ignored, not updated: the first address stays and no second event is
  // raised.
  client.Parse(lobby_lines::GameListed("Game1", 5, kGuid));
  // Another case makes another game. The unreadable GUID is stored as null, but the entry itself
  // is kept.
  client.Parse(lobby_lines::GameListed("game1", 5, "not a guid"));
  client.Parse(lobby_lines::GameListed("Game3", 6, kGuid));
  EXPECT_EQ(Names(client), (std::vector<std::string>{"Game1", "game1", "Game3"}));
  EXPECT_EQ(client.games[0].hostAddress, 0x0100007Fu);
  EXPECT_EQ(GuidToText(client.games[0].guid), kGuid.c_str());
  EXPECT_TRUE(client.games[1].guid.IsNull());
  client.Parse("/&play \"game1\"");
  // Removing an unlisted name changes nothing and raises no event.
  client.Parse("/&play \"Nowhere\"");
  EXPECT_EQ(Names(client), (std::vector<std::string>{"Game1", "Game3"}));
  EXPECT_EQ(client.events,
            (std::vector<std::string>{"OnGameAdded(Game1)", "OnGameAdded(game1)",
                                      "OnGameAdded(Game3)", "OnGameRemoved(game1)"}));
}

TEST(GameLinesTest, TheGameListHasACap) {
  CLineClient client;
  // Ten games more than the cap; the surplus is dropped.
  for (int i = 0; i < kMaxLobbyGames + 10; ++i) {
    client.Parse(lobby_lines::GameListed("G" + std::to_string(i), 1, kGuid));
  }
  EXPECT_EQ(client.games.GetSize(), kMaxLobbyGames);
}

TEST(GameLinesTest, HostConfirmationSendsAFreshGuid) {
  CLineClient client;
  client.Parse(ServerLine("/plays", {Text("A"), Text("B")}));
  const std::string sent = client.TakeQueued();
  // Searching backwards from position 0 can match only there, so this tests the start of the line.
  // It also guarantees the 16 characters that substr skips.
  ASSERT_EQ(sent.rfind("/plays \"A\" \"B\" \"", 0), 0u);
  // The GUID is made up by the client, so it is read back from the reply: it starts after the 16
  // characters of the prefix and is 36 long.
  const std::string guid = sent.substr(16, 36);
  EXPECT_EQ(sent, lobby_lines::CommandBytes("/plays", {"A", "B", guid}));
  EXPECT_NE(guid, lobby_lines::kNullGuid);
  // The GUID sent must also be the one kept for the current game.
  EXPECT_EQ(GuidToText(client.currentGame.guid), guid.c_str());
  EXPECT_EQ(client.events, (std::vector<std::string>{"OnHostGameResult(0)"}));
}

// A null GUID fails with 1 even when the acceptance says 1. With a good GUID, an acceptance of 0
// or one that is no number fails with 2, while 0x10 is read as hexadecimal, is not zero and so
// accepts. On success the client also enters itself, with its own name and class.
TEST(GameLinesTest, JoinConfirmation) {
  const struct {
    std::string guid;
    std::string acceptance;
    std::vector<std::string> events;
    bool sends;
  } cases[] = {
      {lobby_lines::kNullGuid, "1", {"OnJoinGameResult(1)"}, false},
      {kGuid, "0", {"OnJoinGameResult(2)"}, false},
      {kGuid, "x", {"OnJoinGameResult(2)"}, false},
      {kGuid, "0x10", {"OnJoinGameResult(0)", "OnUserEntered(Ann, null, 4)"}, true},
      {kGuid, "1", {"OnJoinGameResult(0)", "OnUserEntered(Ann, null, 4)"}, true},
  };
  for (const auto& c : cases) {
    CLineClient client;
    client.userName = u"Ann";
    client.userClass = 4;
    client.ListGame(u"Game1", 0x0100007F);
    // Makes the join pending; the request is then taken off the queue so that just the answer to
    // the confirmation is left.
    client.SendPlayc(u"Game1", u"", LobbyGuid{});
    client.TakeQueued();
    const i32 result = client.Parse(
        ServerLine("/playc", {Text(c.guid), Text("Game1"), Text("Host"), Text(c.acceptance)}));
    EXPECT_EQ(client.events, c.events) << c.acceptance;
    if (!c.sends) {
      // After a failure Parse passes on joinAnswer, and the host address stays set. A successful
      // join clears the address to 0.
      EXPECT_EQ(result, client.joinAnswer);
      EXPECT_EQ(client.TakeQueued(), "");
      EXPECT_NE(client.currentGame.hostAddress, 0u) << "the join stays pending";
      continue;
    }
    EXPECT_EQ(client.TakeQueued(), lobby_lines::CommandBytes("/playc", {kGuid, "Game1", lobby_lines::kNullGuid}));
    EXPECT_EQ(client.currentGame.hostAddress, 0u);
  }
  // With no join pending the line counts as handled, returning 1, but raises no event.
  CLineClient idle;
  EXPECT_EQ(idle.Parse(ServerLine("/playc", {Text(kGuid), Text("G"), Text("H"), Text("1")})), 1);
  EXPECT_TRUE(idle.events.empty());
}

// Gives the client three ladder names of which the middle one is empty, so that 0 and 2 are usable
// indices while 1 is within the list and still refused. The rows, the kind and the events are then
// read straight from the client.
class LadderLinesTest : public testing::Test {
 protected:
  void SetUp() override {
    client.ladderNames.Add(CWideString(u"Overall"));
    client.ladderNames.Add(CWideString(u""));
    client.ladderNames.Add(CWideString(u"Weekly"));
  }
  lobby_test::UtcClock clock;
  CLineClient client;
};

TEST_F(LadderLinesTest, WordsSetTheKindAndFillTheRows) {
  // The date counts days, with the time as a fraction: 37257 is 1 January 2002, .5 is noon and .25
  // is six in the morning. The x after the second number is ignored.
  EXPECT_EQ(client.Parse(lobby_lines::Ladder("/ladderw", 2,
                                             {{"Ann", "37257.5", 3, 1, 2, -5, 9},
                                              {"Bob", "37257.25x", 1, 0, 0, 40, 0}})),
            1);
  EXPECT_EQ(client.ladderKind, 2u);
  EXPECT_EQ(std::u16string(client.ladderRows[0].name), u"Ann");
  EXPECT_EQ(std::u16string(client.ladderRows[0].lastPlayed), u"01/01/02 12:00");
  EXPECT_EQ(client.ladderRows[0].victories, 3u);
  EXPECT_EQ(client.ladderRows[0].defeats, 1u);
  EXPECT_EQ(client.ladderRows[0].disconnects, 2u);
  // The line says -5; the field is unsigned, and a negative number of points is kept as 0.
  EXPECT_EQ(client.ladderRows[0].points, 0u);
  EXPECT_EQ(client.ladderRows[0].otherValue, 9u);
  EXPECT_EQ(std::u16string(client.ladderRows[1].lastPlayed), u"01/01/02 06:00");
  EXPECT_EQ(client.ladderRows[1].points, 40u);
  for (int row = 2; row < kLadderRows; ++row) EXPECT_EQ(client.ladderRows[row].name[0], 0);
  EXPECT_EQ(client.events, (std::vector<std::string>{"OnLadderReceived()"}));
  // A table without rows still replaces the old one, so Ann is gone afterwards.
  client.Parse(lobby_lines::Ladder("/ladderm", 0, {}));
  EXPECT_EQ(client.ladderKind, 1u);
  EXPECT_EQ(client.ladderRows[0].name[0], 0);
}

TEST_F(LadderLinesTest, RefusedIndexKeepsTheRows) {
  client.Parse(lobby_lines::Ladder("/ladder", 0, {{"Ann"}}));
  // An empty name, one past the end and one below the start. The direct call takes what follows
  // the word, so the line is built with an empty word.
  for (int index : {1, 3, -1}) {
    EXPECT_EQ(client.ParseLadderLine(
                  CNarrowString(lobby_lines::Ladder("", index, {{"Bob"}}).c_str()).ToWide().Text()),
              0)
        << index;
    EXPECT_EQ(std::u16string(client.ladderRows[0].name), u"Ann");
  }
  // The window is told all the same.
  client.events.clear();
  EXPECT_EQ(client.Parse(lobby_lines::Ladder("/ladder", 1, {{"Bob"}})), 1);
  EXPECT_EQ(client.events, (std::vector<std::string>{"OnLadderReceived()"}));
}

TEST_F(LadderLinesTest, TenRowsAreKeptAndTextsCut) {
  std::vector<lobby_lines::LadderRowTokens> rows;
  // Twelve rows are sent; P9 is the last that fits and P10 and P11 are dropped.
  for (int i = 0; i < 12; ++i) rows.push_back({"P" + std::to_string(i), "37257.5", i});
  rows[3].name = std::string(300, 'n');
  rows[4].date = "nonsense";
  // A readable number, but no usable date, so its text stays empty just as for a word.
  rows[5].date = "1e12";
  client.Parse(lobby_lines::Ladder("/ladder", 0, rows));
  EXPECT_EQ(std::u16string(client.ladderRows[9].name), u"P9");
  EXPECT_EQ(client.ladderRows[9].victories, 9u);
  EXPECT_EQ(std::u16string(client.ladderRows[3].name).size(), 255u);
  EXPECT_EQ(client.ladderRows[4].lastPlayed[0], 0);
  EXPECT_EQ(client.ladderRows[5].lastPlayed[0], 0);
}

TEST_F(LadderLinesTest, OtherLadderWords) {
  EXPECT_EQ(client.Parse("/ladderx 0"), 0);
  // Capitals do not match the ladder word: the line returns 1, yet stores no row and raises no
  // event.
  EXPECT_EQ(client.Parse("/LADDER 0 \"Ann\""), 1);
  EXPECT_TRUE(client.events.empty());
  EXPECT_EQ(client.ladderRows[0].name[0], 0);
}

// Adds three game types to the ladder names of the base fixture. An entry's index has to fit both
// lists, which is why the two are filled together.
class WhoisLinesTest : public LadderLinesTest {
 protected:
  void SetUp() override {
    // The override replaces the base SetUp; without this call ladderNames would stay empty.
    LadderLinesTest::SetUp();
    client.nameListA.Add(CWideString(u"Skirmish"));
    client.nameListA.Add(CWideString(u"Conquest"));
    client.nameListA.Add(CWideString(u"Siege"));
  }
};

TEST_F(WhoisLinesTest, EntriesAndAFreshStart) {
  lobby_lines::WhoisTokens w;
  w.name = "Bob";
  w.selected = 1;
  w.status = "#Lobby";
  w.email = "bob@example.org";
  w.location = "Delft";
  w.age = 30;
  w.gender = 1;
  w.description = "Plays \"fast\"";
  w.entries.resize(2);
  w.entries[1].index = 2;
  for (int p = 0; p < 5; ++p) {
    // The tens give the period and the units the column, so a value that lands in the wrong place
    // shows where it came from.
    for (int v = 0; v < 7; ++v) w.entries[1].values[p][v] = unsigned(10 * p + v);
  }
  EXPECT_EQ(client.Parse(lobby_lines::Whois(w)), 1);
  const CWhoisRecord& r = client.whoisRecord;
  EXPECT_EQ(r.name, u"Bob");
  EXPECT_EQ(r.selectedEntry, 1);
  EXPECT_EQ(r.email, u"bob@example.org");
  EXPECT_EQ(r.location, u"Delft");
  EXPECT_EQ(r.age, 30);
  EXPECT_EQ(r.gender, 1);
  EXPECT_EQ(r.description, u"Plays \"fast\"");
  EXPECT_EQ(r.entryIndices.GetSize(), 2);
  EXPECT_EQ(r.lastPlayed.GetSize(), 2);
  EXPECT_EQ(r.lastPlayed[0], u"01/01/02 12:00");
  for (const CGrowArray<u32>* list : {&r.victories, &r.defeats, &r.disconnects, &r.positions,
                                      &r.ranks}) {
    // Two entries of five periods each, stored flat.
    EXPECT_EQ(list->GetSize(), 10);
  }
  EXPECT_EQ(r.entryIndices[1], 2);
  // Entry 1, period 2 sits at 1 * 5 + 2 = 7. Its values run from 20 to 26, with victories in
  // column 0, positions in column 4 and ranks in column 6.
  EXPECT_EQ(r.victories[5 + 2], 20u);
  EXPECT_EQ(r.defeats[5 + 2], 21u);
  EXPECT_EQ(r.disconnects[5 + 2], 22u);
  EXPECT_EQ(r.positions[5 + 2], 24u);
  EXPECT_EQ(r.ranks[5 + 2], 26u);
  EXPECT_EQ(client.events, (std::vector<std::string>{"OnWhoisResult(0)"}));

  // r refers to the client's own record, so it shows the second line too. One entry now gives 5
  // values, not 15: the lists start afresh instead of growing.
  w.entries.resize(1);
  // Has to come back as 255, which a signed byte could not hold.
  w.age = 255;
  client.Parse(lobby_lines::Whois(w));
  EXPECT_EQ(r.entryIndices.GetSize(), 1);
  EXPECT_EQ(r.victories.GetSize(), 5);
  EXPECT_EQ(r.lastPlayed.GetSize(), 1);
  EXPECT_EQ(r.age, 255);
}

TEST_F(WhoisLinesTest, EntriesEndAtAnIndexOutOfRange) {
  lobby_lines::WhoisTokens w;
  w.name = "Bob";
  w.entries.resize(3);
  w.entries[1].index = 3;  // three game types, but only three ladder names: 0 to 2
  client.Parse(lobby_lines::Whois(w));
  // The bad entry ends the list, so the third is not read either: three sent, one kept.
  EXPECT_EQ(client.whoisRecord.entryIndices.GetSize(), 1);
  // A line that ends inside an entry still gives its five periods.
  client.Parse("/whois \"Bob\" 0 0 \"\" \"\" 0 \"\" 1 1 \"\" 0 37257.5 4 5");
  // The line breaks off in the first period. The missing values are filled in, so that five times
  // the entry index stays a valid position.
  EXPECT_EQ(client.whoisRecord.victories.GetSize(), 5);
  EXPECT_EQ(client.whoisRecord.victories[0], 4u);
}

TEST_F(WhoisLinesTest, StatusBecomesASentence) {
  // Empties the table first, so that texts loaded elsewhere in the program cannot replace the keys
  // expected here.
  ClearTranslationTable();
  const struct {
    const char* status;
    std::string expected;
  } cases[] = {{"", "translateNotLoggedIn"},
               {"#Lobby", "translateOnChannel_s"},
               {"$Game1", "translateInGame_s"},
               {"@Game1", "translatePlaying_s"}};
  // The first character of the status picks the sentence: # for a channel, $ for a game, @ for
  // playing, and an empty status for not logged in.
  for (const auto& c : cases) {
    lobby_lines::WhoisTokens w;
    w.status = c.status;
    client.Parse(lobby_lines::Whois(w));
    // Without a language file each key stands for its own text.
    EXPECT_EQ(client.whoisRecord.status.ToNarrow().Text(), c.expected) << c.status;
  }
  ClearTranslationTable();
}

}  // namespace
