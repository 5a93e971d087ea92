// Orders: the local path to the player's queue, the packet codec and its list modes, the
// checks of a received packet, and two peers on a loopback session keeping equal lists.
#include "hud/order_packets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "gamedata/session_state.h"
#include "hud/game_speed.h"
#include "hud/interface_fixture.h"
#include "hud/interface_manager.h"
#include "objects/object_ids.h"
#include "data_writers/le_bytes.h"

namespace {

using namespace testing_support;

// The session as two peers see it: what they queue is delivered to every peer at the step.
struct TLoopbackSession : IOrderSession {
  bool IsSessionControlled() override { return controlled; }
  // Nothing is sent here. The packet is copied and tagged with whatever sender holds at the time
  // of the call, so sender must be set before an order is issued. A full ring refuses the packet
  // and records nothing.
  bool QueueLocalCommand(const u8* data, u32 length) override {
    if (full) return false;
    queued.push_back({sender, std::vector<u8>(data, data + length)});
    return true;
  }
  i32 HostSlot() override { return host; }
  bool IsSlotConnected(i32 slot) override { return slot == 1 || slot == 2; }

  struct Packet {
    i32 sender;
    std::vector<u8> bytes;
  };
  // When false, orders bypass the packets and go straight to the player's queue.
  bool controlled = true;
  bool full = false;
  i32 sender = 1;  // the slot of the peer that queues next
  i32 host = 1;
  std::vector<Packet> queued;
};

// One shell serves both interfaces, so a rate change made by either is seen by both and adds up in
// rate.
struct TOrderShell : IInterfaceShell {
  bool SetLogicPaused(bool pause) override {
    pauses.push_back(pause);
    return true;
  }
  u32 TickRate() override { return rate; }
  void SetTickRate(u32 newRate, i32) override { rate = newRate; }
  std::vector<bool> pauses;
  u32 rate = 20;
};

struct TOrderState : ISessionState {
  i32 GameMode() override { return mode; }
  bool IsGamePaused() override { return paused; }
  i32 mode = kGameModeSinglePlayer;
  bool paused = false;
};

// Two interfaces in one process stand for two machines: gameInterface plays slot 1 and peer slot
// 2. Issued makes one side queue a packet, and Step hands it to both. They share the session,
// shell, state and object id table, but each keeps its own orderChannel, which is what the tests
// compare.
class OrderPacketsTest : public InterfaceTest {
 protected:
  OrderPacketsTest() {
    other = &AddPlayer(2);
    peer = std::make_unique<CGameInterface>();
    peer->AttachPlayerWorld(other, 2);
    gameInterface->AttachPlayerWorld(local, 1);
  }
  // Both interfaces are destroyed while the services are still in place. Without the resets they
  // would go later, since peer is declared before the service slots and gameInterface belongs to
  // the base class.
  ~OrderPacketsTest() override {
    gameInterface.reset();
    peer.reset();
    ClearObjectIdTable();
  }

  // An own unit with a network id.
  TObject* Unit(CPlayer* owner, u32 id) {
    TObject* unit = Make(kClassUnit, owner);
    // Packets name units by id alone, so the id has to be set and entered in the table before an
    // order can reach the unit.
    unit->objectId = id;
    InsertObjectId(id, unit);
    return unit;
  }
  static void Select(CGameInterface& g, const std::vector<TObject*>& units) {
    // Empties the selection first. The units are then added in the order given, and that order
    // matters, because a reordered selection is sent as a full list.
    g.SelectSingle(nullptr);
    for (TObject* unit : units) g.AddToSelection(unit, 0);
  }
  static CRefPtr<COrder> Order(u16 command) {
    CRefPtr<COrder> order;
    order.Attach(new COrder(command));
    return order;
  }
  // Issues the order on g and answers the packet it queued.
  std::vector<u8> Issued(CGameInterface& g, u16 command, CGeneric* object = nullptr) {
    // The slot must match the issuing player, because receivers keep one selection list per sender
    // and refuse some commands sent for another slot.
    session.sender = g.player->playerNumber;
    session.queued.clear();
    g.IssueOrder(Order(command).Get(), object);
    // An empty result means that no packet was queued. Otherwise the packet also stays in the
    // session, so a following Step still delivers it.
    return session.queued.empty() ? std::vector<u8>{} : session.queued.back().bytes;
  }
  static std::vector<u32> Ids(const CObjectIdArray& ids) {
    return std::vector<u32>(ids.Data(), ids.Data() + ids.Count());
  }
  // Both peers receive every packet queued, in order.
  void Step() {
    // The issuing side receives its own packet too, and its copy of its own slot's list changes
    // only through this delivery.
    for (const TLoopbackSession::Packet& packet : session.queued) {
      gameInterface->ReceiveGameMessage(packet.bytes.data(), u32(packet.bytes.size()), packet.sender);
      peer->ReceiveGameMessage(packet.bytes.data(), u32(packet.bytes.size()), packet.sender);
    }
    session.queued.clear();
  }

