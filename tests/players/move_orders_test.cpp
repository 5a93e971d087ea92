// Move orders and group turns as the units receive them: which units, which orders, which
// queue entries decide a unit's goal, and a unit whose answer starts another group move.
#include "players/move_orders.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "objects/owned_object.h"
#include "players/area_fixture.h"
#include "players/player.h"

namespace testing_support {
namespace {

// Holds copies, since an order made for a single unit may be gone once the move returns. Expected
// values are written in the order x, y, layer, parameter, merge.
struct Received {
  i32 x;
  i32 y;
  i32 layer;
  u32 parameter;
  i32 merge;
  bool operator==(const Received&) const = default;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Received.
void PrintTo(const Received& r, std::ostream* out) {
  *out << "(" << r.x << ", " << r.y << ", layer " << r.layer << ", parameter " << r.parameter
       << ", merge " << r.merge << ")";
}

class TUnit : public COwnedObject {
 public:
  u32 GetClassId() const override { return kClassUnit; }
  i32 ReceiveOrder(COrder* order, i32 merge) override {
    // Takes no reference, so the tests compare this address and read the order's contents from
    // received.
    lastOrder = order;
    received.push_back({order->firstPoint[0], order->firstPoint[1], order->firstPoint[2],
                        order->parameter, merge});
    // Runs after the entry is stored, so whatever the callback starts finds this order already
    // recorded.
    if (onReceive) onReceive(*this);
    return 1;
  }
  std::vector<Received> received;
  COrder* lastOrder = nullptr;
  std::function<void(TUnit&)> onReceive;
};

class MoveOrders : public AreaTest {
 protected:
  MoveOrders() {
    player.iffNumber = 1;
    player.world = &level;
    other.iffNumber = 2;
  }
  // units still holds what a test dropped from list or removed from play. The callback is cleared
  // first because it captures locals of a test body that has ended by now; Release gives back the
  // reference that came with new.
  ~MoveOrders() override {
    for (TUnit* unit : units) {
      unit->onReceive = nullptr;
      unit->Remove(0, nullptr);
      unit->Release();
    }
  }
  // Appends the unit to list as well as to units, so a test that wants another group has to refill
  // list itself. A null owner means player.
  TUnit* Unit(i32 x, i32 y, CObjectOwner* owner = nullptr, i32 layer = 0) {
    auto* unit = new TUnit;
    EXPECT_TRUE(unit->InitFromRecord(-1));
    unit->player = owner ? owner : &player;
    unit->mapFlags = kMapOneCell;
    unit->PlaceAtCell(x, y, layer, 0, 1);
    // The height goes with the layer: layer 1 gives 8192, and 16 bits have room for layers up to
    // 7.
    unit->position.z = u16(layer << 13);
    list.Add(CObjectRef<>(unit));
    units.push_back(unit);
    return unit;
  }
  static CObjectRef<COrder> Move(i32 x, i32 y, u32 parameter, i32 layer = 0) {
    CObjectRef<COrder> order;
    // Attach takes over the reference that new gives, so no Release follows here.
    order.Attach(new COrder(kCommandMove));
    order->firstPoint[0] = u8(x);
    order->firstPoint[1] = u8(y);
    order->firstPoint[2] = u8(layer);
    order->parameter = parameter;
    return order;
  }

