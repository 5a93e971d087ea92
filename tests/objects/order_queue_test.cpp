// Orders sorted by their command: recorded, replayed once or in a loop, chained while they
// run, begun at once, or refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "owned_object_fixture.h"

namespace {

using namespace testing_support;

// An object that behaves as a commandable one: the order it begins is current until the
// test reports its end.
class QueueingObject : public COwnedObject {
 public:
  // Notes the command and keeps the order as current without finishing it, so IsExecutingOrder
  // stays true until a kFinish step. The answer 1 reports the order as begun.
  i32 BeginOrder(COrder* order) override {
    begun.push_back(order->commandId);
    current.Reset(order);
    return 1;
  }
  i32 BeginImmediateOrder(COrder* order) override {
    immediate.push_back(order->commandId);
    return 1;
  }
  bool IsExecutingOrder() override { return current.Get() != nullptr || busy; }

  std::vector<u16> begun;
  std::vector<u16> immediate;
  // Holds a reference of its own, so the running order outlives its removal from the queue, as
  // when a merged move takes the place of the one being carried out.
  CRefPtr<COrder> current;
  // Stands for a running command that did not come through BeginOrder, so there is no current
  // order to hand back when it ends.
  bool busy = false;
};

struct Step {
  enum Kind { kReceive, kTick, kFinish, kBusy } kind = kReceive;
  u16 command = 0;
  i32 value = 0;  // merge, completion or busy
};
Step R(u16 command, i32 merge = 0) { return {Step::kReceive, command, merge}; }
Step Tick() { return {Step::kTick, 0, 0}; }
Step Done(i32 completed = 1) { return {Step::kFinish, 0, completed}; }
Step Busy() { return {Step::kBusy, 0, 1}; }

// The steps to run, then the state expected after the last one. An index of -1 means that no
// queued order is current, and -2 that the queue waits for a command already running to end. A
// pending value of 0 means no pending order.
struct QueueCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<u16> queue;
  u32 flags;
  i32 index;
  std::vector<u16> begun;
  u16 pending = 0;
  std::vector<u16> immediate = {};
};

// GoogleTest finds this function by argument-dependent lookup and prints the name of the case in
// place of the raw bytes of the struct.
void PrintTo(const QueueCase& c, std::ostream* out) { *out << c.name; }

class OrderQueueTest : public ::testing::TestWithParam<QueueCase> {};

void RunSteps(QueueingObject& object, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    switch (step.kind) {
      case Step::kReceive: {
        COrder* order = new COrder(step.command);
        object.ReceiveOrder(order, step.value);
        // A new order starts with one reference, which belongs to this step. After the release it
        // lives on only if the object kept it as queued, pending or current.
        order->Release();
        break;
      }
      case Step::kTick:
        if (object.pendingOrder) {
          // The local reference keeps the order alive while the pending slot is emptied. The slot
          // is emptied before the order begins, so nothing that beginning might make pending is
          // wiped out afterwards.
          CRefPtr<COrder> order(object.pendingOrder.Get());
          object.pendingOrder.Reset(nullptr);
          object.BeginOrder(order.Get());
        }
        break;
      case Step::kFinish: {
        // The finished order is kept alive locally while current and busy are cleared. Both must
        // be cleared before AdvanceOrderQueue, or the object would still report a running order
        // when the queue picks its next one. After a Busy step there was no current order, so the
        // queue is advanced with null.
        CRefPtr<COrder> finished(object.current.Get());
        object.current.Reset(nullptr);
        object.busy = false;
        object.AdvanceOrderQueue(finished.Get(), step.value);
        break;
      }
      case Step::kBusy:
        object.busy = true;
        break;
    }
  }
}

// Reduces the queue to its command numbers, in queue order, so that a case can state it as a plain
// list. The cast relies on the queue holding nothing but orders.
std::vector<u16> QueuedCommands(COwnedObject& object) {
  std::vector<u16> commands;
  for (CObjectRef<>& entry : object.orderQueue) commands.push_back(static_cast<COrder*>(entry.Get())->commandId);
  return commands;
}

TEST_P(OrderQueueTest, EndsInTheStateOfTheCase) {
  const QueueCase& c = GetParam();
  QueueingObject object;
  RunSteps(object, c.steps);
  EXPECT_EQ(QueuedCommands(object), c.queue);
  EXPECT_EQ(object.queueFlags, c.flags);
  EXPECT_EQ(object.queueIndex, c.index);
  EXPECT_EQ(object.begun, c.begun);
  // The pending order is compared by command, with 0 standing for an empty slot, which works
  // because no case expects a pending order of command 0.
  EXPECT_EQ(object.pendingOrder ? object.pendingOrder->commandId : 0, c.pending);
  EXPECT_EQ(object.immediate, c.immediate);
}