  CPlayer* other = nullptr;
  std::unique_ptr<CGameInterface> peer;
  TLoopbackSession session;
  TOrderShell shell;
  TOrderState state;
  ScopedService<IOrderSession> sessionSlot{orderSession, session};
  ScopedService<IInterfaceShell> shellSlot{interfaceShell, shell};
  ScopedService<ISessionState> stateSlot{sessionState, state};
};

// Each given value takes at most one element, the first match; the rest keep their order.
TEST(ObjectIdArrayTest, RemoveValuesTakesTheFirstMatchOfEachValue) {
  struct Case {
    std::vector<u32> list, removed, left;
  };
  // In the second case the first 5 takes index 0 and the second 5 takes the next one left, so {5,
  // 7, 5, 5, 7} becomes {7, 5, 7}. In the third, the surplus 5 and the 9 match nothing and are
  // ignored.
  const Case cases[] = {
      {{1, 2, 3, 4}, {3, 1}, {2, 4}},
      {{5, 7, 5, 5, 7}, {5, 5}, {7, 5, 7}},
      {{5, 7, 5}, {5, 5, 5, 9}, {7}},
      {{9, 8, 7}, {1, 2}, {9, 8, 7}},
      {{4, 4}, {}, {4, 4}},
      {{}, {1}, {}},
  };
  for (const Case& c : cases) {
    CObjectIdArray ids;
    ids.Assign(c.list.data(), i32(c.list.size()));
    ids.RemoveValues(c.removed.data(), i32(c.removed.size()));
    EXPECT_EQ(std::vector<u32>(ids.Data(), ids.Data() + ids.Count()), c.left);
  }
}

TEST_F(OrderPacketsTest, WithoutASessionAnOrderReachesTheQueueAndResumesAPausedGame) {
  session.controlled = false;
  TObject* a = Unit(local, 1);
  TObject* b = Unit(local, 2);
  Select(*gameInterface, {a, b});
  gameInterface->IssueOrder(Order(kCommandMove).Get(), nullptr);
  gameInterface->IssueOrder(Order(5).Get(), b);
  // Two orders are queued, one for each IssueOrder call, not one for each unit. The dispatch turns
  // them into three deliveries: the move to a and b, then order 5 to b alone, as an explicit
  // object takes the place of the selection.
  ASSERT_EQ(local->orderQueue.GetSize(), 2);
  local->DispatchOrders();
  EXPECT_EQ(ReceivedOrders(), (std::vector<CDelivery>{{a, kCommandMove}, {b, kCommandMove}, {b, 5}}));
  EXPECT_TRUE(session.queued.empty());
  EXPECT_EQ(gameInterface->repauseCountdown, -1);
  state.paused = true;
  gameInterface->IssueOrder(Order(5).Get(), a);
  EXPECT_EQ(gameInterface->repauseCountdown, 0);
  // Exactly one call reached the shell, the resume. The orders issued while the game was running
  // did not touch the pause.
  EXPECT_EQ(shell.pauses, std::vector<bool>{false});
}

TEST_F(OrderPacketsTest, TheListModesSendOnlyTheDifference) {
  TObject* u[5];
  // The ids 0x50001 to 0x50005 differ in their low halves and share the high half 5, so the two
  // planes can be told apart in the bytes.
  for (u32 i = 0; i < 5; ++i) u[i] = Unit(local, 0x50001 + i);
  // The list mode is byte 36 and the id count is the little-endian word at 38; the ids start at
  // 40. A packet too short to hold a mode, such as the empty one from Issued, reads as 0xFF.
  auto mode = [](const std::vector<u8>& p) { return p.size() > 36 ? p[36] : 0xFF; };
  auto count = [](const std::vector<u8>& p) { return u16(p[38] | p[39] << 8); };
  // The steps below build on each other: each mode depends on the list sent just before. No packet
  // is delivered in this test, so the difference is taken against the sender's own sent list.
  Select(*gameInterface, {u[0], u[1], u[2]});
  std::vector<u8> p = Issued(*gameInterface, kCommandMove);
  EXPECT_EQ(mode(p), kListFull);
  // 40 bytes of header and three ids of 4 bytes each.
  EXPECT_EQ(p.size(), 52u);
  p = Issued(*gameInterface, kCommandMove);
  EXPECT_EQ(mode(p), kListUnchanged);
  EXPECT_EQ(p.size(), 40u) << "an unchanged selection sends no ids";
  // Bytes 4 to 7 hold the length of the whole packet, header included.
  EXPECT_EQ(testing_support::U32Bytes({40}), std::vector<u8>(p.begin() + 4, p.begin() + 8));
  Select(*gameInterface, {u[0], u[1], u[2], u[3]});
  p = Issued(*gameInterface, kCommandMove);
  EXPECT_EQ(mode(p), kListAppended);
  ASSERT_EQ(count(p), 1);
  // Two planes: the low halves, then the high halves.
  EXPECT_EQ(std::vector<u8>(p.begin() + 40, p.end()), (std::vector<u8>{0x04, 0x00, 0x05, 0x00}));
  // Against the four ids sent last, only 0x50002 is gone. One removed id is shorter than the three
  // that remain, so only its halves 0x0002 and 0x0005 are sent.
  Select(*gameInterface, {u[0], u[2], u[3]});
  p = Issued(*gameInterface, kCommandMove);
  EXPECT_EQ(mode(p), kListRemoved);
  EXPECT_EQ(std::vector<u8>(p.begin() + 40, p.end()), (std::vector<u8>{0x02, 0x00, 0x05, 0x00}));
  Select(*gameInterface, {u[3], u[2], u[0]});
  EXPECT_EQ(mode(Issued(*gameInterface, kCommandMove)), kListFull) << "a reorder";
  // Makes the last list sent a single id, so that the next selection adds two ids to a list of
  // one.
  Select(*gameInterface, {u[4]});
  Issued(*gameInterface, kCommandMove);
  Select(*gameInterface, {u[4], u[0], u[1]});
  p = Issued(*gameInterface, kCommandMove);
  EXPECT_EQ(mode(p), kListFull) << "1 to 3: the difference is not below the smaller count";
  EXPECT_EQ(count(p), 3);
  p = Issued(*gameInterface, kCommandMove, u[2]);
  EXPECT_EQ(mode(p), kListFull);
  EXPECT_EQ(count(p), 1);
  // The single object's id replaces the remembered list, so a later difference would be taken from
  // it and not from the selection.
  EXPECT_EQ(Ids(gameInterface->orderChannel.sentSelectionIds), std::vector<u32>{0x50003});
}

TEST_F(OrderPacketsTest, TheScriptChangeCarriesItsBlockOverTheParameters) {
  gameInterface->bannerExchangeComplete = 1;
  session.sender = 1;
  CRefPtr<COrder> order = Order(kOrderChangeScript);
  const u32 guid[4] = {0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00};
  order->SetPlayerValues(guid);
  order->secondRecordId = i32(0xABCD1234);
  gameInterface->IssueOrder(order.Get(), nullptr);
  ASSERT_EQ(session.queued.size(), 1u);
  const std::vector<u8>& p = session.queued[0].bytes;
  EXPECT_EQ(std::vector<u8>(p.begin() + 14, p.begin() + 30),
            testing_support::U32Bytes({guid[0], guid[1], guid[2], guid[3]}));
  // The sixteen-byte block fills bytes 14 to 29. Right behind it the high half of secondRecordId,
  // 0xABCD, is still there, low byte first.
  EXPECT_EQ(std::vector<u8>(p.begin() + 30, p.begin() + 32), (std::vector<u8>{0xCD, 0xAB}));
  // Not before the player info exchange is complete.
  gameInterface->bannerExchangeComplete = 0;
  // p refers into this queue, so it must not be used after the clear.
  session.queued.clear();
  gameInterface->IssueOrder(order.Get(), nullptr);
  EXPECT_TRUE(session.queued.empty());
}

TEST_F(OrderPacketsTest, AHostilePacketIsDroppedWithNothingChanged) {
  TObject* a = Unit(other, 0x20001);
  Select(*peer, {a});
  const std::vector<u8> valid = Issued(*peer, kCommandMove);
  ASSERT_EQ(valid.size(), 44u);
  // Overwrites bytes in a copy of the valid packet without growing it, so the offset plus the new
  // bytes must stay within its 44.
  auto with = [&](size_t at, std::vector<u8> bytes) {
    std::vector<u8> p = valid;
    std::copy(bytes.begin(), bytes.end(), p.begin() + long(at));
    return p;
  };
  // The command id goes to byte 12, low byte first: 280 becomes 0x18, 0x01. The 32-bit parameter
  // is written last at byte 20, so only the first six bytes given in parameters survive.
  auto command = [&](u16 id, std::vector<u8> parameters, u32 parameter = 0) {
    std::vector<u8> p = with(12, {u8(id), u8(id >> 8)});
    std::copy(parameters.begin(), parameters.end(), p.begin() + 14);
    std::vector<u8> word = testing_support::U32Bytes({parameter});
    std::copy(word.begin(), word.end(), p.begin() + 20);
    return p;
  };
  std::vector<u8> tooMany = with(36, {kListFull, 0, 0x01, 0x10});  // 4097 ids
  // The packet really holds all 4097 ids, so it is the cap that refuses it and not the length
  // check.
  tooMany.resize(40 + 4 * 4097);
  struct Case {
    const char* what;
    std::vector<u8> packet;
    i32 sender;
    COrderPacketResult result;
  };
  // Each packet breaks one rule. A count of 2 needs 48 bytes where 44 are there, and 39 bytes is
  // one short of the header. The last case comes from slot 2 while the session names slot 1 as
  // host.
  const Case cases[] = {
      {"sender -1", valid, -1, COrderPacketResult::kBadSender},
      {"sender 16", valid, 16, COrderPacketResult::kBadSender},
      {"a slot without a player", valid, 5, COrderPacketResult::kBadSender},
      {"an unknown target", with(32, {9, 9, 9, 9}), 2, COrderPacketResult::kUnknownTarget},
      {"no such record", with(24, testing_support::U32Bytes({(5u << 16) | 999})), 2,
       COrderPacketResult::kBadRecord},
      {"39 bytes", std::vector<u8>(valid.begin(), valid.begin() + 39), 2, COrderPacketResult::kShort},
      {"ids beyond the bytes", with(38, {2, 0}), 2, COrderPacketResult::kShort},
      {"more ids than the cap", tooMany, 2, COrderPacketResult::kTooManyIds},
      {"an enemy declaration for slot 1", command(280, {1, 2}), 2, COrderPacketResult::kNotFromSlot},
      {"an alliance answer for slot 1", command(284, {2, 1, 1}), 2, COrderPacketResult::kNotFromSlot},
      {"a gift of -5", command(286, {1}, u32(-5)), 2, COrderPacketResult::kBadAmount},
      {"a player left from a non-host", command(168, {1}), 2, COrderPacketResult::kNotHost},
  };
  for (const Case& c : cases) {
    for (CGameInterface* receiver : {gameInterface.get(), peer.get()}) {
      const std::vector<u32> before = Ids(receiver->orderChannel.peerSelectionIds[2]);
      receiver->ReceiveGameMessage(c.packet.data(), u32(c.packet.size()), c.sender);
      EXPECT_EQ(receiver->lastReceiveResult, c.result) << c.what;
      EXPECT_EQ(Ids(receiver->orderChannel.peerSelectionIds[2]), before) << c.what;
    }
    EXPECT_EQ(other->orderQueue.GetSize(), 0) << c.what;
  }
  // The same packet from its own slot goes through on both peers.
  gameInterface->ReceiveGameMessage(valid.data(), u32(valid.size()), 2);
  EXPECT_EQ(gameInterface->lastReceiveResult, COrderPacketResult::kOk);
  EXPECT_EQ(Ids(gameInterface->orderChannel.peerSelectionIds[2]), std::vector<u32>{0x20001});
  EXPECT_EQ(other->orderQueue.GetSize(), 1);
  // Appends that would take the slot's list past the cap: dropped, the list kept.
  std::vector<u8> append = with(36, {kListAppended, 0, 0x00, 0x10});  // 4096 ids
  // The bytes match the count, so the length is in order. With the one id already held the list
  // would reach 4097, the count refused above.
  append.resize(40 + 4 * 4096);
  gameInterface->ReceiveGameMessage(append.data(), u32(append.size()), 2);
  EXPECT_EQ(gameInterface->lastReceiveResult, COrderPacketResult::kTooManyIds);
  EXPECT_EQ(Ids(gameInterface->orderChannel.peerSelectionIds[2]), std::vector<u32>{0x20001});
  EXPECT_EQ(other->orderQueue.GetSize(), 1);
}

TEST_F(OrderPacketsTest, FasterAtFiftyIsSilentOnEveryPeer) {
  shell.rate = 50;
  state.mode = kGameModeMultiplayer;
  // The message list is shared by both interfaces, so it has to start empty for the counts below
  // to mean one message from each peer.
  ClearGameMessages();
  Issued(*gameInterface, 161);
  ASSERT_EQ(session.queued.size(), 1u);
  Step();
  EXPECT_EQ(shell.rate, 50u);
  EXPECT_EQ(GetGameMessageCount(), 0);
  shell.rate = 20;
  Issued(*gameInterface, 161);
  Step();
  EXPECT_EQ(shell.rate, 30u) << "each of the two peers sped up once";
  EXPECT_EQ(GetGameMessageCount(), 2);
  ClearGameMessages();
}

TEST_F(OrderPacketsTest, TwoPeersKeepEqualListsOverRandomSelectionsAndAFullRing) {
  std::vector<TObject*> units;
  // The high halves cycle through 0, 1 and 2 while the low halves run from 1 to 12, so ids are
  // unique and both planes vary; i = 4 gives 0x10005.
  for (u32 i = 0; i < 12; ++i) units.push_back(Unit(local, 0x10000 * (i % 3) + i + 1));
  std::mt19937 random(7);
  std::vector<TObject*> selection;
  for (i32 step = 0; step < 1000; ++step) {
    // A 4 leaves the selection alone, as does adding a unit already in it or removing an absent
    // one, so unchanged lists come up too. Only one branch runs in a step, so the iterator at is
    // never used after a push_back has invalidated it.
    const u32 change = random() % 5;
    TObject* unit = units[random() % units.size()];
    const auto at = std::find(selection.begin(), selection.end(), unit);
    if (change == 0 && at == selection.end()) selection.push_back(unit);
    if (change == 1 && at != selection.end()) selection.erase(at);
    if (change == 2) std::shuffle(selection.begin(), selection.end(), random);
    if (change == 3 && !selection.empty()) selection.pop_back();
    Select(*gameInterface, selection);
    // For this one step the session refuses the packet, so Step delivers nothing and both peers
    // keep the lists of step 499.
    session.full = step == 500;
    session.sender = 1;
    const bool single = random() % 10 == 0;
    gameInterface->IssueOrder(Order(5).Get(), single ? unit : nullptr);
    Step();
    ASSERT_EQ(Ids(gameInterface->orderChannel.peerSelectionIds[1]),
              Ids(peer->orderChannel.peerSelectionIds[1]))
        << "step " << step;
    // The lists still show the step before, so the current selection cannot be expected. Step 501
    // is checked again, and it fails if the sender took its difference from the list that was
    // never delivered.
    if (step == 500) continue;
    std::vector<u32> expected;
    if (single) {
      expected = {unit->objectId};
    } else {
      for (TObject* selected : selection) expected.push_back(selected->objectId);
    }
    // The order of the ids counts as well, and an empty selection must leave an empty list.
    ASSERT_EQ(Ids(peer->orderChannel.peerSelectionIds[1]), expected) << "step " << step;
  }
  // Runs the orders piled up over all the steps while their units still exist; nothing is asserted
  // about the deliveries.
  local->DispatchOrders();
}

}  // namespace
