// The order queue: orders wait for the next tick, run in the order queued, reach only the
// queueing slot's objects and their executors, and queued diplomacy must act for the slot
// that queued it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "players/player_fixture.h"
#include "players/player_orders.h"

namespace {

using namespace testing_support;

// Writes each call as text into one list, so a test can compare a whole tick, including the order
// of the calls.
struct RecordingOperations : IPlayerOperations {
  void DeclareEnemy(i32 i, i32 j) override { calls.push_back("enemy " + Pair(i, j)); }
  void DeclareNeutral(i32 i, i32 j) override { calls.push_back("neutral " + Pair(i, j)); }
  void ProposeAlliance(i32 i, i32 j) override { calls.push_back("ally " + Pair(i, j)); }
  void AnswerAllianceProposal(i32 i, i32 j, i32 accept) override {
    calls.push_back("answer " + Pair(i, j) + " " + std::to_string(accept));
  }
  void ExecutePurchaseOrder(CPlayer& player, const COrder& order) override {
    calls.push_back("purchase " + std::to_string(order.commandId));
    // An executor that queues again: the new order waits for the next tick.
    if (requeue) player.QueueOrder(requeue, nullptr);
  }
  static std::string Pair(i32 i, i32 j) { return std::to_string(i) + " " + std::to_string(j); }
  std::vector<std::string> calls;
  COrder* requeue = nullptr;
};

class OrderQueueTest : public PlayerTest {
 protected:
  static CRefPtr<COrder> Order(u16 id, u8 b0 = 0, u8 b1 = 0, u8 b3 = 0) {
    CRefPtr<COrder> order;
    // The reference takes over the new order. For diplomacy the first two bytes are the slots and
    // the fourth is the answer.
    order.Attach(new COrder(id));
    order->firstPoint[0] = b0;
    order->firstPoint[1] = b1;
    order->secondPoint[0] = b3;
    return order;
  }
  static void Fill(CObjectRefArray& selection, std::initializer_list<CGeneric*> list) {
    for (CGeneric* object : list) selection.Add(CObjectRef<>(object));
  }

