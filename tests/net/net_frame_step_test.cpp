// The frame step: its order of callbacks, the host-changed callback that ends it, session
// timers, pings, and a hostile peer whose every bad form is refused with its reason while the
// others' chat and timers go on.
#include "net/net_frame_step.h"

#include <gtest/gtest.h>

#include "net/net_game_messages.h"
#include "net/net_session.h"
#include "support/net_hub_game.h"
#include "support/net_message_bytes.h"

namespace {

using testing_support::GameMessageBytes;
using testing_support::NetHubGame;
using testing_support::NetSessionLog;

// A timer that is due at every step and logs each firing. It asks to stay until it has fired the
// given number of times: with 2, the first Fire answers 1 and the second 0, which takes it off the
// list.
class LoggedTimer : public CSessionTimer {
 public:
  LoggedTimer(NetSessionLog& log, std::string name, u32 fires) : log_(log), name_(std::move(name)), fires_(fires) {}
  u32 IsDue() override { return 1; }
  u32 Fire() override {
    log_.lines.push_back("timer " + name_);
    ++fired;
    return fired < fires_ ? 1 : 0;
  }
  u32 fired = 0;

 private:
  // Only a reference, so the log must outlive the timer.
  NetSessionLog& log_;
  std::string name_;
  u32 fires_;
};

// Context of OnHostChanged: where to log and what to answer. 1 lets the frame step go on, 0 ends
// it there.
struct HostChange {
  NetSessionLog* log = nullptr;
  u32 answer = 1;
};
u32 OnHostChanged(u32 isHost, void* context) {
  auto& change = *static_cast<HostChange*>(context);
  change.log->lines.push_back("host changed " + std::to_string(isHost));
  return change.answer;
}

TEST(NetFrameStep, WithoutASessionTheStepTouchesNothing) {
  CNetSession net(nullptr);
  net.netPlayersChanged = 1;
  // Marks that a step with a session would act on, so an early return shows by their being
  // unchanged.
  net.netSessionFlags = NET_CONNECTED | NET_MESSAGES_RECEIVED;
  NetworkFrameStep(net);
  EXPECT_EQ(net.netPlayersChanged, 1u);
  EXPECT_EQ(net.netSessionFlags.load(), NET_CONNECTED | NET_MESSAGES_RECEIVED);
  // The flags were set by hand with no connection behind them, so they are taken back before net
  // is destroyed.
  net.netSessionFlags = 0;
}

struct JoinedUnstepped : ::testing::Test {
  // Bob has joined and Ann's chat waits for him, but Bob's frame step has not run yet.
  void SetUp() override {
    ASSERT_TRUE(game.Host(ann, u"Ann"));
    ASSERT_TRUE(game.Join(bob, u"Bob"));
    // Only Ann's frame step runs while the hub moves 1 ms at a time. Whatever reaches Bob
    // therefore piles up, and his first step in a test has all of it to report.
    for (int i = 0; i < 2000 && !bob.HasFlags(NET_CONNECTED); ++i) {
      game.hub.Advance(1);
      NetworkFrameStep(ann);
    }
    ASSERT_TRUE(bob.HasFlags(NET_CONNECTED));
    ASSERT_TRUE(SendChatText(1, u"hi", ann));
    // The hub alone brings the chat into Bob's queue; a frame step of his would take it out again.
    for (int i = 0; i < 50 && bob.netReceiveQueue.IsEmpty(); ++i) game.hub.Advance(1);
    ASSERT_FALSE(bob.netReceiveQueue.IsEmpty());
    change.log = &game.Log(bob);
    bob.callbacks.hostChanged = &OnHostChanged;
    bob.callbacks.hostChangedContext = &change;
    bob.SetFlags(NET_RESYNC);
    ASSERT_EQ(AddSessionTimer(&first, bob), 1u);
    ASSERT_EQ(AddSessionTimer(&second, bob), 1u);
  }
  // The order of these members matters: ann and bob come from game, and the timers take Bob's log,
  // so each must be declared after what it uses.
  NetHubGame game;
  CNetSession& ann = game.Add();
  CNetSession& bob = game.Add();
  HostChange change;
  // This one leaves after a single firing and the next after two, which lets the tests see a timer
  // go while another stays.
  LoggedTimer first{game.Log(bob), "first", 1};
  LoggedTimer second{game.Log(bob), "second", 2};
};

TEST_F(JoinedUnstepped, TheStepReportsPlayersHostChangeConnectChatAndTimersInThisOrder) {
  // A timer already on the list is refused. If it were added twice, "timer first" would stand
  // twice in the log below.
  EXPECT_EQ(AddSessionTimer(&first, bob), 0u);
  NetworkFrameStep(bob);
  // The whole log is compared, so an extra callback fails as much as a missing or misplaced one.
  EXPECT_EQ(game.Log(bob).lines,
            (std::vector<std::string>{"list -1", "joined 0 Bob", "joined 1 Ann", "list 0 Bob", "list 1 Ann",
                                      "host changed 0", "connect 0x0", "chat 1 hi", "timer first", "timer second"}));
  // The first timer answered 0 and left; the second still ran in that step, and runs again.
  EXPECT_EQ(bob.netSessionTimers.GetSize(), 1);
  NetworkFrameStep(bob);
  EXPECT_EQ(game.Log(bob).lines.back(), "timer second");
  EXPECT_TRUE(bob.netSessionTimers.IsEmpty());
  // The timer left by answering 0 on its second firing, so there is nothing to remove.
  EXPECT_EQ(RemoveSessionTimer(&second, bob), 0u);
}

TEST_F(JoinedUnstepped, AHostChangedCallbackAnsweringZeroEndsTheStep) {
  change.answer = 0;
  NetworkFrameStep(bob);
  EXPECT_EQ(game.Log(bob).lines.back(), "host changed 0");
  EXPECT_TRUE(bob.HasFlags(NET_CONNECTING));  // the connect outcome waits
  // The chat is neither handled nor dropped when the step ends early; it stays queued for a later
  // one.
  EXPECT_FALSE(bob.netReceiveQueue.IsEmpty());
  EXPECT_EQ(first.fired, 0u);
  // The lock was left: the peer's thread still gets it.
  ASSERT_TRUE(SendChatText(1, u"more", ann));
  // The callback would still answer 0, so "more" can get through only if the host change is not
  // reported a second time.
  game.Step(20);
  EXPECT_TRUE(game.Log(bob).Has("chat 1 more"));
}

// Slot 5 is an empty entry and -1 lies outside the table; both give 0 instead of failing. Only
// Ann's slot has a real ping, and it needs some time on the link before it is above 0.
TEST_F(JoinedUnstepped, ThePingOfTheLocalSlotIsZeroWithoutAskingThePeer) {
  NetworkFrameStep(bob);
  EXPECT_EQ(GetPlayerPing(0, bob), 0u);  // Bob himself
  EXPECT_EQ(GetPlayerPing(5, bob), 0u);  // empty
  EXPECT_EQ(GetPlayerPing(-1, bob), 0u);
  game.Step(2000);
  EXPECT_GT(GetPlayerPing(1, bob), 0u);
}

TEST(NetFrameStep, StepLengthFollowsTheTickRate) {
  const u32 rates[] = {5, 10, 15, 20, 25, 30, 50};
  // Each length is a quarter of its rate, rounded down: 25 gives 6 and 50 gives 12. LockStepRates
  // expects the same pairs from a running game.
  const u32 lengths[] = {1, 2, 3, 5, 6, 7, 12};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(StepLengthAtRate(rates[i], 5), lengths[i]) << rates[i];
}

#ifdef ORVANTA_SANITIZED_TESTS
// Sanitized builds run slower, so they send one batch of 200 per form where other builds send
// five.
constexpr u32 kEachBadForm = 200;
#else
constexpr u32 kEachBadForm = 1000;
#endif

// The handler gets no context of its own, so its count has to be a global.
u32 roomMessagesTaken = 0;
CNetResult TakeRoomMessage(CNetSession&, u32, const u8*, u32) {
  ++roomMessagesTaken;
  return CNetResult::kOk;
}

TEST(NetFrameStep, AHostilePeersBadFormsAreRefusedAndCountedWhileTheOthersTalkOn) {
  NetHubGame game;
  CNetSession& ann = game.Add();
  CNetSession& bob = game.Add();
  CNetSession& eve = game.Add();
  ASSERT_TRUE(game.Host(ann, u"Ann"));
  // Bob is fully connected before Eve joins, so he has slot 1 in Ann's table, and the chat lines
  // below count on that.
  for (CNetSession* net : {&bob, &eve}) {
    ASSERT_TRUE(game.Join(*net, net == &bob ? u"Bob" : u"Eve"));
    ASSERT_TRUE(game.StepUntil([&] { return game.Log(*net).Has("connect 0x0"); }));
  }
  game.Step(100);
  ASSERT_EQ(RegisterRoomMessageHandler(0x00010010, &TakeRoomMessage, ann), 1u);
  // With this many firings the timer never asks to leave during the test, so its count tells how
  // many steps Ann ran.
  LoggedTimer annTimer(game.Log(ann), "ann", 0xFFFFFFFF);
  ASSERT_EQ(AddSessionTimer(&annTimer, ann), 1u);
  const u32 eveSlot = u32(SlotOfPlayer(eve.netLocalPlayerId, ann));
  const u32 annId = ann.netLocalPlayerId;

  // Sixteen bytes of text after the header is an even length, so the message passes the size check
  // and fails only for want of a terminator.
  std::vector<u8> noTerminator = GameMessageBytes(0, 20, 'x');
  std::vector<u8> hugeChat = GameMessageBytes(0, 65536, 'x');
  // The last unit is zero, so this chat is properly ended and its length is its only fault.
  hugeChat[65534] = hugeChat[65535] = 0;
  struct Form {
    std::vector<u8> bytes;
    CNetResult reason;
  } forms[] = {
      {GameMessageBytes(8, 12), CNetResult::kBadKind},
      {GameMessageBytes(17, 12), CNetResult::kBadKind},
      {noTerminator, CNetResult::kBadText},
      {GameMessageBytes(0, 7, 0), CNetResult::kBadSize},
      {GameMessageBytes(13, 11), CNetResult::kBadSize},
      {GameMessageBytes(0x00090010, 8), CNetResult::kNoHandler},
      {hugeChat, CNetResult::kBadSize},
  };
  u32 chats = 0;
  u32 expected[kNetResultCount] = {};
  for (const Form& form : forms) {
    for (u32 sent = 0; sent < kEachBadForm;) {
      // Batches of 200 with steps between them keep Eve below kNetFloodLimit. A larger batch could
      // be refused as a flood instead of for its form, and the kFlood check below would fail.
      for (u32 n = 0; n < 200 && sent < kEachBadForm; ++n, ++sent)
        ASSERT_EQ(eve.Peer()->SendTo(annId, form.bytes.data(), u32(form.bytes.size()), 0, nullptr, nullptr, 0x8A),
                  platform::kPeerOk);
      // The letter runs from a to z and starts over, so neighbouring lines differ. Bob sends one
      // line per batch.
      ASSERT_TRUE(SendChatText(1, (u"ok " + std::u16string(1, u'a' + char16_t(chats % 26))).c_str(), bob));
      ++chats;
      game.Step(20);
      game.Step(20);
    }
    // Forms that share a reason add up: after the second bad kind the count must be twice
    // kEachBadForm, and the three bad sizes reach three times that.
    expected[u32(form.reason)] += kEachBadForm;
    EXPECT_EQ(ann.RefusalCount(eveSlot, form.reason), expected[u32(form.reason)]) << NetResultName(form.reason);
  }
  EXPECT_EQ(ann.RefusalCount(eveSlot, CNetResult::kBadSize), 3 * kEachBadForm);
  EXPECT_EQ(ann.RefusalCount(eveSlot, CNetResult::kFlood), 0u);

  // A flood in one step: the first kNetFloodLimit are taken, the rest refused at once.
  const std::vector<u8> room = GameMessageBytes(0x00010010, 8);
  // All 10,000 are sent without a frame step in between, so they count against one step's limit.
  for (u32 n = 0; n < 10000; ++n)
    ASSERT_EQ(eve.Peer()->SendTo(annId, room.data(), 8, 0, nullptr, nullptr, 0x8A), platform::kPeerOk);
  ASSERT_TRUE(SendChatText(1, u"after the flood", bob));
  // Only the hub runs here, for up to 2 seconds. The refusals must be counted as messages arrive,
  // since no frame step empties the queue meanwhile.
  for (int i = 0; i < 400 && ann.RefusalCount(eveSlot, CNetResult::kFlood) < 10000 - kNetFloodLimit; ++i)
    game.hub.Advance(5);
  game.Step(20);
  // The bad forms never reached this handler, so its count comes from the flood alone and must be
  // the limit exactly.
  EXPECT_EQ(roomMessagesTaken, kNetFloodLimit);
  EXPECT_EQ(ann.RefusalCount(eveSlot, CNetResult::kFlood), 10000 - kNetFloodLimit);
  EXPECT_LE(ann.netReceiveQueue.GetSize(), i32(kNetFloodLimit));

  game.Step(50);
  EXPECT_TRUE(game.Log(ann).Has("chat 1 after the flood"));
  u32 chatLines = 0;
  // rfind with position 0 matches only at the start of the line, so this counts Bob's numbered
  // chats and leaves out "chat 1 after the flood".
  for (const std::string& line : game.Log(ann).lines) chatLines += line.rfind("chat 1 ok ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(chatLines, chats);
  // Each chat was followed by two steps and each step fires the timer, so the steps after the loop
  // push the count above twice the chats.
  EXPECT_GT(annTimer.fired, 2 * chats);
  // Bob was sending all through the flood, so the limit must be kept for each sender: Eve's excess
  // may not cost him a message.
  for (u32 reason = 1; reason < kNetResultCount; ++reason)
    EXPECT_EQ(ann.RefusalCount(SlotOfPlayer(bob.netLocalPlayerId, ann), CNetResult(reason)), 0u) << reason;
  EXPECT_TRUE(ann.HasFlags(NET_HOSTING));
  // Refusals alone do not throw Eve out; her session is still active.
  EXPECT_TRUE(eve.IsActive());
}

}  // namespace
