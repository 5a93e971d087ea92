// Game messages: the chat's wire form against its field table, the size table's refusals with
// their reasons, room messages to the handler of their whole header word, and chat to the
// chosen game players.
#include "net/net_game_messages.h"

#include <gtest/gtest.h>

#include "net/net_session.h"
#include "support/net_hub_game.h"
#include "support/net_message_bytes.h"

namespace {

using testing_support::GameMessageBytes;
using testing_support::NetHubGame;

// The kind is the low half of the header word, so 0x00050011 is still kind 17. Some kinds have a
// least size, such as 13 bytes for a transfer block, while a resend request must be exactly 12, so
// both 11 and 13 fail.
TEST(GameMessages, TheSizeTableRefusesEachBadFormWithItsReason) {
  std::vector<u8> noTerminator = testing_support::ChatMessageBytes(u"hi");
  // The two terminator bytes give way to the unit 'x', so the message keeps its 10 bytes and only
  // the check of the text can refuse it.
  noTerminator.resize(noTerminator.size() - 2);
  noTerminator.push_back('x');
  noTerminator.push_back(0);
  struct Case {
    const char* what;
    std::vector<u8> bytes;
    CNetResult result;
  } cases[] = {
      {"chat", testing_support::ChatMessageBytes(u"hi"), CNetResult::kOk},
      {"empty chat", testing_support::ChatMessageBytes(u""), CNetResult::kOk},
      {"three bytes", GameMessageBytes(0, 3), CNetResult::kBadSize},
      {"chat of 5", GameMessageBytes(0, 5, 0), CNetResult::kBadSize},
      {"odd chat", GameMessageBytes(0, 9, 0), CNetResult::kBadSize},
      {"chat without terminator", noTerminator, CNetResult::kBadText},
      {"chat of 1,024 units", testing_support::ChatMessageBytes(std::u16string(1023, u'a')), CNetResult::kOk},
      {"chat of 1,025 units", testing_support::ChatMessageBytes(std::u16string(1024, u'a')), CNetResult::kBadSize},
      {"kind 8", GameMessageBytes(8, 40), CNetResult::kBadKind},
      {"kind 9", GameMessageBytes(9, 40), CNetResult::kBadKind},
      {"kind 10", GameMessageBytes(10, 40), CNetResult::kBadKind},
      {"kind 17", GameMessageBytes(17, 40), CNetResult::kBadKind},
      {"kind 17 with high bits", GameMessageBytes(0x00050011, 40), CNetResult::kBadKind},
      {"transfer block", GameMessageBytes(1, 13), CNetResult::kOk},
      {"short transfer block", GameMessageBytes(1, 12), CNetResult::kBadSize},
      {"short transfer open", GameMessageBytes(2, 22), CNetResult::kBadSize},
      {"short next window", GameMessageBytes(5, 26), CNetResult::kBadSize},
      {"short resend of blocks", GameMessageBytes(6, 5), CNetResult::kBadSize},
      {"short window ack", GameMessageBytes(7, 13), CNetResult::kBadSize},
      {"short commands", GameMessageBytes(11, 19), CNetResult::kBadSize},
      {"step commands", GameMessageBytes(12, 20), CNetResult::kOk},
      {"resend request", GameMessageBytes(13, 12), CNetResult::kOk},
      {"resend request of 11", GameMessageBytes(13, 11), CNetResult::kBadSize},
      {"resend request of 13", GameMessageBytes(13, 13), CNetResult::kBadSize},
      {"log position of 9", GameMessageBytes(14, 9), CNetResult::kBadSize},
      {"short state answer", GameMessageBytes(15, 7), CNetResult::kBadSize},
      {"room message", GameMessageBytes(0x00010010, 4), CNetResult::kOk},
  };
  // The chat limit includes the terminator: 1,023 letters make 1,024 units and pass, one letter
  // more makes 1,025 and is refused for its size.
  for (const Case& c : cases)
    EXPECT_EQ(CheckGameMessage(c.bytes.data(), u32(c.bytes.size())), c.result) << c.what;
  // With size 0 there is no header to read, so a null pointer is refused by size.
  EXPECT_EQ(CheckGameMessage(nullptr, 0), CNetResult::kBadSize);
}

struct RoomCalls {
  std::vector<std::string> calls;
};
// Handlers are plain functions without a context, so they log into this global, which the fixture
// clears for each test.
RoomCalls roomCalls;

// Logs before it judges the size, so a refused message still shows that it reached the handler.
CNetResult SlotChange(CNetSession&, u32 slot, const u8*, u32 size) {
  roomCalls.calls.push_back("slot change from " + std::to_string(slot) + " of " + std::to_string(size));
  return size == 8 ? CNetResult::kOk : CNetResult::kBadSize;
}
CNetResult Other(CNetSession&, u32, const u8*, u32) {
  roomCalls.calls.push_back("other");
  return CNetResult::kOk;
}

// Three connected players. Each table has its owner in slot 0, so slots differ between peers: Ann
// has Bob in slot 1, and Bob has Ann in 1 and Cid in 2.
struct ThreePlayers : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(game.Host(ann, u"Ann"));
    ASSERT_TRUE(game.Join(bob, u"Bob"));
    // Bob must be in before Cid starts to join, or the slots the tests rely on would depend on who
    // connects first.
    ASSERT_TRUE(game.StepUntil([&] { return game.Log(bob).Has("connect 0x0"); }));
    ASSERT_TRUE(game.Join(cid, u"Cid"));
    // Cid's own connect is not enough; Bob must have heard of him too before a test begins.
    ASSERT_TRUE(game.StepUntil([&] { return game.Log(cid).Has("connect 0x0") && game.Log(bob).Has("joined 2 Cid"); }));
    roomCalls.calls.clear();
  }
  // Two steps, so a message that arrives too late for the first frame step is handled in the
  // second.
  void Deliver() {
    game.Step(20);
    game.Step(20);
  }
  // Declared first because ann, bob and cid are made from it.
  NetHubGame game;
  CNetSession& ann = game.Add();
  CNetSession& bob = game.Add();
  CNetSession& cid = game.Add();
};