  CPlayer player;
  CPlayer other;
  CObjectRefArray list;
  std::vector<TUnit*> units;
};

// gone stays in list after its removal from play, and foreign belongs to other; both must be
// skipped. Equal addresses show that parameters 0 and 4 hand out the given order itself, not one
// made per unit.
TEST_F(MoveOrders, WithoutAFormationEveryOwnActiveUnitTakesTheOrderItself) {
  TUnit* a = Unit(50, 60);
  TUnit* foreign = Unit(51, 60, &other);
  TUnit* gone = Unit(52, 60);
  gone->Remove(0, nullptr);
  TUnit* b = Unit(53, 60);
  for (u32 parameter : {0u, 4u}) {
    CObjectRef<COrder> order = Move(120, 130, parameter);
    EXPECT_EQ(player.ExecuteMoveOrder(order.Get(), list), 1);
    EXPECT_EQ(a->lastOrder, order.Get());
    EXPECT_EQ(b->lastOrder, order.Get());
  }
  EXPECT_TRUE(foreign->received.empty());
  EXPECT_TRUE(gone->received.empty());
  EXPECT_EQ(a->received.size(), 2u);
}

TEST_F(MoveOrders, OneEntryTakesTheOrderWhateverItsFormation) {
  TUnit* a = Unit(50, 60);
  CObjectRef<COrder> order = Move(120, 130, kFormationSquare);
  EXPECT_EQ(player.ExecuteMoveOrder(order.Get(), list), 1);
  EXPECT_EQ(a->lastOrder, order.Get());
}

// Keep preserves the offsets: x 50, 52 and 53 lie -1, +1 and +2 from 51, which gives 119, 121 and
// 122 around the target 120. The square fills a block of two by two and the line runs from 118 to
// 121; in both, the cell left free is (120, 130), the foreign unit's slot.
TEST_F(MoveOrders, FormationsMakeOneOrderPerUnitAndLeaveForeignSlotsEmpty) {
  struct Case {
    u32 formation;
    std::vector<Received> own;  // of the units at (50, 60), (52, 60), (53, 60)
  } cases[] = {
      {kFormationKeep, {{119, 130, 1, 1, 0}, {121, 130, 1, 1, 0}, {122, 130, 1, 1, 0}}},
      {kFormationSquare, {{121, 130, 1, 0, 0}, {121, 129, 1, 0, 0}, {120, 129, 1, 0, 0}}},
      {kFormationLine, {{119, 130, 1, 0, 0}, {121, 130, 1, 0, 0}, {118, 130, 1, 0, 0}}},
  };
  for (const Case& c : cases) {
    list.RemoveAll();
    std::vector<TUnit*> own = {Unit(50, 60)};
    TUnit* foreign = Unit(51, 60, &other);
    own.push_back(Unit(52, 60));
    own.push_back(Unit(53, 60));
    CObjectRef<COrder> order = Move(120, 130, c.formation, 1);
    EXPECT_EQ(player.ExecuteMoveOrder(order.Get(), list), 1);
    for (size_t k = 0; k < own.size(); ++k) {
      ASSERT_EQ(own[k]->received.size(), 1u) << c.formation;
      EXPECT_EQ(own[k]->received[0], c.own[k]) << "formation " << c.formation << ", unit " << k;
      // order is still held here, so a different address proves that the unit got an order of its
      // own.
      EXPECT_NE(own[k]->lastOrder, order.Get());
    }
    EXPECT_TRUE(foreign->received.empty());
    // Clears the cells, because the next case places its units on the same ones.
    for (TUnit* unit : units) unit->Remove(0, nullptr);
  }
}

// The group turns a quarter around (101, 120): the offset (-1, 0) of a becomes (0, -1), and (1, 0)
// of c becomes (0, 1). The middle unit keeps its cell and its layer 1.
TEST_F(MoveOrders, GroupTurnsGoToEachUnitOnItsOwnLayerAskingToReplaceTheLastMove) {
  TUnit* a = Unit(100, 120);
  TUnit* b = Unit(101, 120, nullptr, 1);
  TUnit* c = Unit(102, 120);
  CObjectRef<COrder> order(new COrder(132));
  // The constructor of the reference adds one to the reference that new gave, so that first one is
  // given back.
  order->Release();
  EXPECT_EQ(player.ExecuteGroupOrder(order.Get(), list, 1), 1);
  EXPECT_EQ(a->received, (std::vector<Received>{{101, 119, 0, 0, 1}}));
  EXPECT_EQ(b->received, (std::vector<Received>{{101, 120, 1, 0, 1}}));
  EXPECT_EQ(c->received, (std::vector<Received>{{101, 121, 0, 0, 1}}));

  CObjectRefArray none;
  EXPECT_EQ(player.ExecuteGroupOrder(order.Get(), none, 1), 0);
}

// Turning with 0 as the last argument sends the offset -1 to +1 in y, so a unit counted at its own
// cell goes to y 121. Counted at its queued goal, the offset is 80 - 101 = -21, and it goes to 120
// + 21 = 141.
TEST_F(MoveOrders, AQueuedMoveAheadIsTheGoalThatTheTurnApplies) {
  struct Case {
    u32 queueFlags;
    i32 queueIndex;
    Received expected;  // of the unit standing at (100, 120)
  } cases[] = {
      {kQueueRecording, -1, {101, 141, 0, 0, 1}},  // heading for (80, 120)
      {kQueueRunning, 0, {101, 141, 0, 0, 1}},
      {kQueueRunning, 1, {101, 121, 0, 0, 1}},  // the move lies behind the queue's index
      {0, -1, {101, 121, 0, 0, 1}},             // a queue neither recorded nor run
  };
  for (const Case& c : cases) {
    list.RemoveAll();
    TUnit* heading = Unit(100, 120);
    Unit(101, 120);
    Unit(102, 120);
    CObjectRef<COrder> queued = Move(80, 120, 0);
    CObjectRef<COrder> later = Move(90, 90, 0);
    // Turns the second entry into something other than a move, so its point (90, 90) must not
    // count as a goal.
    later->commandId = 8;
    heading->orderQueue.Add(CObjectRef<>(queued.Get()));
    heading->orderQueue.Add(CObjectRef<>(later.Get()));
    heading->queueFlags = c.queueFlags;
    heading->queueIndex = c.queueIndex;
    // The order's own point (0, 0) leaves no trace in the expected cells; those follow from the
    // units.
    CObjectRef<COrder> order = Move(0, 0, 0);
    player.ExecuteGroupOrder(order.Get(), list, 0);
    ASSERT_EQ(heading->received.size(), 1u);
    EXPECT_EQ(heading->received[0], c.expected) << c.queueFlags << " " << c.queueIndex;
    for (TUnit* unit : units) unit->Remove(0, nullptr);
  }
}

// The callback of a runs in the middle of the first move, starts a second one and empties the list
// being worked on. The first move must therefore keep its units and cells apart from the caller's
// list and from the nested call: b and c still get 120 and 122, their offsets from x 52.
TEST_F(MoveOrders, AUnitStartingAnotherGroupMoveLeavesTheFirstOneWhole) {
  TUnit* a = Unit(50, 60);
  TUnit* b = Unit(52, 60);
  TUnit* c = Unit(54, 60);
  TUnit* d = Unit(80, 80);
  TUnit* e = Unit(82, 80);
  // Unit() has put d and e into list too, so they move to a group of their own and list is filled
  // again with the first three.
  CObjectRefArray reserve;
  reserve.Add(CObjectRef<>(d));
  reserve.Add(CObjectRef<>(e));
  list.RemoveAll();
  list.Add(CObjectRef<>(a));
  list.Add(CObjectRef<>(b));
  list.Add(CObjectRef<>(c));
  // As a unit script may answer its move with an order of its own.
  a->onReceive = [&](TUnit& self) {
    self.onReceive = nullptr;
    CObjectRef<COrder> nested = Move(30, 200, kFormationLine);
    player.ExecuteMoveOrder(nested.Get(), reserve);
    list.RemoveAll();
  };
  CObjectRef<COrder> order = Move(120, 130, kFormationKeep);
  player.ExecuteMoveOrder(order.Get(), list);
  EXPECT_EQ(a->received[0], (Received{118, 130, 0, 1, 0}));
  EXPECT_EQ(b->received, (std::vector<Received>{{120, 130, 0, 1, 0}}));
  EXPECT_EQ(c->received, (std::vector<Received>{{122, 130, 0, 1, 0}}));
  EXPECT_EQ(d->received, (std::vector<Received>{{30, 200, 0, 0, 0}}));
  EXPECT_EQ(e->received, (std::vector<Received>{{29, 200, 0, 0, 0}}));
}

}  // namespace
}  // namespace testing_support