  // Declared before the service slot that points to it, so it is built earlier and destroyed later
  // than that slot.
  RecordingOperations operations;
  ScopedService<IPlayerOperations> operationsSlot{playerOperations, operations};
};

// Filtering happens twice. Queueing drops uninitialised objects from the caller's selection;
// dispatching passes over foreign, ownerless and inactive ones. Of five objects four stay selected
// and one receives the orders.
TEST_F(OrderQueueTest, OrdersRunOnTheNextTickInOrderOnTheQueueingSlotsActiveObjects) {
  CPlayer& own = AddPlayer(1);
  CPlayer& other = AddPlayer(2);
  TObject* mine = Make(kClassUnit, &own);
  TObject* theirs = Make(kClassUnit, &other);
  TObject* idle = Make(kClassUnit, &own);
  idle->flags &= ~kFlagActive;
  TObject* gone = Make(kClassUnit, &own);
  gone->flags = 0;
  TObject* ownerless = Make(kClassUnit, nullptr);

  CObjectRefArray selection;
  Fill(selection, {gone, mine, theirs, idle, ownerless});
  // The temporary reference ends with this statement, so the queue must hold one of its own until
  // the tick.
  own.QueueOrder(Order(30).Get(), &selection);
  CObjectRefArray second;
  Fill(second, {mine});
  own.QueueOrder(Order(31).Get(), &second);

  EXPECT_EQ(selection.GetSize(), 4) << "the uninitialised object leaves the selection";
  EXPECT_TRUE(ReceivedOrders().empty()) << "nothing runs where it is queued";
  own.DispatchOrders();
  EXPECT_EQ(ReceivedOrders(), (std::vector<CDelivery>{{mine, 30}, {mine, 31}}));
  EXPECT_EQ(own.orderQueue.GetSize(), 0);
  // A second tick finds the queue empty and delivers nothing again.
  own.DispatchOrders();
  EXPECT_EQ(ReceivedOrders().size(), 2u);
}

TEST_F(OrderQueueTest, ARecordMarkedSkipNeverRuns) {
  CPlayer& own = AddPlayer(1);
  TObject* mine = Make(kClassUnit, &own);
  CObjectRefArray selection;
  Fill(selection, {mine});
  own.QueueOrder(Order(30).Get(), &selection);
  // The same setup delivers order 30 in the test above, so only this mark holds it back.
  own.orderQueue[0].skip = 1;
  own.DispatchOrders();
  EXPECT_TRUE(ReceivedOrders().empty());
}

// The executor queues another order while the queue is being run. The two purchase calls each add
// one, and both must be left for the next tick; running them at once would show up as further
// deliveries or calls.
TEST_F(OrderQueueTest, EachCommandReachesItsExecutorAndOrdersQueuedMeanwhileWait) {
  CPlayer& own = AddPlayer(1);
  AddPlayer(2);
  TObject* mine = Make(kClassUnit, &own);
  CRefPtr<COrder> later = Order(40);
  operations.requeue = later.Get();
  for (u16 id : {u16(7), u16(132), u16(133), u16(288), u16(297), u16(286)}) {
    CObjectRefArray selection;
    Fill(selection, {mine});
    own.QueueOrder(Order(id, 2).Get(), &selection);
  }
  own.DispatchOrders();
  EXPECT_EQ(operations.calls, (std::vector<std::string>{"purchase 288", "purchase 297"}));
  // The move and group executors hand the unit moves of their own; no id reaches it as is.
  EXPECT_EQ(ReceivedOrders(), (std::vector<CDelivery>(3, {mine, kCommandMove})));
  ASSERT_EQ(own.orderQueue.GetSize(), 2);
  EXPECT_EQ(own.orderQueue[0].order.Get(), later.Get());
  EXPECT_EQ(own.orderQueue[1].order.Get(), later.Get());
  // A flag and not a count: two orders wait, yet it is 1.
  EXPECT_EQ(own.ordersPending, 1u);
}

// For 280, 281 and 283 the first byte must be the queueing slot, here 1; for 284 it is the second
// byte, the one who answers. Naming oneself, the empty slot 9 or the impossible slot 200 drops the
// order. An answer byte of 5 reaches the executor as 1.
TEST_F(OrderQueueTest, QueuedDiplomacyMustActForTheQueueingSlot) {
  CPlayer& own = AddPlayer(1);
  AddPlayer(2);
  struct Case {
    u16 id;
    u8 b0, b1, b3;
    const char* call;  // null: dropped
  };
  const Case cases[] = {
      {280, 1, 2, 0, "enemy 1 2"},  {280, 2, 1, 0, nullptr},     {280, 1, 1, 0, nullptr},
      {280, 1, 9, 0, nullptr},      {281, 1, 2, 0, "neutral 1 2"}, {281, 2, 1, 0, nullptr},
      {283, 1, 2, 0, "ally 1 2"},   {283, 2, 2, 0, nullptr},     {284, 2, 1, 5, "answer 2 1 1"},
      {284, 2, 1, 0, "answer 2 1 0"}, {284, 1, 2, 1, nullptr},   {284, 200, 1, 1, nullptr},
  };
  for (const Case& c : cases) {
    operations.calls.clear();
    own.QueueOrder(Order(c.id, c.b0, c.b1, c.b3).Get(), nullptr);
    own.DispatchOrders();
    EXPECT_EQ(operations.calls,
              c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{})
        << c.id << " " << int(c.b0) << " " << int(c.b1);
  }
  // Scripts and the computer player execute directly and are not held to the queue's check.
  operations.calls.clear();
  // The same bytes, 2 and 1, were dropped when queued by slot 1.
  EXPECT_EQ(own.ExecuteOrder(Order(280, 2, 1).Get()), 1);
  EXPECT_EQ(operations.calls, std::vector<std::string>{"enemy 2 1"});
}

// The range runs past both ends of 280 to 297. Of those 18 ids, 282, 285 and 287 belong to
// ExecuteListOrder and the other 15 to ExecuteOrder; each function answers 0 for the other's ids,
// so none is handled twice.
TEST_F(OrderQueueTest, OnlyThePlayerLevelIdsAreRecognised) {
  CPlayer& own = AddPlayer(1);
  CObjectRefArray none;
  for (u16 id = 270; id < 300; ++id) {
    const bool list = id == 282 || id == 285 || id == 287;
    const bool plain = id >= 280 && id <= 297 && !list;
    EXPECT_EQ(own.ExecuteOrder(Order(id).Get()), plain ? 1 : 0) << id;
    EXPECT_EQ(own.ExecuteListOrder(Order(id).Get(), none), list ? 1 : 0) << id;
  }
}

}  // namespace