constexpr u32 kRec = kQueueRecording;
constexpr u32 kQuick = kQueueQuickRecording;
constexpr u32 kRun = kQueueRunning;
constexpr u32 kLoop = kQueueRepeating;

// In these cases 250 starts recording, 251 ends it, 255 ends it as a loop, 252 runs the list, 253
// starts quick recording and 254 ends it. Running an order takes two steps: the queue makes it
// pending, and the next Tick begins it. In RepeatLoopsToTheFirst, 252 makes 9 pending, Tick begins
// it, Done moves on to 10, Tick begins that, Done wraps to index 0 and the last Tick begins 9
// again, giving {9, 10, 9}. With Done(0) a loop removes the order instead, so 10 moves to index 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrderQueueTest,
    ::testing::Values(
        QueueCase{"DirectOrderBeginsAtOnce", {R(9)}, {}, 0, -1, {9}},
        QueueCase{"MergingMovesKeepTheLater", {R(250), R(7, 1), R(7, 1)}, {7}, kRec, -1, {}},
        QueueCase{"MovesWithoutMergeBothStay", {R(250), R(7), R(7)}, {7, 7}, kRec, -1, {}},
        QueueCase{"MergeReplacesALastMoveWithAnyOrder", {R(250), R(7, 1), R(9, 1), R(7, 1)}, {9, 7}, kRec, -1, {}},
        QueueCase{"MergeKeepsALastOrderThatIsNoMove", {R(250), R(9, 1), R(7, 1)}, {9, 7}, kRec, -1, {}},
        QueueCase{"SecondBeginKeepsTheRecording", {R(250), R(9), R(250)}, {9}, kRec, -1, {}},
        QueueCase{"ExecuteStartsOnTheNextTick", {R(250), R(9), R(10), R(251), R(252)}, {9, 10}, kRun, 0, {}, 9},
        QueueCase{"PlainRunKeepsItsList",
                  {R(250), R(9), R(10), R(251), R(252), Tick(), Done(), Tick(), Done()},
                  {9, 10}, 0, -1, {9, 10}},
        QueueCase{"AKeptListReplays",
                  {R(250), R(9), R(10), R(251), R(252), Tick(), Done(), Tick(), Done(), R(252), Tick()},
                  {9, 10}, kRun, 0, {9, 10, 9}},
        QueueCase{"ExecutingNothingStopsTheQueue", {R(250), R(251), R(252)}, {}, 0, -1, {}},
        QueueCase{"RepeatLoopsToTheFirst",
                  {R(250), R(9), R(10), R(255), R(252), Tick(), Done(), Tick(), Done(), Tick()},
                  {9, 10}, kRun | kLoop, 0, {9, 10, 9}},
        QueueCase{"ALoopDropsARefusedOrder",
                  {R(250), R(9), R(10), R(255), R(252), Tick(), Done(0), Tick()},
                  {10}, kRun | kLoop, 0, {9, 10}},
        QueueCase{"ALoopWithEveryOrderRefusedStops",
                  {R(250), R(9), R(10), R(255), R(252), Tick(), Done(0), Tick(), Done(0)},
                  {}, 0, -1, {9, 10}},
        QueueCase{"DirectOrderEndsARepeatingQueue",
                  {R(250), R(9), R(10), R(255), R(252), Tick(), R(11)}, {}, kLoop, -1, {9, 11}},
        QueueCase{"QuickRecordingStartsTheFirstOrder", {R(253), R(9)}, {9}, kQuick | kRun, 0, {}, 9},
        QueueCase{"QuickRecordingChainsTheSecond",
                  {R(253), R(9), Tick(), R(10)}, {9, 10}, kQuick | kRun, 0, {9}},
        QueueCase{"TheChainedOrderFollowsTheFirst",
                  {R(253), R(9), Tick(), R(10), Done(), Tick()}, {9, 10}, kQuick | kRun, 1, {9, 10}},
        QueueCase{"QuickRecordingWaitsForTheRunningCommand",
                  {Busy(), R(253), R(9)}, {9}, kQuick | kRun, -2, {}},
        QueueCase{"TheWaitingQueueStartsWhenTheCommandEnds",
                  {Busy(), R(253), R(9), Done(), Tick()}, {9}, kQuick | kRun, 0, {9}},
        QueueCase{"SecondQuickBeginKeepsTheFirst",
                  {R(253), R(9), Tick(), R(253)}, {9}, kQuick | kRun, 0, {9}},
        QueueCase{"QuickMergeSwapsTheRunningMove",
                  {R(253), R(7, 1), Tick(), R(7, 1), Tick()}, {7}, kQuick | kRun, 0, {7, 7}},
        QueueCase{"EndingQuickRecordingLetsTheQueueRun",
                  {R(253), R(9), Tick(), R(10), R(254), Done(), Tick()}, {9, 10}, kRun, 1, {9, 10}},
        QueueCase{"ImmediateUnitCommandsBypassTheQueue",
                  {R(250), R(9), R(18), R(54), R(55), R(56)}, {9}, kRec, -1, {}, 0, {18, 54, 55, 56}},
        QueueCase{"ImmediateRangeLeavesTheQueueAlone", {R(250), R(9), R(257)}, {9}, kRec, -1, {257}},
        QueueCase{"UnknownCommandsAreRefused", {R(250), R(9), R(4), R(136), R(249), R(280)},
                  {9}, kRec, -1, {}}),
    [](const ::testing::TestParamInfo<QueueCase>& info) { return std::string(info.param.name); });