TEST_F(ThreePlayers, ChatHiIsTenBytesOfItsFieldTableAndAnEmptyChatSendsNothing) {
  ASSERT_TRUE(SendChatText(1, u"hi", ann));
  // Only the hub moves, so the message stays in Bob's queue and its raw bytes can be compared
  // before a frame step takes it.
  for (int i = 0; i < 50 && bob.netReceiveQueue.IsEmpty(); ++i) game.hub.Advance(1);
  ASSERT_EQ(bob.netReceiveQueue.GetSize(), 1);
  const CNetReceiveRecord& record = *bob.netReceiveQueue[0];
  EXPECT_EQ(std::vector<u8>(record.data, record.data + record.size), testing_support::ChatMessageBytes(u"hi"));
  // Four bytes of header and three units of two bytes, the terminator included.
  EXPECT_EQ(record.size, 10u);
  EXPECT_EQ(record.sender, ann.netLocalPlayerId);
  game.Step(0);
  EXPECT_TRUE(game.Log(bob).Has("chat 1 hi"));

  // The three refusals are told to the sender by the return value: an empty text, an empty slot,
  // and 1,024 letters, which exceed the limit once the terminator is added.
  EXPECT_FALSE(SendChatText(1, u"", ann));
  EXPECT_FALSE(SendChatText(5, u"to nobody", ann));  // an empty entry is not everyone
  EXPECT_FALSE(SendChatText(1, std::u16string(1024, u'a').c_str(), ann));
  game.Step(50);
  EXPECT_TRUE(bob.netReceiveQueue.IsEmpty());
  // Still one, so none of the refused sends reached Bob and the first line was not delivered
  // twice.
  EXPECT_EQ(game.Log(bob).CountOf("chat 1 hi"), 1u);
}

// A loaded machine or a busy link loses datagrams: a line a player typed is still read by
// everyone, once and in the order typed.
TEST_F(ThreePlayers, ChatLinesArriveWholeAndInOrderWhileDatagramsAreLost) {
  platform::PeerFaults faults;
  faults.loss = 0.3;
  faults.reorder = 0.2;
  faults.seed = 11;
  // Set after the fixture has joined everyone, so the losses act on the chat alone.
  game.hub.SetFaults(faults);
  std::vector<std::string> sent;
  // Twenty different lines, a to t, so a missing, repeated or swapped one shows in the comparison.
  for (int i = 0; i < 20; ++i) {
    const std::u16string line = u"line " + std::u16string(1, char16_t(u'a' + i));
    // Slot -1 addresses everyone, while an empty slot such as 5 in the test above addresses
    // nobody.
    ASSERT_TRUE(SendChatText(-1, line.c_str(), bob));
    sent.push_back(testing_support::NarrowText(line.c_str()));
    // A short step, so that later lines are sent while earlier ones may still be on their way.
    game.Step(5);
  }
  // Each receiver names Bob by its own table's slot for him.
  auto chatsOf = [&](CNetSession& net) {
    const std::string from = "chat " + std::to_string(SlotOfPlayer(bob.netLocalPlayerId, net)) + " ";
    std::vector<std::string> chats;
    for (const std::string& line : game.Log(net).lines)
      if (line.rfind(from, 0) == 0) chats.push_back(line.substr(from.size()));
    return chats;
  };
  // A timeout does not stop the test, so the comparisons below still show which lines are missing.
  // Waiting for at least the full count keeps a duplicate from stalling the wait; the exact
  // comparison then catches it.
  EXPECT_TRUE(game.StepUntil([&] { return chatsOf(ann).size() >= sent.size() && chatsOf(cid).size() >= sent.size(); }, 5000));
  EXPECT_EQ(chatsOf(ann), sent);
  EXPECT_EQ(chatsOf(cid), sent);
}

