// The peer session on the real ENet library at 127.0.0.1: joining, enumeration by broadcast,
// completions, guaranteed traffic through the fault relay, and hostile datagrams.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <thread>

#include "platform/peer_faults.h"
#include "platform/peer_link.h"
#include "platform/peer_session.h"
#include "support/peer_recorder.h"

namespace {

using namespace platform;
using testing_support::PeerRecorder;

// Polls every 5 ms on the calling thread. The condition is tested before the clock, so it runs at
// least once, and one that holds late still counts if it is seen before the next look at the time.
// The steady clock keeps the limit independent of changes to the system time.
bool WaitUntil(const std::function<bool()>& done, int limitMs = 10000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Sessions made while the environment names the faults get a relay in front.
class EnetGame {
 public:
  // The environment is set here and read when sessions are created, so the game must exist before
  // the first Add. A run without faults clears the variable rather than leaving an earlier value.
  // The faults file is cleared as well, so a test that wants one must set it after constructing
  // the game.
  explicit EnetGame(const char* faults = nullptr) {
    setenv("ORVANTA_NET_BIND", "127.0.0.1", 1);
    if (faults) setenv("ORVANTA_NET_FAULTS", faults, 1);
    else unsetenv("ORVANTA_NET_FAULTS");
    unsetenv("ORVANTA_NET_FAULTS_FILE");
  }
  // The sessions go first, while the environment they were made under is still in place.
  ~EnetGame() {
    peers.clear();
    unsetenv("ORVANTA_NET_FAULTS");
  }
  // Recorders are held by pointer, so a reference returned here stays valid when later calls make
  // the vector grow.
  PeerRecorder& Add(const std::u16string& name) {
    peers.push_back(std::make_unique<PeerRecorder>(CreateEnetPeerSession(), name));
    return *peers.back();
  }
  // Hosts on the first free port from a pseudo-random start.
  unsigned HostOnFreePort(PeerRecorder& host) {
    // Starts between 20000 and 49999: process id 1000 with one peer gives 7919131, which leaves
    // 29131 and so port 49131. Two calls with the same number of peers start at the same port, so
    // the second depends on Host failing for the port already taken. 0 means that 50 ports failed.
    unsigned port = 20000 + unsigned(getpid() * 7919 + peers.size() * 131) % 30000;
    for (int tries = 0; tries < 50; ++tries, ++port)
      if (host.Host(application, port)) return port;
    return 0;
  }
  // Ann hosts as peers[0] and the joiners follow one at a time in the order given, so join order
  // equals index order and the expected lines are fixed. It returns void because the ASSERT macros
  // require that.
  void Start(std::initializer_list<std::u16string> joiners) {
    PeerRecorder& host = Add(u"Ann");
    port = HostOnFreePort(host);
    ASSERT_NE(port, 0u);
    for (const std::u16string& name : joiners) {
      PeerRecorder& joiner = Add(name);
      // Pending says only that the attempt has begun; the outcome arrives later as a recorded
      // line.
      ASSERT_EQ(joiner.Connect(application, port), kPeerPending);
      ASSERT_TRUE(WaitUntil([&] { return joiner.HasLine("connect 0x0"); })) << testing_support::Narrow(name);
    }
    const size_t players = peers.size();
    // A joiner's own connect result does not show that the earlier peers have heard of it. With
    // three players this waits until each recorder holds three create lines, its own included.
    ASSERT_TRUE(WaitUntil([&] {
      for (auto& p : peers) {
        size_t created = 0;
        for (const auto& line : p->Lines()) created += line.rfind("create", 0) == 0 ? 1 : 0;
        if (created < players) return false;
      }
      return true;
    }));
  }

  // Random for each game, so enumeration by broadcast does not pick up sessions of another test
  // run.
  PeerGuid application = testing_support::RandomApplicationGuid();
  unsigned port = 0;
  std::vector<std::unique_ptr<PeerRecorder>> peers;
};

TEST(PeerSessionEnet, EveryPeerSeesItselfThenTheOthersThenTheConnectResult) {
  EnetGame game;
  game.Start({u"Bob", u"Cid"});
  // In the flags 0x2 marks the peer's own player and 0x4 the host, so Ann's 0x6 is both. On the
  // host an indication comes before each joiner is created.
  EXPECT_EQ(game.peers[0]->Lines(), (std::vector<std::string>{"create Ann 0x6", "indicate 0x0", "create Bob 0x0",
                                                               "indicate 0x0", "create Cid 0x0"}));
  // Bob's result comes before Cid exists, whereas Cid, joining later, is told of Bob before its
  // own result.
  EXPECT_EQ(game.peers[1]->Lines(),
            (std::vector<std::string>{"create Bob 0x2", "create Ann 0x4", "connect 0x0", "create Cid 0x0"}));
  EXPECT_EQ(game.peers[2]->Lines(), (std::vector<std::string>{"create Cid 0x2", "create Ann 0x4", "create Bob 0x0",
                                                               "connect 0x0"}));
  PeerConnectionInfo info;
  ASSERT_EQ(game.peers[2]->Session().GetConnectionInfo(game.peers[0]->Id(), &info), kPeerOk);
  EXPECT_LT(info.roundTripMs, 100u);
}

// Builds a message that describes itself: sender index, number, then a filler byte made from both
// and the size. Sender 1, number 2 and size 100 give 31 + 14 + 100 = 145. Sizes below 8 are raised
// to 8, and the two numbers then cover the whole buffer, so rebuilding it from the received size
// still gives equal bytes.
std::vector<u8> Filled(u32 from, u32 number, u32 size) {
  std::vector<u8> bytes(std::max<u32>(size, 8), u8(from * 31 + number * 7 + size));
  std::memcpy(bytes.data(), &from, 4);
  std::memcpy(bytes.data() + 4, &number, 4);
  return bytes;
}

TEST(PeerSessionEnet, GuaranteedMessagesCrossTheFaultRelayOnceInOrderAndIntact) {
  EnetGame game("loss=0.2,dup=0.05,reorder=0.1,delay=5-25,seed=7");
  game.Start({u"Bob", u"Cid"});
  constexpr u32 kPerPair = 60;
  std::vector<u32> ids;
  for (auto& peer : game.peers) ids.push_back(peer->Id());
  // A fixed seed repeats the same sizes on each run. They go from 1 to 4000, so many messages are
  // larger than a usual network packet and have to travel in pieces.
  FaultDice sizes(3);
  // The number is the outer loop, so all six directions are busy at once instead of one after
  // another.
  for (u32 n = 0; n < kPerPair; ++n)
    for (size_t from = 0; from < 3; ++from)
      for (size_t to = 0; to < 3; ++to) {
        if (from == to) continue;
        const std::vector<u8> m = Filled(u32(from), n, 1 + u32(sizes.Next() % 4000));
        ASSERT_EQ(game.peers[from]->Session().SendTo(ids[to], m.data(), u32(m.size()), 0, nullptr, nullptr,
                                                     kSendGuaranteed | kSendNoComplete),
                  kPeerOk);
      }
  // Each peer expects 60 messages from each of the two others, 120 in all. The limit is longer
  // than usual because lost datagrams must be resent, and on failure the counts and last lines
  // show who fell behind.
  ASSERT_TRUE(WaitUntil([&] {
    for (auto& peer : game.peers)
      if (peer->ReceivedCount() < 2 * kPerPair) return false;
    return true;
  }, 20000)) << game.peers[0]->ReceivedCount() << " " << game.peers[1]->ReceivedCount() << " "
              << game.peers[2]->ReceivedCount() << " " << game.peers[0]->Lines().back() << " "
              << game.peers[1]->Lines().back() << " " << game.peers[2]->Lines().back();
  for (size_t to = 0; to < 3; ++to) {
    const auto received = game.peers[to]->Received();
    ASSERT_EQ(received.size(), 2 * kPerPair);
    // Holds the next number expected from each sender, starting at 0. After 0, 1 and 2 the next
    // must be 3, so a repeat, a gap or a swap fails. Order is required within one sender, not
    // between two.
    std::map<u32, u32> next;
    for (const auto& r : received) {
      u32 from = 0, number = 0;
      std::memcpy(&from, r.bytes.data(), 4);
      std::memcpy(&number, r.bytes.data() + 4, 4);
      ASSERT_LT(from, 3u);
      ASSERT_EQ(r.bytes, Filled(from, number, u32(r.bytes.size())));
      // The index inside the message must agree with the player id the session reports as its
      // sender.
      ASSERT_EQ(r.sender, ids[from]);
      ASSERT_EQ(number, next[from]++);
    }
  }
}

TEST(PeerSessionEnet, CompletionsComeAtTheAcknowledgementOrTheHandOffAndFailForADepartedPlayer) {
  EnetGame game;
  game.Start({u"Bob"});
  PeerRecorder& ann = *game.peers[0];
  const u32 bob = game.peers[1]->Id();
  const u8 bytes[3] = {1, 2, 3};
  // Both kinds of send return pending and complete with the same handle. Guaranteed traffic goes
  // first, so the wait for its arrival cannot be met by the other message.
  for (u32 flags : {kSendGuaranteed, 0u}) {
    const size_t before = ann.Completions().size();
    PeerHandle handle = 0;
    ASSERT_EQ(ann.Session().SendTo(bob, bytes, 3, 0, &game, &handle, flags), kPeerPending);
    ASSERT_TRUE(WaitUntil([&] { return ann.Completions().size() > before; })) << flags;
    EXPECT_EQ(ann.Completions().back().handle, handle);
    EXPECT_EQ(ann.Completions().back().result, kPeerOk);
    // Acknowledged: the remote's link holds it, and its handler hears it on the remote's own
    // thread, which may not have run yet.
    if (flags & kSendGuaranteed) {
      EXPECT_TRUE(WaitUntil([&] { return game.peers[1]->ReceivedCount() >= 1; }));
    }
  }
  const size_t before = ann.Completions().size();
  ASSERT_EQ(ann.Session().SendTo(bob, bytes, 3, 0, nullptr, nullptr, kSendNoComplete), kPeerOk);
  // Three counts the two sends from the loop and this one. Waiting for its arrival gives an
  // unwanted completion time to show up before the count is compared.
  ASSERT_TRUE(WaitUntil([&] { return game.peers[1]->ReceivedCount() >= 3; }));
  EXPECT_EQ(ann.Completions().size(), before);

  game.peers[1]->Session().Close(0);
  // Ann must have processed the departure first; from then on a send to that id is refused at once
  // instead of failing through a completion.
  ASSERT_TRUE(WaitUntil([&] { return ann.HasLine("destroy Bob 1"); }));
  EXPECT_EQ(ann.Session().SendTo(bob, bytes, 3, 0, nullptr, nullptr, kSendGuaranteed), kPeerErrorInvalidPlayer);
}

// A guaranteed message sent into an outage of 3 s is resent by ENet at growing intervals; the
// link must keep both players and deliver it once the relays pass datagrams again.
TEST(PeerSessionEnet, AGuaranteedMessageSentIntoAThreeSecondOutageArrivesAndNoOneIsDropped) {
  EnetGame game;
  char pattern[] = "/tmp/orvanta_outage_XXXXXX";
  const int fd = mkstemp(pattern);
  ASSERT_GE(fd, 0);
  close(fd);
  // Rewrites the file the relays read, with the same settings syntax as the environment variable.
  // This changes the faults while the sessions are running.
  const auto write = [&](const char* faults) {
    FILE* file = std::fopen(pattern, "wb");
    std::fputs(faults, file);
    std::fclose(file);
  };
  // The file is filled with a mild delay before any session exists, because joining must work
  // before the outage begins.
  write("delay=1-2\n");
  setenv("ORVANTA_NET_FAULTS_FILE", pattern, 1);
  game.Start({u"Bob"});
  const u32 bob = game.peers[1]->Id();
  // A loss of 1 drops every datagram.
  write("loss=1\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the relays read the file every 100 ms
  const std::vector<u8> m = Filled(0, 1, 64);
  ASSERT_EQ(game.peers[0]->Session().SendTo(bob, m.data(), u32(m.size()), 0, nullptr, nullptr,
                                            kSendGuaranteed | kSendNoComplete),
            kPeerOk);
  // With the 200 ms above, the outage has lasted 3 s when the delay setting returns.
  std::this_thread::sleep_for(std::chrono::milliseconds(2800));
  write("delay=1-2\n");
  EXPECT_TRUE(WaitUntil([&] { return game.peers[1]->ReceivedCount() >= 1; }, 4000));
  // Past the time-out a silent remote would have had.
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));
  // A destroy line at either peer would mean that a player was dropped; rfind with position 0
  // tests just the start of the line.
  for (auto& peer : game.peers)
    for (const std::string& line : peer->Lines()) EXPECT_NE(line.rfind("destroy", 0), 0u) << line;
  unsetenv("ORVANTA_NET_FAULTS_FILE");
  std::remove(pattern);
}

// A game's start holds the session's lock for as long as the level takes to load, and the
// handler waits for it meanwhile: the link must go on talking, or every peer drops the slow one
// once the link's time-out (6 s) passes.
TEST(PeerSessionEnet, AHandlerThatWaitsLongerThanTheTimeOutDropsNoOne) {
  EnetGame game;
  game.Start({u"Bob"});
  PeerRecorder& ann = *game.peers[0];
  PeerRecorder& bob = *game.peers[1];
  // Atomic because the handler runs on the session's own thread. The exchange lets the first
  // received message sleep and the later ones pass straight through.
  std::atomic<bool> waited{false};
  bob.extra = [&](unsigned messageId, void*) {
    if (messageId != kPeerMsgReceive || waited.exchange(true)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(8000));
  };
  // The first message blocks the handler for 8 s, and the second has to get through although the
  // handler is still busy. The 12 s limit below leaves room for both.
  for (u32 n = 1; n <= 2; ++n) {
    const std::vector<u8> m = Filled(0, n, 64);
    ASSERT_EQ(ann.Session().SendTo(bob.Id(), m.data(), u32(m.size()), 0, nullptr, nullptr,
                                   kSendGuaranteed | kSendNoComplete),
              kPeerOk);
  }
  EXPECT_TRUE(WaitUntil([&] { return bob.ReceivedCount() >= 2; }, 12000));
  EXPECT_TRUE(waited.load());
  for (auto& peer : game.peers)
    for (const std::string& line : peer->Lines()) EXPECT_NE(line.rfind("destroy", 0), 0u) << line;
  // A send the other way shows that the link still carries traffic in both directions after the
  // long wait.
  const std::vector<u8> after = Filled(1, 3, 64);
  ASSERT_EQ(bob.Session().SendTo(ann.Id(), after.data(), u32(after.size()), 0, nullptr, nullptr,
                                 kSendGuaranteed | kSendNoComplete),
            kPeerOk);
  EXPECT_TRUE(WaitUntil([&] { return ann.ReceivedCount() >= 1; }, 4000));
  // The handler refers to waited, which is destroyed before the game because it was declared
  // later. Clearing it here keeps events during shutdown from touching a variable that is gone.
  bob.extra = nullptr;
}

TEST(PeerSessionEnet, HostsOnTwoPortsAreFoundByBroadcastAndAnotherApplicationIsNot) {
  EnetGame game;
  PeerRecorder& first = game.Add(u"Ann");
  PeerRecorder& second = game.Add(u"Ben");
  PeerRecorder& stranger = game.Add(u"Eve");
  const unsigned firstPort = game.HostOnFreePort(first);
  const unsigned secondPort = game.HostOnFreePort(second);
  PeerGuid other = testing_support::RandomApplicationGuid();
  unsigned strangerPort = 0;
  // The stranger searches upwards from the second host's port under another application, and
  // strangerPort stays 0 if no port accepts it.
  for (unsigned p = secondPort + 1; p < secondPort + 50 && !strangerPort; ++p) {
    PeerApplicationDesc desc;
    desc.application = other;
    PeerAddress device;
    device.port = p;
    if (stranger.Session().Host(desc, device) == kPeerOk) strangerPort = p;
  }
  ASSERT_TRUE(firstPort && secondPort && strangerPort);
  PeerApplicationDesc desc;
  ASSERT_EQ(first.Session().GetApplicationDesc(&desc), kPeerOk);
  // Changed after hosting has begun, so finding these bytes in the answer shows that answers carry
  // the current description.
  desc.reservedData = {'R', '1'};
  ASSERT_EQ(first.Session().SetApplicationDesc(desc), kPeerOk);

  PeerRecorder& looker = game.Add(u"Lou");
  PeerApplicationDesc query;
  query.application = game.application;
  PeerHandle handle = 0;
  // The count and duration are at their maximum, so the enumeration is still running when it is
  // cancelled below.
  ASSERT_EQ(looker.Session().EnumHosts(query, nullptr, nullptr, 0xFFFFFFFF, 0, 0xFFFFFFFF, &game, &handle),
            kPeerPending);
  // Hosts may answer repeatedly, so the distinct ports are collected instead of counting answers.
  ASSERT_TRUE(WaitUntil([&] {
    std::map<u32, bool> ports;
    for (const auto& h : looker.Hosts()) ports[h.sender.port] = true;
    return ports.count(firstPort) && ports.count(secondPort);
  }));
  for (const auto& h : looker.Hosts()) {
    EXPECT_NE(h.sender.port, strangerPort);
    EXPECT_LT(h.roundTripMs, 100u);
    EXPECT_EQ(h.sender.hostname, u"127.0.0.1");
    if (h.sender.port == firstPort) {
      EXPECT_EQ(h.desc.reservedData, (std::vector<u8>{'R', '1'}));
    }
  }
  ASSERT_EQ(looker.Session().CancelAsyncOperation(handle, 0), kPeerOk);
  ASSERT_TRUE(WaitUntil([&] { return looker.AsyncDone().size() == 1; }));
  // Cancelling still ends in exactly one completion, which hands back the context given to
  // EnumHosts.
  EXPECT_EQ(looker.AsyncDone()[0].result, kPeerErrorUserCancel);
  EXPECT_EQ(looker.AsyncDone()[0].context, &game);
}

// Raw UDP from a socket of the test's own.
void SendRandomDatagrams(u16 port, u32 count, u64 seed) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(port);
  // Seeded, so a failing run can be repeated with the same bytes.
  FaultDice dice(seed);
  std::vector<u8> bytes;
  for (u32 i = 0; i < count; ++i) {
    // Lengths run from 0 to 299, so empty datagrams and ones shorter than a header occur too.
    bytes.resize(dice.Next() % 300);
    for (u8& b : bytes) b = u8(dice.Next());
    // Half of them look like ours, so they reach our readers rather than ENet's.
    if (i % 2 && bytes.size() >= 4) {
      bytes[0] = 'O';
      bytes[1] = 'P';
      bytes[2] = 1;
      // Yields 16, 17 or 18: the enumeration query, the enumeration answer and the number after
      // them.
      bytes[3] = u8(16 + dice.Next() % 3);
    }
    sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    // Short pauses give the receiver a chance to empty its socket buffer, which would otherwise
    // overflow and discard datagrams unread.
    if (i % 500 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  close(fd);
}

TEST(PeerSessionEnet, RandomDatagramsToBothPortsAreCountedAndTheSessionGoesOn) {
  EnetGame game;
  game.Start({u"Bob"});
  SendRandomDatagrams(u16(game.port), 5000, 1);
  SendRandomDatagrams(u16(kPeerEnumerationPort), 5000, 2);
  // The threshold is far below the 10,000 sent, since UDP may lose some and not all of them need
  // reach this host's count.
  ASSERT_TRUE(WaitUntil([&] { return game.peers[0]->Session().GetDropCounts().datagrams >= 1000; }));
  PeerRecorder& cid = game.Add(u"Cid");
  ASSERT_EQ(cid.Connect(game.application, game.port), kPeerPending);
  ASSERT_TRUE(WaitUntil([&] { return cid.HasLine("connect 0x0"); }));
  const u8 byte = 5;
  // Player id 0 addresses the session as a whole: the single byte arrives at Ann and at Bob.
  ASSERT_EQ(cid.Session().SendTo(0, &byte, 1, 0, nullptr, nullptr, kSendGuaranteed | kSendNoComplete), kPeerOk);
  ASSERT_TRUE(WaitUntil([&] { return game.peers[0]->ReceivedCount() == 1 && game.peers[1]->ReceivedCount() == 1; }));
  EXPECT_FALSE(game.peers[0]->HasLine("destroy Bob 2"));
}

}  // namespace

namespace {

TEST(PeerSessionEnet, AHostThatLeavesHandsOverToTheEarliestJoinerWhoTakesANewcomer) {
  EnetGame game;
  game.Start({u"Bob", u"Cid"});
  game.peers[0]->Session().Close(0);
  // Both remaining peers must have settled on Bob before Dan looks for the session, or the search
  // could come too early.
  for (size_t i : {1, 2})
    ASSERT_TRUE(WaitUntil([&] { return game.peers[i]->HasLine("migrate Bob"); })) << i;
  PeerRecorder& dan = game.Add(u"Dan");
  PeerApplicationDesc query;
  query.application = game.application;
  PeerHandle handle = 0;
  ASSERT_EQ(dan.Session().EnumHosts(query, nullptr, nullptr, 1, 0, 500, nullptr, &handle), kPeerPending);
  ASSERT_TRUE(WaitUntil([&] { return !dan.Hosts().empty(); }));
  // The port is taken from the answer because Bob listens on his own, not on game.port.
  ASSERT_EQ(dan.Connect(game.application, dan.Hosts()[0].sender.port), kPeerPending);
  ASSERT_TRUE(WaitUntil([&] { return dan.HasLine("connect 0x0"); }, 6000)) << dan.Lines().back();
  // Bob now carries the host flag 0x4, and the list still follows join order after the newcomer's
  // own entry.
  EXPECT_EQ(dan.Lines(), (std::vector<std::string>{"create Dan 0x2", "create Bob 0x4", "create Cid 0x0", "connect 0x0"}));
}

}  // namespace

namespace {

// A bare ENet link of the test's own, which speaks none of the session's protocol.
struct RawLink : PeerLinkEvents {
  RawLink() : link(CreateEnetLink()) { link->Open(0); }
  // The callbacks run inside Poll on the test's thread, so the fields they set need no lock.
  void OnLinkConnected(LinkId id, bool, u32) override { connected = id; }
  void OnLinkReceived(LinkId, LinkChannel, std::vector<u8>) override {}
  void OnLinkDisconnected(LinkId, bool, u32) override { dropped = true; }
  void OnSendDone(u64, bool) override {}
  void OnDatagram(const LinkAddress&, bool, std::vector<u8>) override {}
  // This link has no thread working for it: it receives and sends only while a test calls this,
  // which is why the waiting conditions below do so.
  void Poll() {
    link->Poll(0, *this);
    link->Flush();
  }
  std::unique_ptr<PeerLink> link;
  LinkId connected = 0;
  bool dropped = false;
};

TEST(PeerSessionEnet, EmptyPacketsBeforeAndAfterAJoinLeaveTheHostServing) {
  EnetGame game;
  game.Start({u"Bob"});
  RawLink raw;
  ASSERT_NE(raw.link->Connect({kLoopbackIp, u16(game.port)}, 0), 0u);
  // Stops on a refusal as well, so a dropped link fails at the next check instead of using up the
  // whole limit.
  ASSERT_TRUE(WaitUntil([&] {
    raw.Poll();
    return raw.connected != 0 || raw.dropped;
  }));
  ASSERT_NE(raw.connected, 0u);
  // Twenty rounds over three channels queue 60 packets without a single byte; the Poll that
  // follows flushes them out.
  for (int i = 0; i < 20; ++i)
    for (LinkChannel channel : {LinkChannel::Reliable, LinkChannel::UnsequencedHigh, LinkChannel::UnsequencedLow})
      raw.link->Send(raw.connected, channel, nullptr, 0, 0, false);
  raw.Poll();
  // A joiner after them still joins and is heard, and the first joiner was never dropped.
  PeerRecorder& cid = game.Add(u"Cid");
  ASSERT_EQ(cid.Connect(game.application, game.port), kPeerPending);
  // The raw link is polled during the join too, so it stays alive and its packets reach the host
  // while Cid is being admitted.
  ASSERT_TRUE(WaitUntil([&] {
    raw.Poll();
    return cid.HasLine("connect 0x0");
  }));
  const u8 byte = 5;
  ASSERT_EQ(cid.Session().SendTo(0, &byte, 1, 0, nullptr, nullptr, kSendGuaranteed | kSendNoComplete), kPeerOk);
  ASSERT_TRUE(WaitUntil([&] { return game.peers[0]->ReceivedCount() >= 1 && game.peers[1]->ReceivedCount() >= 1; }));
  EXPECT_FALSE(game.peers[0]->HasLine("destroy Bob 2"));
}

}  // namespace
