// The peer session on the hub's virtual clock: joining and its order of events, admission,
// sends and completions under faults, held buffers, enumeration, host migration and outages.
#include "platform/peer_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/diagnostics.h"
#include "platform/peer_hub.h"
#include "support/peer_recorder.h"

namespace {

using namespace platform;
using testing_support::PeerRecorder;

#ifdef ORVANTA_SANITIZED_TESTS
// Sanitizers slow each call down, so that build sends fewer messages through the same checks.
constexpr u32 kGuaranteedPerPair = 1500;
#else
constexpr u32 kGuaranteedPerPair = 10000;
#endif

// Members are destroyed in reverse order, so the recorders and their sessions go before the hub
// that made them. Keep hub declared above peers.
struct HubGame {
  PeerHub hub{7};
  PeerGuid application = testing_support::RandomApplicationGuid();
  std::vector<std::unique_ptr<PeerRecorder>> peers;

  // The recorders live behind pointers, so a reference returned here stays good when a later Add
  // makes the vector grow. The order of calls is the index used by the tests.
  PeerRecorder& Add(const std::u16string& name) {
    peers.push_back(std::make_unique<PeerRecorder>(hub.CreateSession(), name));
    return *peers.back();
  }
  // Ann hosts on 2300; the others join her one by one.
  void Start(std::initializer_list<std::u16string> joiners, u32 settleMs = 300) {
    // The host is always peers[0] when Start is the first to add anyone, and the joiners follow
    // from index 1 in the order given.
    PeerRecorder& host = Add(u"Ann");
    ASSERT_TRUE(host.Host(application, 2300));
    hub.Advance(5);
    for (const std::u16string& name : joiners) {
      PeerRecorder& joiner = Add(name);
      ASSERT_EQ(joiner.Connect(application, 2300), kPeerPending);
      // Each join gets time to finish before the next begins. Tests rely on this for the order of
      // events, for who joined earliest and for which free port each peer holds.
      hub.Advance(settleMs);
    }
  }
  // Time is the hub's virtual time, moved in steps of 10 ms with the condition tested before each
  // one. Reaching the limit is not reported, so the caller has to check afterwards what it waited
  // for.
  void WaitFor(const std::function<bool()>& done, u32 limitMs = 20000) {
    for (u32 t = 0; t < limitMs && !done(); t += 10) hub.Advance(10);
  }
};

TEST(PeerSessionHub, EveryPeerSeesItselfThenTheOthersThenTheConnectResult) {
  HubGame game;
  game.Start({u"Bob", u"Cid"});
  // The host's own flags 0x6 combine 0x2, which marks the peer itself, with 0x4, which marks the
  // host. For each joiner the host is first asked, the indicate line, and the player is created
  // after that.
  EXPECT_EQ(game.peers[0]->Lines(), (std::vector<std::string>{"create Ann 0x6", "indicate 0x0", "create Bob 0x0",
                                                               "indicate 0x0", "create Cid 0x0"}));
  EXPECT_EQ(game.peers[1]->Lines(),
            (std::vector<std::string>{"create Bob 0x2", "create Ann 0x4", "connect 0x0", "create Cid 0x0"}));
  // Cid hears of Bob before his connect result because Bob was already there. In Bob's list above,
  // Cid comes after the result, as a later arrival.
  EXPECT_EQ(game.peers[2]->Lines(), (std::vector<std::string>{"create Cid 0x2", "create Ann 0x4", "create Bob 0x0",
                                                               "connect 0x0"}));
  PeerApplicationDesc desc;
  ASSERT_EQ(game.peers[2]->Session().GetApplicationDesc(&desc), kPeerOk);
  EXPECT_EQ(desc.currentPlayers, 3u);
  EXPECT_EQ(desc.sessionName, u"Ann");
  EXPECT_TRUE(desc.password.Empty());
}

// Each message carries its sender, its number and a filler byte that depends on both.
std::vector<u8> Numbered(u32 from, u32 number, u32 size) {
  // At least eight bytes are made, to hold both numbers. The filler is computed from the size
  // asked for, which does no harm below eight, as the two copies then cover every byte. For
  // example, from 1, number 2 and size 10 give the filler 31 + 14 + 10 = 55.
  std::vector<u8> bytes(std::max<u32>(size, 8), u8(from * 31 + number * 7 + size));
  std::memcpy(bytes.data(), &from, 4);
  std::memcpy(bytes.data() + 4, &number, 4);
  return bytes;
}

bool Intact(const std::vector<u8>& bytes, u32* from, u32* number) {
  if (bytes.size() < 8) return false;
  std::memcpy(from, bytes.data(), 4);
  std::memcpy(number, bytes.data() + 4, 4);
  // The check rebuilds the message from the two numbers found in it and its length, and compares
  // every byte. Damage to the numbers changes the expected filler too, so it is noticed wherever
  // filler remains.
  return bytes == Numbered(*from, *number, u32(bytes.size()));
}

TEST(PeerSessionHub, GuaranteedMessagesArriveOnceInOrderUnderLossDuplicationAndReordering) {
  HubGame game;
  game.Start({u"Bob", u"Cid"});
  PeerFaults faults;
  faults.loss = 0.2;
  faults.dup = 0.05;
  faults.reorder = 0.1;
  faults.delayMinMs = 5;
  faults.delayMaxMs = 25;
  faults.seed = 11;
  // The faults come after Start, so the joins ran undisturbed and all three peers are known to be
  // connected before the ids are read.
  game.hub.SetFaults(faults);
  std::vector<u32> ids;
  for (auto& peer : game.peers) ids.push_back(peer->Id());
  FaultDice sizes(3);
  for (u32 n = 0; n < kGuaranteedPerPair; ++n) {
    for (size_t from = 0; from < 3; ++from)
      for (size_t to = 0; to < 3; ++to) {
        if (from == to) continue;
        // Sizes run from 1 to 4000 bytes, drawn from seeded dice so that the mix is the same in
        // each run.
        const std::vector<u8> m = Numbered(u32(from), n, 1 + u32(sizes.Next() % 4000));
        PeerHandle handle = 0;
        ASSERT_EQ(game.peers[from]->Session().SendTo(ids[to], m.data(), u32(m.size()), 0, nullptr, &handle,
                                                     kSendGuaranteed | kSendNoComplete),
                  kPeerOk);
      }
    // In every round each of the three peers sends to the other two, six messages in all, so about
    // 300 are queued for each virtual millisecond and the senders run far ahead of delivery.
    if (n % 50 == 49) game.hub.Advance(1);
  }
  game.WaitFor([&] {
    for (auto& peer : game.peers)
      if (peer->ReceivedCount() < 2 * kGuaranteedPerPair) return false;
    return true;
  }, 120000);
  for (size_t to = 0; to < 3; ++to) {
    const auto received = game.peers[to]->Received();
    // Two senders reach each peer, hence twice the number per pair. The wait ends at this number
    // or more, so the exact comparison also catches a message that was delivered twice.
    ASSERT_EQ(received.size(), 2 * kGuaranteedPerPair) << "peer " << to;
    std::map<u32, u32> next;
    for (const auto& r : received) {
      u32 from = 0, number = 0;
      ASSERT_TRUE(Intact(r.bytes, &from, &number));
      ASSERT_EQ(r.sender, ids[from]);
      // Each sender has its own counter starting at 0, so a gap, a repeat or a swap fails at the
      // first wrong number. How the messages of the two senders are interleaved is left open.
      ASSERT_EQ(number, next[from]++) << "from " << from << " to " << to;
    }
  }
}

TEST(PeerSessionHub, UnguaranteedMessagesTakeTheFaultsAsSetAndNoneIsDamaged) {
  HubGame game;
  game.Start({u"Bob"});
  // A fixed delay, so only the reordering fault puts a message behind later ones.
  PeerFaults faults;
  faults.loss = 0.2;
  faults.dup = 0.05;
  faults.reorder = 0.1;
  faults.delayMinMs = faults.delayMaxMs = 10;
  faults.seed = 5;
  game.hub.SetFaults(faults);
  const u32 bob = game.peers[1]->Id();
  constexpr u32 kSent = 10000;
  for (u32 n = 0; n < kSent; ++n) {
    const std::vector<u8> m = Numbered(0, n, 64);
    ASSERT_EQ(game.peers[0]->Session().SendTo(bob, m.data(), u32(m.size()), 0, nullptr, nullptr, kSendNoComplete),
              kPeerOk);
    // One message leaves per millisecond and each takes the same 10 ms, so without the reordering
    // fault they would arrive in the order they were sent.
    game.hub.Advance(1);
  }
  // The last messages and the ones held back by reordering need time to land, or they would be
  // taken for lost.
  game.hub.Advance(200);
  std::map<u32, u32> copies;
  u32 late = 0, highest = 0;
  for (const auto& r : game.peers[1]->Received()) {
    u32 from = 0, number = 0;
    ASSERT_TRUE(Intact(r.bytes, &from, &number));
    // Only the first copy decides whether a message was late; a second copy behind newer messages
    // is duplication, not reordering. If 0, 1, 3, 2 arrive, 2 is below the highest seen, 3, and
    // counts as late.
    if (copies[number]++ == 0) {
      late += number < highest ? 1 : 0;
      highest = std::max(highest, number);
    }
  }
  const double lost = 1.0 - double(copies.size()) / kSent;
  u32 doubled = 0;
  for (const auto& [number, count] : copies) doubled += count == 2 ? 1 : 0;
  EXPECT_NEAR(lost, 0.2, 0.03);
  // Doubled and late messages are measured against those that arrived. Of 10000 sent about 8000
  // get through, so some 400 should come twice and some 800 late.
  EXPECT_NEAR(double(doubled) / copies.size(), 0.05, 0.015);
  EXPECT_NEAR(double(late) / copies.size(), 0.1, 0.02);
}

TEST(PeerSessionHub, CompletionsComeAtTheAcknowledgementOrTheHandOffOrNotAtAll) {
  HubGame game;
  game.Start({u"Bob"});
  PeerFaults faults;
  // With 20 ms each way an acknowledgement cannot be back before 40 ms, which separates a
  // completion at the hand-off from one at the acknowledgement.
  faults.delayMinMs = faults.delayMaxMs = 20;
  game.hub.SetFaults(faults);
  PeerRecorder& ann = *game.peers[0];
  const u32 bob = game.peers[1]->Id();
  const u8 bytes[3] = {1, 2, 3};
  // The array is there for its addresses alone: each send passes one as its context and expects
  // the same pointer back. The values are never read.
  int contexts[3];
  struct Case {
    u32 flags;
    int* context;
    bool completesAtOnce;  // at the next service round, before the 20 ms crossing
    bool completes;
  } cases[] = {{kSendGuaranteed, &contexts[0], false, true},
               {0, &contexts[1], true, true},
               {kSendGuaranteed | kSendNoComplete, &contexts[2], false, false}};
  for (const Case& c : cases) {
    const size_t before = ann.Completions().size();
    PeerHandle handle = 0;
    const u32 result = ann.Session().SendTo(bob, bytes, 3, 0, c.context, &handle, c.flags);
    // Pending promises a completion later on. A send that asks for none gets its final answer at
    // once, even when it is guaranteed.
    EXPECT_EQ(result, c.completes ? kPeerPending : kPeerOk);
    // After 2 ms the message is still under way, so a completion seen now comes from the hand-off.
    // At 62 ms in total the round trip of 40 is over, and the guaranteed send must have completed
    // as well.
    game.hub.Advance(2);
    EXPECT_EQ(ann.Completions().size() - before, c.completesAtOnce ? 1u : 0u) << c.flags;
    game.hub.Advance(60);  // there and back
    const auto done = ann.Completions();
    ASSERT_EQ(done.size() - before, c.completes ? 1u : 0u) << c.flags;
    if (c.completes) {
      EXPECT_EQ(done.back().handle, handle);
      EXPECT_EQ(done.back().context, c.context);
      EXPECT_EQ(done.back().result, kPeerOk);
    }
  }
  // A guaranteed send whose target goes before acknowledging it ends with an error, and the
  // departed player is not a target any more.
  PeerHandle handle = 0;
  ASSERT_EQ(ann.Session().SendTo(bob, bytes, 3, 0, &contexts[0], &handle, kSendGuaranteed), kPeerPending);
  // Bob closes before the hub moves on, so the message can never be acknowledged. Its completion
  // must still come, with an error, because Ann may be holding something under that context.
  game.peers[1]->Session().Close(0);
  game.hub.Advance(100);
  const auto done = ann.Completions();
  ASSERT_FALSE(done.empty());
  EXPECT_EQ(done.back().handle, handle);
  EXPECT_EQ(done.back().result, kPeerErrorConnectionLost);
  // By now Ann has dealt with Bob's departure, so a new send fails straight away with no handle
  // and no completion to wait for.
  EXPECT_EQ(ann.Session().SendTo(bob, bytes, 3, 0, nullptr, nullptr, kSendGuaranteed), kPeerErrorInvalidPlayer);
}

TEST(PeerSessionHub, AHeldBufferStaysReadableUntilItIsReturnedAndCloseLetsGoOfTheRest) {
  HubGame game;
  game.Start({u"Bob"});
  PeerRecorder& bob = *game.peers[1];
  // The recorder now keeps the buffers it is handed and leaves returning them to the test.
  bob.holdBuffers = true;
  const u32 bobId = bob.Id();
  for (u8 n = 0; n < 3; ++n) {
    const std::vector<u8> m(100, u8(n + 1));
    game.peers[0]->Session().SendTo(bobId, m.data(), 100, 0, nullptr, nullptr, kSendGuaranteed);
  }
  game.hub.Advance(50);
  const auto received = bob.Received();
  ASSERT_EQ(received.size(), 3u);
  // The bytes are read through the session's own pointer and not from the recorder's copy, so this
  // fails if the session reused or overwrote a buffer that is still held. Each message has its own
  // filler, 1 to 3, to show such a mix-up.
  for (u8 n = 0; n < 3; ++n)
    EXPECT_EQ(std::vector<u8>(received[n].data, received[n].data + 100), std::vector<u8>(100, u8(n + 1)));
  EXPECT_EQ(bob.Session().ReturnBuffer(received[0].buffer, 0), kPeerOk);
  // A buffer can be returned once. The second attempt must find the handle unknown and not release
  // the memory again.
  EXPECT_EQ(bob.Session().ReturnBuffer(received[0].buffer, 0), kPeerErrorInvalidHandle);
  // What is still held ends with Close; the sanitizer build would report anything kept.
  EXPECT_EQ(bob.Session().Close(0), kPeerOk);
  // Close has already released this buffer, so its handle must be as unknown as one that was
  // returned.
  EXPECT_EQ(bob.Session().ReturnBuffer(received[1].buffer, 0), kPeerErrorInvalidHandle);
}

TEST(PeerSessionHub, ASendToEveryoneLoopsBackUnlessAskedNotTo) {
  HubGame game;
  game.Start({u"Bob", u"Cid"});
  const u8 byte = 9;
  // The four values pair guaranteed and unguaranteed sends with and without loopback, as the
  // loopback rule must not depend on the kind of delivery.
  for (u32 flags : {kSendGuaranteed, kSendGuaranteed | kSendNoLoopback, 0u, kSendNoLoopback}) {
    // Clearing before each send makes the counts below belong to this one message. The sender is
    // Bob, not the host, and the target 0 stands for everyone.
    for (auto& peer : game.peers) peer->ClearReceived();
    ASSERT_EQ(game.peers[1]->Session().SendTo(0, &byte, 1, 0, nullptr, nullptr, flags | kSendNoComplete), kPeerOk);
    game.hub.Advance(20);
    EXPECT_EQ(game.peers[0]->Received().size(), 1u) << flags;
    EXPECT_EQ(game.peers[2]->Received().size(), 1u) << flags;
    EXPECT_EQ(game.peers[1]->Received().size(), (flags & kSendNoLoopback) ? 0u : 1u) << flags;
  }
}

// The handle is kept beside the peer because cancelling needs it and the final report names it.
// Start overwrites it, so one Enumerator follows one search at a time.
struct Enumerator {
  PeerRecorder& peer;
  PeerHandle handle = 0;
  u32 Start(const PeerGuid& application, u32 count, u32 timeoutMs, const PeerAddress* host = nullptr) {
    PeerApplicationDesc desc;
    desc.application = application;
    // A null host means a broadcast to whoever listens; an address asks that host alone. The 0
    // leaves the interval between queries to the session, which comes to 1500 ms.
    return peer.Session().EnumHosts(desc, host, nullptr, count, 0, timeoutMs, nullptr, &handle);
  }
};

TEST(PeerSessionHub, HostsAreFoundByBroadcastWithTheirReservedDataAndRoundTrip) {
  HubGame game;
  PeerRecorder& first = game.Add(u"Ann");
  PeerRecorder& second = game.Add(u"Ben");
  PeerRecorder& stranger = game.Add(u"Eve");
  ASSERT_TRUE(first.Host(game.application, 2300));
  ASSERT_TRUE(second.Host(game.application, 2301));
  // Eve hosts another application, so she must stay silent although the same broadcast reaches
  // her.
  ASSERT_TRUE(stranger.Host(testing_support::RandomApplicationGuid(), 2302));
  PeerApplicationDesc desc;
  ASSERT_EQ(first.Session().GetApplicationDesc(&desc), kPeerOk);
  desc.reservedData = {'R', '1'};
  ASSERT_EQ(first.Session().SetApplicationDesc(desc), kPeerOk);
  PeerFaults faults;
  faults.delayMinMs = faults.delayMaxMs = 10;
  game.hub.SetFaults(faults);

  PeerRecorder& looker = game.Add(u"Lou");
  Enumerator search{looker};
  // With both the count and the time at their highest value the search does not end by itself
  // here, which leaves it open for the cancel further down.
  ASSERT_EQ(search.Start(game.application, 0xFFFFFFFF, 0xFFFFFFFF), kPeerPending);
  game.hub.Advance(100);
  auto hosts = looker.Hosts();
  ASSERT_EQ(hosts.size(), 2u);
  std::map<u32, testing_support::PeerHostFound> byPort;
  // The answers are sorted by port because the order in which two hosts reply is not part of what
  // is tested.
  for (const auto& h : hosts) byPort[h.sender.port] = h;
  ASSERT_TRUE(byPort.count(2300) && byPort.count(2301));
  EXPECT_EQ(byPort[2300].desc.reservedData, (std::vector<u8>{'R', '1'}));
  EXPECT_EQ(byPort[2300].desc.sessionName, u"Ann");
  EXPECT_EQ(byPort[2300].desc.currentPlayers, 1u);
  EXPECT_EQ(byPort[2300].sender.hostname, u"127.0.0.1");
  // The query takes 10 ms and the answer another 10, which makes the 20 exact on the virtual
  // clock.
  EXPECT_EQ(byPort[2300].roundTripMs, 20u);

  desc.reservedData = {'R', '2'};
  ASSERT_EQ(first.Session().SetApplicationDesc(desc), kPeerOk);
  // The second query leaves 1500 ms after the first. This reaches 1700, which covers it and the 20
  // ms for the answer, and the host must now send its changed data.
  game.hub.Advance(1600);  // the next query
  hosts = looker.Hosts();
  bool sawR2 = false;
  // Answers from the first round are still in the list with the old data, so one new answer is
  // enough.
  for (const auto& h : hosts) sawR2 |= h.desc.reservedData == std::vector<u8>{'R', '2'};
  EXPECT_TRUE(sawR2);

  ASSERT_EQ(looker.Session().CancelAsyncOperation(search.handle, 0), kPeerOk);
  ASSERT_EQ(looker.AsyncDone().size(), 0u);  // reported through the handler, on the service round
  game.hub.Advance(1);
  ASSERT_EQ(looker.AsyncDone().size(), 1u);
  EXPECT_EQ(looker.AsyncDone()[0].result, kPeerErrorUserCancel);
  const size_t found = looker.Hosts().size();
  // Several queries would fall into these five seconds, so an unchanged number of hosts shows that
  // the cancelled search has really stopped.
  game.hub.Advance(5000);
  EXPECT_EQ(looker.Hosts().size(), found);

  // A timed enumeration ends by itself: 2 queries 1,500 ms apart and 1,000 ms more.
  Enumerator timed{looker};
  ASSERT_EQ(timed.Start(game.application, 2, 1000), kPeerPending);
  // The end is due at 1500 + 1000 = 2500 ms. At 2400 the list still holds just the cancelled
  // search, and at 2600 the timed one has been added with a good result.
  game.hub.Advance(2400);
  EXPECT_EQ(looker.AsyncDone().size(), 1u);
  game.hub.Advance(200);
  ASSERT_EQ(looker.AsyncDone().size(), 2u);
  EXPECT_EQ(looker.AsyncDone()[1].handle, timed.handle);
  EXPECT_EQ(looker.AsyncDone()[1].result, kPeerOk);

  // A host asked at its game port answers alone.
  PeerAddress direct;
  direct.hostname = u"127.0.0.1";
  direct.port = 2301;
  const size_t before = looker.Hosts().size();
  Enumerator one{looker};
  ASSERT_EQ(one.Start(game.application, 1, 500, &direct), kPeerPending);
  game.hub.Advance(600);
  hosts = looker.Hosts();
  // A broadcast would have brought two answers, from 2300 and 2301. One more than before means
  // that Ann was not asked.
  ASSERT_EQ(hosts.size(), before + 1);
  EXPECT_EQ(hosts.back().sender.port, 2301u);
}

TEST(PeerSessionHub, AdmissionRefusesWhatTheHandlerThePasswordOrTheSizeRefuses) {
  std::string trace;
  // The reporter is a plain function pointer, so its lambda cannot capture trace. It goes through
  // this static pointer, which refers to a local and therefore must not be used once the test has
  // ended.
  static std::string* traceSink;
  traceSink = &trace;
  SetProblemReporter([](const char* line) { *traceSink += line; });
  struct Case {
    const char* what;
    u32 handlerAnswer;
    std::u16string given;
    u32 expected;
  } cases[] = {
      {"handler refuses", kPeerRefuse, u"sesame", kPeerErrorHostRejected},
      {"wrong password", kPeerOk, u"sesamf", kPeerInvalidPassword},
      {"no password", kPeerOk, u"", kPeerInvalidPassword},
      {"right password", kPeerOk, u"sesame", kPeerOk},
  };
  for (const Case& c : cases) {
    // Each case gets its own hub, so port 2300 is free again and no player or event is left from
    // the case before.
    HubGame game;
    PeerRecorder& host = game.Add(u"Ann");
    host.indicateAnswer = c.handlerAnswer;
    ASSERT_TRUE(host.Host(game.application, 2300, u"sesame"));
    PeerRecorder& joiner = game.Add(u"Bob");
    ASSERT_EQ(joiner.Connect(game.application, 2300, c.given), kPeerPending);
    game.hub.Advance(300);
    char expected[32];
    std::snprintf(expected, sizeof expected, "connect 0x%x", c.expected);
    EXPECT_TRUE(joiner.HasLine(expected)) << c.what;
    PeerApplicationDesc desc;
    ASSERT_EQ(host.Session().GetApplicationDesc(&desc), kPeerOk);
    // A refused joiner must leave no trace on either side: the host's count stays at 1 and neither
    // peer records a create for Bob.
    EXPECT_EQ(desc.currentPlayers, c.expected == kPeerOk ? 2u : 1u) << c.what;
    EXPECT_EQ(host.HasLine("create Bob 0x0"), c.expected == kPeerOk) << c.what;
    EXPECT_EQ(joiner.HasLine("create Bob 0x2"), c.expected == kPeerOk) << c.what;
  }
  // The reporter is taken out before trace goes away, since it writes through the static pointer.
  SetProblemReporter(nullptr);
  // The searched text is the common start of the right and the wrong password, so one check covers
  // both. Neither may turn up in the reported problems.
  EXPECT_EQ(trace.find("sesam"), std::string::npos);
}

TEST(PeerSessionHub, TheNinthPlayerIsRefusedAndARemovedPlayerLosesItsSession) {
  HubGame game;
  // Ann and seven joiners make eight, which fills the session. The shorter settling time must
  // still suffice for each join, and the next line checks that.
  game.Start({u"P1", u"P2", u"P3", u"P4", u"P5", u"P6", u"P7"}, 200);
  for (size_t i = 1; i < game.peers.size(); ++i) ASSERT_TRUE(game.peers[i]->HasLine("connect 0x0")) << i;
  PeerRecorder& ninth = game.Add(u"P8");
  ASSERT_EQ(ninth.Connect(game.application, 2300), kPeerPending);
  game.hub.Advance(300);
  // Being refused is the whole story for the ninth: the connect error is its one event, with no
  // player created first.
  EXPECT_EQ(ninth.Lines(), (std::vector<std::string>{"connect 0x" + [] {
              char t[16];
              std::snprintf(t, sizeof t, "%x", kPeerErrorSessionFull);
              return std::string(t);
            }()}));

  // Index 3 is P3, as Ann holds index 0.
  PeerRecorder& victim = *game.peers[3];
  ASSERT_EQ(game.peers[0]->Session().DestroyPeer(victim.Id()), kPeerOk);
  game.hub.Advance(100);
  for (size_t i = 0; i < 8; ++i) {
    if (i == 3) continue;
    // The peers that stay may record either reason for the loss, but the victim below must see 4.
    EXPECT_TRUE(game.peers[i]->HasLine("destroy P3 4") || game.peers[i]->HasLine("destroy P3 1")) << i;
  }
  const auto lines = victim.Lines();
  EXPECT_EQ(lines.back(), "destroy P3 4");
  // The victim is told that all eight players are gone, itself included, and its own entry comes
  // last, so a game can clear the others before its own.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("destroy", 0) == 0; }), 8);
  const u8 byte = 1;
  // Removal ends the session for the victim, so even a send to everyone is refused as not ready.
  EXPECT_EQ(victim.Session().SendTo(0, &byte, 1, 0, nullptr, nullptr, 0), kPeerErrorNotReady);
}

TEST(PeerSessionHub, AStoppedHostIsReplacedByTheEarliestJoinerWhomEveryoneNames) {
  HubGame game;
  game.Start({u"Bob", u"Cid"});
  // Ann's session is not closed, her port just goes quiet. The others get no goodbye and have to
  // notice the loss by the silence.
  game.hub.Silence(2300, true);
  game.hub.Advance(8000);
  for (size_t i : {1, 2}) {
    const auto lines = game.peers[i]->Lines();
    ASSERT_GE(lines.size(), 2u);
    // The order matters: the old host is removed first and the new one is named after it. Bob is
    // chosen because he joined before Cid, and both must come to the same answer without Ann.
    EXPECT_EQ(lines[lines.size() - 2], "destroy Ann 2") << i;
    EXPECT_EQ(lines.back(), "migrate Bob") << i;
  }
  // The new host answers queries and takes a newcomer, who links to everyone still there.
  PeerRecorder& dan = game.Add(u"Dan");
  Enumerator search{dan};
  ASSERT_EQ(search.Start(game.application, 1, 500), kPeerPending);
  game.hub.Advance(100);
  const auto hosts = dan.Hosts();
  ASSERT_EQ(hosts.size(), 1u);
  // Bob and Cid are counted and Ann is not, so the description the new host gives out has been
  // brought up to date.
  EXPECT_EQ(hosts[0].desc.currentPlayers, 2u);
  // The port comes from the answer to the search, because the new host kept the port it already
  // had and does not take over 2300.
  ASSERT_EQ(dan.Connect(game.application, hosts[0].sender.port), kPeerPending);
  game.hub.Advance(300);
  EXPECT_EQ(dan.Lines(), (std::vector<std::string>{"create Dan 0x2", "create Bob 0x4", "create Cid 0x0", "connect 0x0"}));
  EXPECT_TRUE(game.peers[2]->HasLine("create Dan 0x0"));
}

TEST(PeerSessionHub, AShortOutageDropsNoOneAndALongOneDropsTheSilentPeer) {
  struct Case {
    u32 outageMs;
    bool dropped;
  } cases[] = {{3000, false}, {9000, true}};
  for (const Case& c : cases) {
    HubGame game;
    game.Start({u"Bob", u"Cid"});
    // Free ports are given out in order from 49152, which Bob received, so this depends on Cid
    // being the second joiner.
    const u16 cidPort = 49153;  // the second endpoint the hub gave a free port
    game.hub.Silence(cidPort, true);
    game.hub.Advance(c.outageMs);
    game.hub.Silence(cidPort, false);
    // The port works again before the result is checked. After the short outage the links must
    // carry on, while after the long one Cid stays removed although he can be reached.
    game.hub.Advance(1000);
    EXPECT_EQ(game.peers[0]->HasLine("destroy Cid 2"), c.dropped) << c.outageMs;
    // Bob may record the loss of Cid with either of two reasons, whereas Ann as the host must have
    // 2.
    EXPECT_EQ(game.peers[1]->HasLine("destroy Cid 2") || game.peers[1]->HasLine("destroy Cid 1"), c.dropped)
        << c.outageMs;
    // The silence concerns Cid's port alone, so the link between Ann and Bob must outlast both
    // outages.
    EXPECT_FALSE(game.peers[0]->HasLine("destroy Bob 2")) << c.outageMs;
    PeerApplicationDesc desc;
    ASSERT_EQ(game.peers[0]->Session().GetApplicationDesc(&desc), kPeerOk);
    EXPECT_EQ(desc.currentPlayers, c.dropped ? 2u : 3u);
  }
}

TEST(PeerSessionHub, TheSameSeedRepeatsARunExactly) {
  auto run = [] {
    HubGame game;
    PeerFaults faults;
    faults.loss = 0.3;
    faults.reorder = 0.2;
    faults.delayMinMs = 1;
    faults.delayMaxMs = 30;
    faults.seed = 99;
    // Here the faults are set before the join, so joining too runs under loss and has to repeat
    // along with the rest.
    game.hub.SetFaults(faults);
    game.Start({u"Bob"});
    const u32 bob = game.peers[1]->Id();
    for (u32 n = 0; n < 300; ++n) {
      const std::vector<u8> m = Numbered(0, n, 16);
      game.peers[0]->Session().SendTo(bob, m.data(), 16, 0, nullptr, nullptr, kSendNoComplete);
      game.hub.Advance(1);
    }
    game.hub.Advance(100);
    std::vector<u32> order;
    for (const auto& r : game.peers[1]->Received()) {
      u32 from = 0, number = 0;
      // The result is not needed: this test compares the order of arrival between two runs, and
      // damage is checked elsewhere.
      Intact(r.bytes, &from, &number);
      order.push_back(number);
    }
    return order;
  };
  const std::vector<u32> first = run();
  // Two empty runs would also be equal, so a fair number has to arrive. At a loss of 0.3 about 210
  // of the 300 are expected.
  EXPECT_GT(first.size(), 100u);
  EXPECT_EQ(run(), first);
}

}  // namespace

