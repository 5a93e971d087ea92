// Hostile peers on the hub: damaged welcomes, oversized names, floods of announced players,
// false hellos and random datagrams are refused and counted, and the sessions go on.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/peer_control.h"
#include "platform/peer_hub.h"
#include "platform/peer_link.h"
#include "platform/peer_session.h"
#include "support/peer_recorder.h"

namespace {

using namespace platform;
using testing_support::PeerRecorder;

// A bare link driven by the test, with what it was told.
struct Rogue : PeerLinkEvents {
  explicit Rogue(PeerHub& hub, u16 port) : link(hub.CreateLink()) { link->Open(port); }
  // Send answers on the connection noted here, so a rogue that waits to be called must Poll before
  // it sends. One that calls out itself sets last from the result of Connect instead.
  void OnLinkConnected(LinkId id, bool, u32 word) override {
    last = id;
    words.push_back(word);
  }
  void OnLinkReceived(LinkId, LinkChannel, std::vector<u8> bytes) override { messages.push_back(bytes); }
  void OnLinkDisconnected(LinkId, bool, u32 reason) override { reasons.push_back(reason); }
  void OnSendDone(u64, bool) override {}
  void OnDatagram(const LinkAddress&, bool, std::vector<u8>) override {}
  // The handlers above run inside this call, so a test first advances the hub and then polls
  // before it looks at messages or reasons.
  void Poll() { link->Poll(0, *this); }
  void Send(const std::vector<u8>& bytes) { link->Send(last, LinkChannel::Reliable, bytes.data(), bytes.size(), 0); }