TEST(OrderReceptionTest, AnswersZeroOnlyForCommandsOutsideTheHandledRanges) {
  QueueingObject object;
  // The values sit on both sides of each border: 5 to 135 and 250 to 279 are handled, while 4,
  // 136, 249 and 280 just outside are refused. All go to the same object, so the answer must not
  // depend on the state left by earlier commands.
  const std::pair<u16, i32> cases[] = {{4, 0},   {5, 1},   {135, 1}, {136, 0}, {249, 0},
                                       {250, 1}, {255, 1}, {256, 1}, {279, 1}, {280, 0}};
  for (auto [command, answer] : cases) {
    COrder* order = new COrder(command);
    EXPECT_EQ(object.ReceiveOrder(order, 0), answer) << command;
    order->Release();
  }
  EXPECT_EQ(object.ReceiveOrder(nullptr, 0), 0);
}

TEST(OrderReceptionTest, TheQueueHoldsItsOwnReferences) {
  QueueingObject object;
  // Recording is switched on first so that the moves are queued. Without it the first move would
  // begin at once and be held by the object's current order instead.
  COrder* record = new COrder(250);
  object.ReceiveOrder(record, 0);
  record->Release();
  COrder* move = new COrder(kCommandMove);
  object.ReceiveOrder(move, 0);
  // One reference is the test's and the other the queue's.
  EXPECT_EQ(move->GetRefCount(), 2u);
  COrder* merged = new COrder(kCommandMove);
  object.ReceiveOrder(merged, 1);
  EXPECT_EQ(move->GetRefCount(), 1u);  // the merged move let go of the old one
  move->Release();
  merged->Release();
}

TEST(OrderReceptionTest, RemovingTheQueuedOrdersOfAWorldKeepsTheRightIndex) {
  // Orders aimed at a world's objects go with the world; the index follows its order.
  testing_support::FakeOwner elsewhere(3);
  // The target belongs to the other world only through its owner: the owner's worldIndex 1 leads
  // to the level stored in worlds[1].
  elsewhere.worldIndex = 1;
  CLevel other;
  worlds[1] = &other;
  auto* target = new COwnedObject;
  target->SetPlayer(&elsewhere);
  QueueingObject object;
  std::vector<COrder*> orders;
  for (i32 n = 0; n < 4; ++n) {
    orders.push_back(new COrder(u16(9 + n)));
    // The first and third orders, commands 9 and 11, aim at the target and have to go; 10 and 12
    // have no target and stay.
    if (n == 0 || n == 2) orders.back()->SetTarget(target);
    object.orderQueue.Add(CObjectRef<>(orders.back()));
    orders.back()->Release();
  }
  object.queueFlags = kQueueRunning;
  // Index 3 is the order with command 12. Two orders before it are removed, so the index has to
  // drop to 3 - 2 = 1 to stay on the same order.
  object.queueIndex = 3;
  object.ReleaseLinksToWorld(&other);
  EXPECT_EQ(QueuedCommands(object), (std::vector<u16>{10, 12}));
  EXPECT_EQ(object.queueIndex, 1);

  // Now the current order itself is aimed at the world. With its removal there is no order left to
  // follow, so the index becomes -1 while the running flag stays set.
  object.queueIndex = 0;
  static_cast<COrder*>(object.orderQueue[0].Get())->SetTarget(target);
  object.ReleaseLinksToWorld(&other);
  EXPECT_EQ(object.queueIndex, -1);
  EXPECT_EQ(object.queueFlags, kQueueRunning);
  object.AdvanceOrderQueue(static_cast<COrder*>(object.orderQueue[0].Get()), 1);
  EXPECT_EQ(object.pendingOrder.Get(), nullptr);  // stays until the queue is started again
  // The level is a local of this test, so the global slot is emptied before it goes out of scope.
  worlds[1] = nullptr;
  object.orderQueue.RemoveAll();
  target->Release();
}

}  // namespace