namespace {

struct VoiceEarRecord final : platform::PeerVoiceSink {
  void OnVoiceFrame(platform::PeerPlayerId sender, const u8* data, u32 size) override {
    // The bytes are copied, so the checks do not depend on how long the session keeps the frame.
    frames.push_back({sender, std::vector<u8>(data, data + size)});
  }
  std::vector<std::pair<platform::PeerPlayerId, std::vector<u8>>> frames;
};

}  // namespace

TEST(PeerSessionHub, VoiceFramesReachTheVoiceSinkAloneAndOnlyFromAdmittedPlayers) {
  using namespace platform;
  HubGame game;
  game.Start({u"Bob", u"Cid"});
  VoiceEarRecord bobEar, cidEar;
  game.peers[1]->Session().SetVoiceSink(&bobEar);
  game.peers[2]->Session().SetVoiceSink(&cidEar);
  // The count before any voice is the baseline for the check that no frame reached the ordinary
  // handler.
  const size_t received = game.peers[1]->ReceivedCount();
  const u8 frame[] = {3, 1, 0, 0, 0xAA};
  PeerSession& ann = game.peers[0]->Session();
  EXPECT_EQ(ann.SendVoice(game.peers[1]->Id(), frame, sizeof frame), kPeerOk);
  // This one goes to everyone with two bytes in place of five, so its length tells it from the
  // frame meant for Bob alone. Bob should hear both and Cid just this one.
  EXPECT_EQ(ann.SendVoice(0, frame, 2), kPeerOk);
  EXPECT_EQ(ann.SendVoice(game.peers[0]->Id(), frame, 1), kPeerErrorInvalidPlayer);  // never to itself
  // One byte above the limit is enough to be refused, and the frame must not be cut down and sent
  // anyway.
  const std::vector<u8> tooLong(kPeerMaxVoiceFrameBytes + 1, 3);
  EXPECT_EQ(ann.SendVoice(0, tooLong.data(), u32(tooLong.size())), kPeerErrorInvalidParam);
  // The wait ends at the least number expected, and the checks after it ask for the exact one. The
  // refused frames must therefore not have arrived by then.
  game.WaitFor([&] { return bobEar.frames.size() >= 2 && cidEar.frames.size() >= 1; }, 2000);
  ASSERT_EQ(bobEar.frames.size(), 2u);
  EXPECT_EQ(bobEar.frames[0].first, game.peers[0]->Id());
  EXPECT_EQ(bobEar.frames[0].second, std::vector<u8>(frame, frame + sizeof frame));
  ASSERT_EQ(cidEar.frames.size(), 1u);
  EXPECT_EQ(cidEar.frames[0].second.size(), 2u);
  EXPECT_EQ(game.peers[1]->ReceivedCount(), received);  // the game's handler heard none of it
  game.peers[1]->Session().SetVoiceSink(nullptr);
  // Ann's send still succeeds, as she cannot know that Bob has stopped listening. The frame is
  // dropped on his side and must not reach the old sink.
  EXPECT_EQ(ann.SendVoice(game.peers[1]->Id(), frame, sizeof frame), kPeerOk);
  game.hub.Advance(200);
  EXPECT_EQ(bobEar.frames.size(), 2u);
  // The sinks are locals declared after game and are destroyed before it, so both sessions must
  // let go of them while they still exist.
  game.peers[2]->Session().SetVoiceSink(nullptr);
}