  std::unique_ptr<PeerLink> link;
  LinkId last = 0;
  std::vector<u32> words;
  std::vector<std::vector<u8>> messages;
  std::vector<u32> reasons;
};

// Four bytes open a control message: two fixed letters, the version and the kind. Messages built
// by hand start with a good header, so that a refusal comes from what follows it or from the kind.
std::vector<u8> Header(ControlKind kind) { return {'O', 'P', kControlVersion, u8(kind)}; }

void Put32(std::vector<u8>& b, u32 v) {
  // The lowest byte goes first: 2400 is 0x960 and becomes 60 09 00 00.
  for (int i = 0; i < 4; ++i) b.push_back(u8(v >> (8 * i)));
}
void Put16(std::vector<u8>& b, u16 v) {
  b.push_back(u8(v));
  b.push_back(u8(v >> 8));
}

// A welcome from the rogue host (id 77) to the joiner (id 55), listing nobody else.
Welcome RogueWelcome() {
  Welcome w;
  w.yourId = 55;
  w.hostId = 77;
  w.session.maxPlayers = 8;
  w.session.name = u"Trap";
  // The host's own entry carries no address, while the joiner's has the loopback port 49152, the
  // one the hub gives to the first endpoint that asks for a free port.
  w.players.push_back({77, {}, 2400, 0, u"Mal"});
  w.players.push_back({55, {kLoopbackIp, 49152}, 49152, 1, u"Bob"});
  return w;
}

// The welcome's session name as a 64 KB text, its count claiming every unit.
std::vector<u8> WelcomeWithHugeName() {
  std::vector<u8> b = Header(ControlKind::Welcome);
  Put32(b, 55);
  Put32(b, 77);
  Put32(b, 0);
  Put32(b, 8);
  b.insert(b.end(), 16, 0);
  // The count is honest: 32768 units of two bytes are the 65536 bytes that follow. The reader
  // therefore cannot refuse the name because it runs past the end of the message.
  Put16(b, 32768);
  b.insert(b.end(), 65536, 'A');
  return b;
}

std::vector<u8> WelcomeWithTooManyPlayers() {
  std::vector<u8> b = WriteWelcome(RogueWelcome());
  // The count sits after the session; 255 entries cannot be more than 8.
  const std::vector<u8> empty = WriteWelcome([] {
    Welcome w = RogueWelcome();
    w.players.clear();
    return w;
  }());
  // Without players the message ends in its count byte, so the size of that shorter message less
  // one is also the place of the count in the full one. The two entries behind it stay, and only
  // the claimed number changes.
  b[empty.size() - 1] = 255;
  return b;
}

struct RogueHostCase {
  const char* what;
  std::vector<u8> welcome;
};

TEST(PeerSessionHostile, ADamagedWelcomeFailsTheJoinAndIsCounted) {
  std::vector<u8> truncated = WriteWelcome(RogueWelcome());
  // Nothing follows the player entries, so cutting three bytes leaves the last entry incomplete
  // while its count still promises it.
  truncated.resize(truncated.size() - 3);
  const RogueHostCase cases[] = {
      {"truncated", truncated},
      {"64 KB name", WelcomeWithHugeName()},
      {"too many players", WelcomeWithTooManyPlayers()},
      {"no such kind", Header(ControlKind(99))},
  };
  for (const RogueHostCase& c : cases) {
    PeerHub hub;
    // No session hosts on 2400. The rogue's bare link holds the port, so Bob's join request
    // reaches the test, which can answer it with whatever it likes.
    Rogue rogue(hub, 2400);
    PeerRecorder bob(hub.CreateSession(), u"Bob");
    ASSERT_EQ(bob.Connect(testing_support::RandomApplicationGuid(), 2400), kPeerPending);
    hub.Advance(5);
    rogue.Poll();
    // This poll also recorded the connection, which the answer below needs. Checking the one
    // message first proves that Bob is really waiting for a welcome when the damaged one arrives.
    ASSERT_EQ(rogue.messages.size(), 1u) << c.what;
    ControlKind kind{};
    ASSERT_EQ(ReadControlHeader(rogue.messages[0].data(), rogue.messages[0].size(), &kind), ControlCheck::Ok);
    EXPECT_EQ(kind, ControlKind::JoinRequest);
    rogue.Send(c.welcome);
    hub.Advance(5);
    char failed[32];
    std::snprintf(failed, sizeof failed, "connect 0x%x", kPeerErrorConnectionLost);
    // Three of the cases should end the join at once with a lost connection. The flag tells them
    // from the unknown kind, which needs the whole time limit to pass before there is a result to
    // check.
    const bool refused = bob.HasLine(failed);
    // An unknown kind is only counted; the join then runs out of time.
    if (!refused) hub.Advance(kJoinTimeLimitMs);
    // The connect result has to be the sole event, and an error code starting with 8. A create
    // line before it would mean that part of the damaged welcome had been acted on.
    EXPECT_TRUE(bob.Lines().size() == 1 && bob.Lines()[0].rfind("connect 0x8", 0) == 0) << c.what;
    EXPECT_GE(bob.Session().GetDropCounts().control, 1u) << c.what;
    EXPECT_FALSE(bob.HasLine("create Bob 0x2")) << c.what;
  }
}

TEST(PeerSessionHostile, ThreeHundredAnnouncedPlayersFillTheSessionAndNoMore) {
  PeerHub hub;
  Rogue rogue(hub, 2400);
  PeerRecorder bob(hub.CreateSession(), u"Bob");
  ASSERT_EQ(bob.Connect(testing_support::RandomApplicationGuid(), 2400), kPeerPending);
  hub.Advance(5);
  rogue.Poll();
  rogue.Send(WriteWelcome(RogueWelcome()));
  hub.Advance(5);
  ASSERT_TRUE(bob.HasLine("connect 0x0"));
  // Every announcement has its own id, port and join number, so none can be turned down as a
  // repeat of another; what stops them is the room in the session.
  for (u32 i = 0; i < 300; ++i) rogue.Send(WritePlayerAdded({1000 + i, {kLoopbackIp, u16(3000 + i)}, u16(3000 + i), 2 + i, u"X"}));
  hub.Advance(5);
  // The host and Bob already hold two places. With a limit of eight, six of the 300 announcements
  // fit and the other 294 must be counted as dropped.
  EXPECT_EQ(bob.Session().GetDropCounts().control, 300u - (kPeerMaxPlayers - 2));
  // The game's traffic from the host still arrives.
  std::vector<u8> data = Header(ControlKind::Data);
  data.push_back(42);
  rogue.Send(data);
  hub.Advance(5);
  ASSERT_EQ(bob.Received().size(), 1u);
  // The header is taken off on the way: five bytes were sent and the game receives the single 42.
  EXPECT_EQ(bob.Received()[0].bytes, std::vector<u8>{42});
}

TEST(PeerSessionHostile, AJoinRequestWithAHugeNameOrJunkIsRefusedAndTheHostGoesOn) {
  PeerHub hub;
  const PeerGuid application = testing_support::RandomApplicationGuid();
  PeerRecorder ann(hub.CreateSession(), u"Ann");
  ASSERT_TRUE(ann.Host(application, 2300));
  std::vector<u8> huge = Header(ControlKind::JoinRequest);
  // The application id is the right one, so a mismatch there cannot be what gets the request
  // refused. The name's count is honest too, 32768 units for 65536 bytes.
  huge.insert(huge.end(), application.bytes, application.bytes + 16);
  huge.insert(huge.end(), 16, 0);
  Put16(huge, 2500);
  Put16(huge, 32768);
  huge.insert(huge.end(), 65536, 'B');
  Put16(huge, 0);
  // After the huge name come three bytes, too short for a header, and then two well-formed kinds
  // that do not belong at the start of a join.
  const std::vector<std::vector<u8>> firsts = {huge, {1, 2, 3}, Header(ControlKind::Welcome), WritePlayerId(ControlKind::HelloAck, 5)};
  for (const auto& first : firsts) {
    Rogue rogue(hub, 0);
    // The rogue is the caller here and keeps the link id from Connect, since it sends before
    // anything else could tell it which connection to use.
    rogue.last = rogue.link->Connect({kLoopbackIp, 2300}, kLinkWordJoin);
    hub.Advance(5);
    rogue.Poll();
    rogue.Send(first);
    hub.Advance(5);
    // The second poll collects the disconnect that answers the bad message; the first one was too
    // early to see it.
    rogue.Poll();
    ASSERT_EQ(rogue.reasons.size(), 1u);
    EXPECT_EQ(rogue.reasons[0], kLinkReasonRefused);
  }
  // Each rogue adds exactly one to the count, so a message that was refused without being counted,
  // or counted twice, would show here.
  EXPECT_EQ(ann.Session().GetDropCounts().control, firsts.size());
  PeerApplicationDesc desc;
  ASSERT_EQ(ann.Session().GetApplicationDesc(&desc), kPeerOk);
  // Ann alone is left in the session: a refused caller must not keep a place. The real join below
  // then shows that the port still takes newcomers.
  EXPECT_EQ(desc.currentPlayers, 1u);
  PeerRecorder bob(hub.CreateSession(), u"Bob");
  ASSERT_EQ(bob.Connect(application, 2300), kPeerPending);
  hub.Advance(20);
  EXPECT_TRUE(bob.HasLine("connect 0x0"));
}

TEST(PeerSessionHostile, AHelloIsTakenOnlyForAnAnnouncedIdFromItsAnnouncedAddress) {
  PeerHub hub;
  const PeerGuid application = testing_support::RandomApplicationGuid();
  PeerRecorder ann(hub.CreateSession(), u"Ann");
  ASSERT_TRUE(ann.Host(application, 2300));
  PeerRecorder bob(hub.CreateSession(), u"Bob");
  ASSERT_EQ(bob.Connect(application, 2300), kPeerPending);
  hub.Advance(20);
  ASSERT_TRUE(bob.HasLine("connect 0x0"));
  PeerApplicationDesc desc;
  ASSERT_EQ(bob.Session().GetApplicationDesc(&desc), kPeerOk);
  // The rogue claims to be the host, then a made-up player, from its own address.
  for (u32 claimed : {ann.Id(), 12345u}) {
    Rogue rogue(hub, 0);
    // Port 49152 is Bob's, the first free port the hub gave out. The rogue goes to him directly,
    // as another player in the session would, and not through the host.
    rogue.last = rogue.link->Connect({kLoopbackIp, 49152}, kLinkWordPeer);
    hub.Advance(5);
    rogue.Poll();
    // The instance is the true one, read from Bob's own session, so the hello is wrong just in who
    // sends it. That leaves the id and the address as the grounds for ignoring it.
    rogue.Send(WriteHello(claimed, desc.instance));
    // Bob gives no answer to the hello, so the rogue learns its fate from the link being closed,
    // and the time limit has to pass before that is certain.
    hub.Advance(kJoinTimeLimitMs + 10);
    rogue.Poll();
    ASSERT_EQ(rogue.reasons.size(), 1u) << claimed;
    EXPECT_TRUE(rogue.messages.empty()) << claimed;  // no answer
  }
  // These are the events of Bob's own join and nothing more. A hello that was taken could have
  // added a player or disturbed the entry for Ann.
  EXPECT_EQ(bob.Lines(), (std::vector<std::string>{"create Bob 0x2", "create Ann 0x4", "connect 0x0"}));
}

TEST(PeerSessionHostile, RandomDatagramsToBothPortsAreCountedAndTheHostStillAnswers) {
  PeerHub hub;
  const PeerGuid application = testing_support::RandomApplicationGuid();
  PeerRecorder ann(hub.CreateSession(), u"Ann");
  ASSERT_TRUE(ann.Host(application, 2300));
  Rogue rogue(hub, 0);
  // The dice serve here as a plain seeded number source, so the same 10000 datagrams are sent in
  // each run and a failure can be repeated.
  FaultDice dice(17);
  u32 ours = 0;
  for (u32 i = 0; i < 10000; ++i) {
    std::vector<u8> bytes(dice.Next() % 200);
    for (u8& b : bytes) b = u8(dice.Next());
    // Half of the datagrams, those for the game port, get a good header and one of two kinds if
    // they have at least four bytes. They pass the first check and exercise the reading behind it;
    // the rest stay random throughout.
    if (i % 2 && bytes.size() >= 4) {
      bytes[0] = 'O';
      bytes[1] = 'P';
      bytes[2] = kControlVersion;
      bytes[3] = u8(16 + dice.Next() % 2);
      ++ours;
    }
    rogue.link->SendDatagram({kLoopbackIp, u16(i % 2 ? 2300 : kPeerEnumerationPort)}, false, bytes.data(), bytes.size());
    // The hub moves on after every hundredth datagram, so the host works through the flood in
    // portions while more keeps coming.
    if (i % 100 == 0) hub.Advance(1);
  }
  hub.Advance(10);
  // Every datagram that is not a well-formed query is counted; a random query for another
  // application is well-formed and only goes unanswered.
  EXPECT_GE(ann.Session().GetDropCounts().datagrams, 10000u - ours);
  PeerRecorder lou(hub.CreateSession(), u"Lou");
  PeerApplicationDesc query;
  query.application = application;
  PeerHandle handle = 0;
  // With no address given the query is broadcast. Exactly one answer shows that Ann still listens
  // after the flood and replies once to one query.
  ASSERT_EQ(lou.Session().EnumHosts(query, nullptr, nullptr, 1, 0, 100, nullptr, &handle), kPeerPending);
  hub.Advance(50);
  EXPECT_EQ(lou.Hosts().size(), 1u);
}

}  // namespace
