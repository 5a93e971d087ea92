// Addresses and the host list: the local port file, the join address, hosting's description,
// records of answering hosts kept, refreshed and dropped, and joining the first host.
#include "net/net_addresses.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/memory_stream.h"
#include "net/net_session.h"
#include "support/net_hub_game.h"

namespace {

using testing_support::NetHubGame;

// The stream takes a pointer to changeable bytes, so it reads a copy of the text, which outlives
// it here.
u32 PortOfText(const std::string& text) {
  std::string copy = text;
  u8* buffer = reinterpret_cast<u8*>(copy.data());
  u32 size = u32(copy.size());
  CMemoryStream stream(&buffer, &size, 1);
  return ReadLocalPort(stream);
}

// Ports from 1024 to 65534 count. A line outside that range is passed over and the search goes on,
// and 0 means that no line gave a port. The key is case-sensitive and may have only blanks before
// it, and its value must stand on the same line.
TEST(NetConfig, TheFirstLineNamingAPortInRangeGivesTheLocalPort) {
  struct Case {
    const char* text;
    u32 port;
  } cases[] = {
      {"LocalPort = 80\nLocalPort=4000\n", 4000},
      {"LocalPort = 65535\n", 0},
      {"localport = 5000\n", 0},
      {"x LocalPort = 6000\n", 0},
      {"  \tLocalPort  =\t7000 trailing words\n", 7000},
      {"LocalPort = 1024\nLocalPort = 2000\n", 1024},
      {"LocalPort = 1023\n", 0},
      {"LocalPort = 65534", 65534},  // a last line without a line feed counts
      {"LocalPort = -64512\n", 0},
      {"LocalPort = 99999999999999999999\n", 0},
      {"LocalPort = \n= 3000\n", 0},
      {"", 0},
  };
  // The case of -64512 catches a value cut to 16 bits before the range check: 65536 - 64512 is
  // 1024, which would pass as a port. The twenty nines do the same for a number too large for 64
  // bits.
  for (const Case& c : cases) EXPECT_EQ(PortOfText(c.text), c.port) << c.text;
}

// The 2,000 characters split into 1,023 and 977, and the line feed ends the second piece, so the
// key after it starts a fresh line. In the last case 1,020 blanks leave room for just "Loc", and
// the rest of the key falls into the next piece.
TEST(NetConfig, LongLinesAreReadInPiecesOf1023Characters) {
  // The reader's line limit splits a 2,000-character line; its tail is a line of its own.
  EXPECT_EQ(PortOfText(std::string(2000, 'x') + "\nLocalPort = 3000\n"), 3000u);
  // The 1,023 characters fill a piece exactly, so the key begins the next one and matches although
  // no line feed stands before it.
  EXPECT_EQ(PortOfText(std::string(1023, 'x') + "LocalPort = 3001\n"), 3001u);
  // A key cut by the limit matches in neither piece.
  EXPECT_EQ(PortOfText(std::string(1020, ' ') + "LocalPort = 3002"), 0u);
}

TEST(NetAddresses, AJoinAddressWithoutAPortAsksTheEnumerationPort) {
  NetHubGame game;
  CNetSession& net = game.Add();
  // 0xFFFF and 0x1FFFF share their low 16 bits, and both must end as 6073; a real port such as
  // 2300 is kept. Each call replaces the address of the one before.
  for (u32 port : {0xFFFFu, 0x1FFFFu, 2300u}) {
    EXPECT_TRUE(SetJoinAddress(u"10.0.0.7", port, u"Bob", u"pw", 0, net));
    ASSERT_TRUE(net.netHostAddress);
    EXPECT_EQ(net.netHostAddress->port, port == 2300 ? 2300u : 6073u);
    EXPECT_EQ(net.netHostAddress->hostname, u"10.0.0.7");
  }
  EXPECT_TRUE(net.HasFlags(NET_JOIN_FIRST_HOST));
  EXPECT_FALSE(net.HasFlags(NET_ACCEPT_ANY_HOST));
  EXPECT_EQ(net.netSessionPassword.View(), u"pw");
  // The local player's name goes into entry 0 of the player table before any connection exists.
  EXPECT_EQ(std::u16string(net.netPlayerTable[0].name.Text()), u"Bob");
  EXPECT_EQ(ReleaseHostAddress(net), 1u);
  EXPECT_FALSE(net.netHostAddress);
}

struct HostSeen {
  std::vector<std::string> lines;
};

// The host list hook: a null host is noted as "-", any other as its name and player count, such as
// "Ann 1". The context must be the HostSeen set together with the hook.
void RecordHosts(CNetHostRecord* host, void* context) {
  auto& seen = *static_cast<HostSeen*>(context);
  if (!host) {
    seen.lines.push_back("-");
    return;
  }
  seen.lines.push_back(testing_support::NarrowText(host->sessionName.Text()) + " " +
                       std::to_string(host->desc.currentPlayers));
}

TEST(NetHostList, AnsweringHostsAreKeptOnceRefreshedAndDroppedWhenSilent) {
  NetHubGame game;
  CNetSession& ann = game.Add();
  CNetSession& cid = game.Add();
  CNetSession& looker = game.Add();
  ASSERT_TRUE(game.Host(ann, u"Ann"));
  HostSeen seen;
  looker.netHostListHook = {&RecordHosts, &seen};
  ASSERT_TRUE(StartHostEnumeration(looker));
  // Kept to show that a second start leaves the running enumeration in place instead of opening
  // another.
  const platform::PeerHandle handle = looker.netEnumHandle;
  EXPECT_TRUE(StartHostEnumeration(looker));  // running already: nothing changes
  EXPECT_EQ(looker.netEnumHandle, handle);
  // The hub alone, so that no frame step clears the marks between answer and check.
  auto answerUntil = [&](const std::function<bool()>& done) {
    // Up to 400 rounds of 10 ms, thus 4 seconds of hub time, for an answer to arrive.
    for (int t = 0; t < 400 && !done(); ++t) game.hub.Advance(10);
    return done();
  };
  ASSERT_TRUE(answerUntil([&] { return looker.netHostList.GetSize() == 1; }));
  // The plain pointer is read again after the next answer, which works only because that answer
  // updates this record instead of putting a new one in its place.
  const CNetHostRecord* record = looker.netHostList[0].operator->();
  EXPECT_EQ(record->state, kHostRecordVisible | kHostRecordNew);
  // One frame step clears the new mark and leaves the record visible.
  game.Step(0);
  EXPECT_EQ(record->state, kHostRecordVisible);
  // The next answer refreshes the same record.
  ASSERT_TRUE(answerUntil([&] { return record->state != kHostRecordVisible; }));
  EXPECT_EQ(record->state, kHostRecordVisible | kHostRecordRefreshed);
  EXPECT_EQ(looker.netHostList.GetSize(), 1);
  game.Step(0);
  // A pass over the list opens with the call for a null host, so "-" comes before the first name.
  EXPECT_EQ(seen.lines.front(), "-");
  EXPECT_TRUE(std::find(seen.lines.begin(), seen.lines.end(), "Ann 1") != seen.lines.end());

  // Cid's joining raises Ann's player count, and the looker must learn of it from a later answer:
  // "Ann 1" becomes "Ann 2".
  ASSERT_TRUE(game.Join(cid, u"Cid"));
  ASSERT_TRUE(game.StepUntil([&] {
    return std::find(seen.lines.begin(), seen.lines.end(), "Ann 2") != seen.lines.end();
  }));

  // Ann stops answering: her record goes after more than 3 x 1,500 ms of silence.
  game.hub.Silence(2300, true);
  game.Step(10);
  // The time of the last answer is copied now, because the record is gone by the time it is
  // compared.
  const u64 lastAnswer = looker.netHostList[0]->stampMs;
  ASSERT_TRUE(game.StepUntil([&] { return looker.netHostList.IsEmpty(); }, 10000));
  EXPECT_GT(game.hub.Now() - lastAnswer, 4500u);
  // The upper bound of 6,100 ms leaves a little more than one further period of 1,500 ms for the
  // silence to be noticed.
  EXPECT_LE(game.hub.Now() - lastAnswer, 4500u + 1600u);
  EXPECT_EQ(StopHostEnumeration(looker), 1u);
  EXPECT_EQ(looker.netEnumState, 0);
}

TEST(NetHostList, JoinFirstHostSkipsAHostWithoutDataUnlessAnyHostIsAccepted) {
  NetHubGame game;
  CNetSession& ann = game.Add();
  CNetSession& bob = game.Add();
  ASSERT_TRUE(game.Host(ann, u"Ann"));
  ASSERT_TRUE(game.Join(bob, u"Bob", u"", 2300, 0));
  // The join has a connect handle at once, although no host has been chosen yet.
  EXPECT_NE(bob.netConnectHandle, 0u);
  game.Step(1000);
  EXPECT_FALSE(bob.HasFlags(NET_CONNECTING));  // no data published: skipped
  // Skipping a host does not end the search: the flag stays, so Ann can still be joined once she
  // publishes data.
  EXPECT_TRUE(bob.HasFlags(NET_JOIN_FIRST_HOST));

  // Three published bytes are enough to make Ann a host worth joining.
  const u8 data[] = {1, 2, 3};
  ASSERT_TRUE(SetSessionReservedData(data, 3, ann));
  ASSERT_TRUE(game.StepUntil([&] { return bob.HasFlags(NET_CONNECTED); }, 8000));
  // A successful join also ends the search: the list is emptied, the flag cleared and the
  // enumeration back in state 0.
  EXPECT_TRUE(bob.netHostList.IsEmpty());
  EXPECT_FALSE(bob.HasFlags(NET_JOIN_FIRST_HOST));
  EXPECT_EQ(bob.netEnumState, 0);
}

// Nobody hosts here, so the search must end by itself. Its failure reaches the log as "connect
// 0xffffffff", where a successful join gives "connect 0x0".
TEST(NetHostList, AJoinFirstHostEnumerationThatFindsNoHostFailsTheConnect) {
  NetHubGame game;
  CNetSession& bob = game.Add();
  ASSERT_TRUE(game.Join(bob, u"Bob"));
  ASSERT_TRUE(game.StepUntil([&] { return game.Log(bob).Has("connect 0xffffffff"); }, 30000));
  EXPECT_FALSE(bob.HasFlags(NET_CONNECT_FAILED | NET_CONNECTING));
}

// Ann does host here, unlike in the test above, yet a connect that cannot start must be reported
// with the same failed outcome and leave no join pending.
TEST(NetHostList, AJoinFirstHostWhoseConnectCannotStartEndsAsFailed) {
  NetHubGame game;
  CNetSession& ann = game.Add();
  CNetSession& bob = game.Add();
  ASSERT_TRUE(game.Host(ann, u"Ann"));
  // The peer refuses a password this long at once; the enumeration is cancelled all the same.
  ASSERT_TRUE(game.Join(bob, u"Bob", std::u16string(300, u'p')));
  ASSERT_TRUE(game.StepUntil([&] { return game.Log(bob).Has("connect 0xffffffff"); }, 20000));
  EXPECT_FALSE(bob.HasFlags(NET_JOIN_FIRST_HOST | NET_CONNECTING | NET_CONNECT_FAILED));
}

// The expected values differ bit by bit: 0x04 is in all three, 0x40 is added where a port was
// given and 0x80 where a password was.
TEST(NetAddresses, HostingPublishesMigrationEightPlayersAndThePortAndPasswordFlags) {
  struct Case {
    u32 port;
    const char16_t* password;
    u32 flags;
  } cases[] = {{2300, u"", 0x44}, {kNoHostPort, u"", 0x04}, {2301, u"secret", 0xC4}};
  for (const Case& c : cases) {
    // A new game for each case, so no session or port of the last case is left over.
    NetHubGame game;
    CNetSession& ann = game.Add();
    ASSERT_TRUE(HostSession(u"Game", u"Ann", c.password, c.port, ann));
    platform::PeerApplicationDesc desc;
    // Stops the test on a failed query, since desc would then hold nothing worth comparing.
    ASSERT_EQ(ann.Peer()->GetApplicationDesc(&desc), platform::kPeerOk);
    EXPECT_EQ(desc.flags, c.flags) << c.port;
    EXPECT_EQ(desc.maxPlayers, 8u);
    EXPECT_EQ(desc.sessionName, u"Game");
    EXPECT_TRUE(ann.HasFlags(NET_HOSTING));
  }
}

}  // namespace