TEST_F(ThreePlayers, RoomMessagesReachOnlyTheHandlerOfTheirWholeHeaderWord) {
  EXPECT_EQ(RegisterRoomMessageHandler(0x00010010, &SlotChange, bob), 1u);
  // A header word has one handler. The second is refused and the first stays, which the call log
  // below confirms by never naming Other.
  EXPECT_EQ(RegisterRoomMessageHandler(0x00010010, &Other, bob), 0u);
  EXPECT_EQ(RegisterRoomMessageHandler(0x00020010, &Other, bob), 1u);
  const std::vector<u8> slotChange = GameMessageBytes(0x00010010, 8);
  // Kind 16 with a zero high half: a valid room message for which no handler is registered.
  const std::vector<u8> bare = GameMessageBytes(0x00000010, 8);
  const std::vector<u8> shortChange = GameMessageBytes(0x00010010, 6);
  for (const auto* m : {&slotChange, &bare, &shortChange})
    ASSERT_TRUE(SendGameMessage(m->data(), u32(m->size()), bob.netLocalPlayerId, ann));
  Deliver();
  // The sender is given as a slot of Bob's table, where Ann is 1. The six-byte message is there
  // too, since room messages have no fixed size before their handler sees them.
  EXPECT_EQ(roomCalls.calls, (std::vector<std::string>{"slot change from 1 of 8", "slot change from 1 of 6"}));
  EXPECT_EQ(bob.RefusalCount(1, CNetResult::kNoHandler), 1u);
  // This refusal is the handler's own answer, counted against the sender like those of the size
  // table.
  EXPECT_EQ(bob.RefusalCount(1, CNetResult::kBadSize), 1u);
  EXPECT_EQ(UnregisterRoomMessageHandler(0x00010010, bob), 1u);
  EXPECT_EQ(UnregisterRoomMessageHandler(0x00010010, bob), 0u);
  EXPECT_EQ(UnregisterRoomMessageHandler(0x00020010, bob), 1u);
  // Removing the last handler also gives back the map's storage.
  EXPECT_FALSE(bob.netRoomMessageHandlers.HasBuckets());
}

TEST_F(ThreePlayers, ChatToPlayersReachesTheGamePlayersOfTheMaskOnly) {
  // Game players 0, 1 and 2 are Ann, Bob and Cid, as the game's start maps them.
  for (CNetSession* net : {&ann, &bob, &cid})
    for (u32 slot = 0; slot < 3; ++slot) {
      // The slot for a player differs from table to table, so the map is filled by player id,
      // which is the same on each peer.
      const u32 id = net->netPlayerTable[slot].id;
      const u32 gamePlayer = id == ann.netLocalPlayerId ? 0 : id == bob.netLocalPlayerId ? 1 : 2;
      net->netGamePlayerMap.SetAt(id, gamePlayer);
    }
  // Bit n of the mask stands for game player n: 0b101 names 0 and 2, so Ann and Cid get the line.
  SendChatToPlayers(u"to 0 and 2", 0b101, bob);
  Deliver();
  EXPECT_TRUE(game.Log(ann).Has("chat " + std::to_string(SlotOfPlayer(bob.netLocalPlayerId, ann)) + " to 0 and 2"));
  EXPECT_TRUE(game.Log(cid).Has("chat " + std::to_string(SlotOfPlayer(bob.netLocalPlayerId, cid)) + " to 0 and 2"));
  // Bob is not in the mask, and having sent the line does not put it in his own log.
  for (const std::string& line : game.Log(bob).lines) EXPECT_EQ(line.find("to 0 and 2"), std::string::npos);
  // Only bits 16 to 31 are set, and no game player has such a number, so nothing may be sent.
  SendChatToPlayers(u"beyond", 0xFFFF0000u, bob);
  Deliver();
  EXPECT_FALSE(game.Log(ann).Has("chat 1 beyond"));
}

}  // namespace

namespace {

TEST(GameMessages, AStrangersMessageIsRefusedAndItsIdNeverEntered) {
  // No peer is needed, as dispatching works on the tables alone. The entry and the id map are
  // filled by hand and must agree for the sender to be found.
  CNetSession net(nullptr);
  net.netPlayerTable[2].id = 0x4711;
  net.netPlayerTable[2].state = kNetPlayerPresent;
  net.netPlayerSlotMap.SetAt(0x4711, 2);
  const std::vector<u8> chat = testing_support::ChatMessageBytes(u"hi");
  EXPECT_EQ(DispatchGameMessage(0x4711, chat.data(), u32(chat.size()), net), CNetResult::kOk);
  EXPECT_EQ(DispatchGameMessage(0x4712, chat.data(), u32(chat.size()), net), CNetResult::kUnknownSender);
  // Looking up the unknown id must not add it to the map, or messages under made-up ids would make
  // it grow.
  EXPECT_EQ(net.netPlayerSlotMap.GetCount(), 1);
  // An entry taken over by another player no longer answers for the old id.
  net.netPlayerTable[2].id = 0x5000;
  // The map still leads from 0x4711 to entry 2, so the lookup must also compare the id held there,
  // which is now 0x5000.
  EXPECT_EQ(SlotOfPlayer(0x4711, net), -1);
  EXPECT_EQ(DispatchGameMessage(0x4711, chat.data(), u32(chat.size()), net), CNetResult::kUnknownSender);
}

}  // namespace
