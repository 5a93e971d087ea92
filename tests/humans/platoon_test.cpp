// Platoon membership and formation: joining, leaving by hand, by a change of owner and by
// removal, members outliving their platoon, the leader and its offsets, the turns, the area
// search, the moves, the end of a deactivated platoon and a world's removal.
#include "humans/platoon.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/object_list.h"
#include "gamedata/worlds.h"
#include "objects/map_object_fixture.h"
#include "objects/order.h"
#include "players/player.h"

namespace {

using namespace testing_support;

// A unit that records the moves it is ordered and answers its world's edges as it is told.
class PlatoonTestUnit : public COwnedObject {
 public:
  // Positions are set in cells, centred by the 128 in the low byte. A level is 8192 height units,
  // so level 1 gives z = 8192.
  PlatoonTestUnit(i32 x, i32 y, i32 level = 0) {
    flags |= kFlagInitialized | kFlagActive;
    position.x = u16(x << 8 | 128);
    position.y = u16(y << 8 | 128);
    position.z = u16(level << 13);
  }
  u32 GetClassId() const override { return kClassUnit; }
  // Copies the order's first point and the merge value and keeps no hold on the order, so the
  // moves can be compared after the order has gone.
  i32 ReceiveOrder(COrder* order, i32 merge) override {
    moves.push_back({order->firstPoint[0], order->firstPoint[1], order->firstPoint[2], merge});
    return 1;
  }
  i32 GetEntryMinX() override { return edges[0]; }
  i32 GetEntryMinY() override { return edges[1]; }
  i32 GetEntryMaxX() override { return edges[2]; }
  i32 GetEntryMaxY() override { return edges[3]; }

  struct Move {
    i32 x, y, level, merge;
    bool operator==(const Move&) const = default;
  };
  std::vector<Move> moves;
  // Least x, least y, greatest x, greatest y. The defaults let targets from 0 to 255 through, and
  // a test narrows one edge to see the clamping.
  i32 edges[4] = {0, 0, 255, 255};
};

class PlatoonTest : public MapObjectTest {
 protected:
  // The global world slot points at the fixture's level, so the destructor has to clear it again.
  PlatoonTest() {
    level.SetRectangle(0, 0, kMapSize, kMapSize);
    worlds[0] = &level;
    owner.iffNumber = 1;
    owner.playerBit = 2;
    owner.SetWorld(&level, 0);
    platoon = new CPlatoon;
    platoon->SetPlayer(&owner);
  }
  // The platoon goes first and lets go of its members while the fixture still holds them; then the
  // units lose the fixture's reference. The owner drops its links before the world slot is
  // cleared.
  ~PlatoonTest() override {
    platoon->Release();
    for (PlatoonTestUnit* unit : units) unit->Release();
    owner.ReleaseLinks();
    worlds[0] = nullptr;
  }
  // The fixture keeps the reference from new until its destructor, so a unit can still be read
  // after it leaves a platoon. The unit is not put in the owner's own list; a test that searches
  // that list adds it itself.
  PlatoonTestUnit* Unit(i32 x, i32 y, i32 z = 0) {
    auto* unit = new PlatoonTestUnit(x, y, z);
    unit->player = &owner;
    units.push_back(unit);
    return unit;
  }
  // Joins at once, so the first call in a test makes the leader and later ones take their offset
  // from its position.
  PlatoonTestUnit* Member(i32 x, i32 y) {
    PlatoonTestUnit* unit = Unit(x, y);
    unit->SetPlatoon(platoon, 1);
    return unit;
  }
  std::vector<std::pair<i16, i16>> CurrentOffsets() {
    std::vector<std::pair<i16, i16>> out;
    for (i32 i = 0; i < platoon->GetMemberCount(); ++i)
      out.emplace_back(platoon->GetMemberEntry(i)->offsetX, platoon->GetMemberEntry(i)->offsetY);
    return out;
  }

  CPlayer owner;
  CPlatoon* platoon = nullptr;
  std::vector<PlatoonTestUnit*> units;
};

using Offsets = std::vector<std::pair<i16, i16>>;

TEST_F(PlatoonTest, UnitsJoinCountedWithTheirOffsetFromTheLeader) {
  EXPECT_EQ(platoon->GetLeaderIndex(), -1);
  PlatoonTestUnit* first = Member(10, 10);
  PlatoonTestUnit* second = Member(7, 12);
  EXPECT_EQ(platoon->GetMemberCount(), 2);
  EXPECT_EQ(platoon->GetLeaderIndex(), 0);
  EXPECT_EQ(first->GetPlatoon(), platoon);
  // One reference is the fixture's, the other the platoon's.
  EXPECT_EQ(second->GetRefCount(), 2u);
  // The second stands at (7, 12) and the leader at (10, 10): 7 - 10 = -3 and 12 - 10 = 2.
  EXPECT_EQ(CurrentOffsets(), (Offsets{{0, 0}, {-3, 2}}));
  platoon->AddMember(second);  // once only
  EXPECT_EQ(platoon->GetMemberCount(), 2);

  // An owned object that is no unit is refused and does not name the platoon.
  auto* building = new COwnedObject;
  building->SetPlatoon(platoon, 1);
  EXPECT_EQ(building->GetPlatoon(), nullptr);
  EXPECT_EQ(platoon->GetMemberCount(), 2);
  building->Release();

  second->SetPlatoon(nullptr, 1);
  EXPECT_EQ(platoon->GetMemberCount(), 1);
  EXPECT_EQ(second->GetPlatoon(), nullptr);
  EXPECT_EQ(second->GetRefCount(), 1u);
  first->SetPlatoon(nullptr, 1);
  EXPECT_EQ(platoon->GetMemberCount(), 0);
  // A platoon that never had members answers -1, but an emptied one answers 0, so the index alone
  // does not tell whether there is a leader.
  EXPECT_EQ(platoon->GetLeaderIndex(), 0) << "the last one out leaves the index as it was";
}

TEST_F(PlatoonTest, TheLeaderLeavingHandsTheLeadToTheSecond) {
  PlatoonTestUnit* leader = Member(10, 10);
  PlatoonTestUnit* second = Member(12, 9);
  PlatoonTestUnit* third = Member(8, 10);
  // Marks the second's entry, so that it can be recognised once it has moved to the front.
  platoon->GetMemberEntry(1)->value = 7;
  platoon->RemoveMember(leader);
  EXPECT_EQ(leader->GetPlatoon(), nullptr);
  ASSERT_EQ(platoon->GetMemberCount(), 2);
  EXPECT_EQ(platoon->GetMember(0), second);
  EXPECT_EQ(platoon->GetMember(1), third);
  EXPECT_EQ(platoon->GetMemberEntry(0)->value, 7u) << "the values travel with the entry";
  // Offsets are now taken from the new leader at (12, 9): the third at (8, 10) gets 8 - 12 = -4
  // and 10 - 9 = 1.
  EXPECT_EQ(CurrentOffsets(), (Offsets{{0, 0}, {-4, 1}}));
}

TEST_F(PlatoonTest, AChangeOfOwnerAndARemovalLeaveThePlatoon) {
  CObjectOwner other;
  PlatoonTestUnit* moved = Member(1, 1);
  PlatoonTestUnit* removed = Member(2, 2);
  moved->ChangePlayer(&other, 7);
  EXPECT_EQ(moved->GetPlatoon(), nullptr);
  removed->Remove(0, nullptr);
  EXPECT_EQ(removed->GetPlatoon(), nullptr);
  EXPECT_EQ(platoon->GetMemberCount(), 0);
}

TEST_F(PlatoonTest, MembersForgetAPlatoonThatGoesFirst) {
  PlatoonTestUnit* member = Member(3, 3);
  platoon->Release();
  // The fixture's destructor releases whatever this pointer names, so a fresh platoon has to take
  // the place of the one just released.
  platoon = new CPlatoon;
  EXPECT_EQ(member->GetPlatoon(), nullptr);
  EXPECT_EQ(member->GetRefCount(), 1u);
}

TEST_F(PlatoonTest, LeadersAndTurnsMoveTheOffsets) {
  Member(10, 10);
  Member(11, 10);
  Member(13, 12);
  EXPECT_EQ(CurrentOffsets(), (Offsets{{0, 0}, {1, 0}, {3, 2}}));
  // The new leader and the old one trade entries and the middle one stays. From (13, 12), the unit
  // at (11, 10) is at -2, -2 and the old leader at (10, 10) is at -3, -2.
  platoon->MakeLeader(2);
  EXPECT_EQ(CurrentOffsets(), (Offsets{{0, 0}, {-2, -2}, {-3, -2}}));
  EXPECT_EQ(platoon->GetMember(0), units[2]);
  EXPECT_EQ(platoon->GetMember(2), units[0]);
  // Index 0 leads already, and -1 and 3 lie outside the three entries; none of them changes
  // anything.
  for (i32 index : {0, -1, 3}) {
    platoon->MakeLeader(index);
    EXPECT_EQ(CurrentOffsets(), (Offsets{{0, 0}, {-2, -2}, {-3, -2}})) << index;
  }
  platoon->RecomputeOffsets();
  EXPECT_EQ(CurrentOffsets(), (Offsets{{0, 0}, {-2, -2}, {-3, -2}}));

  // A full turn is 256 steps. A quarter of 64 takes (x, y) to (y, -x), so (-3, -2) becomes (-2,
  // 3). The 32 row shows that an eighth of a turn leaves the offsets alone.
  struct Turn {
    std::vector<i32> angles;
    Offsets after;
  } turns[] = {
      {{64}, {{0, 0}, {-2, 2}, {-2, 3}}},
      {{128}, {{0, 0}, {2, 2}, {3, 2}}},
      {{64, 64}, {{0, 0}, {2, 2}, {3, 2}}},
      {{192}, {{0, 0}, {2, -2}, {2, -3}}},
      {{32}, {{0, 0}, {-2, -2}, {-3, -2}}},
      {{256}, {{0, 0}, {-2, -2}, {-3, -2}}},
  };
  for (const Turn& turn : turns) {
    // Turns add up, as the row with two quarters shows, so each row starts again from the offsets
    // given by the positions.
    platoon->RecomputeOffsets();
    for (i32 angle : turn.angles) platoon->RotateFormation(angle);
    EXPECT_EQ(CurrentOffsets(), turn.after) << turn.angles[0] << " x" << turn.angles.size();
  }
}

TEST_F(PlatoonTest, AnAreaTakesThePlayersUnitsOfItsCellsAndLevel) {
  struct Place {
    i32 x, y, z;
    bool joins;
  } places[] = {{5, 8, 0, true},  {10, 12, 0, true}, {7, 10, 0, true}, {4, 10, 0, false},
                {11, 10, 0, false}, {7, 7, 0, false}, {7, 13, 0, false}, {7, 10, 1, false}};
  // The search goes through the owner's list, which the Unit helper does not fill. These units are
  // made first, so units[i] matches places[i] in the check below.
  for (const Place& place : places) AddToObjectList(owner.units, Unit(place.x, place.y, place.z));
  PlatoonTestUnit* gone = Unit(6, 9);
  AddToObjectList(owner.units, gone);
  // It stands inside the area but is no longer initialized, so the search must not count it and
  // drops it from the owner's list.
  gone->Uninitialize();
  PlatoonTestUnit* foreign = Unit(6, 9);
  CPlatoon* other = new CPlatoon;
  other->SetPlayer(&owner);
  foreign->SetPlatoon(other, 1);
  AddToObjectList(owner.units, foreign);

  // The corners come in reverse: x runs from 5 to 10 and y from 8 to 12, edges included. Three of
  // the places and the foreign unit lie inside on level 0, which makes four.
  EXPECT_EQ(platoon->AddUnitsInArea(10, 12, 5, 8, 0), 4);
  for (size_t i = 0; i < std::size(places); ++i)
    EXPECT_EQ(units[i]->GetPlatoon() == platoon, places[i].joins) << i;
  EXPECT_EQ(foreign->GetPlatoon(), platoon) << "it left its old platoon";
  EXPECT_EQ(other->GetMemberCount(), 0);
  EXPECT_EQ(owner.units->GetSize(), i32(std::size(places)) + 1) << "the dead entry went";
  // The same area with its corners the other way round. Nobody new joins, yet the answer is 4
  // again, so units that were members already are counted too.
  EXPECT_EQ(platoon->AddUnitsInArea(5, 8, 10, 12, 0), 4) << "members stay where they are";
  other->Release();
}

TEST_F(PlatoonTest, EachToItsOwnPlaceClampsToTheMembersWorld) {
  PlatoonTestUnit* leader = Member(20, 20);
  PlatoonTestUnit* left = Member(19, 21);
  PlatoonTestUnit* far = Member(30, 20);
  far->edges[2] = 35;
  left->edges[0] = 2;
  // Each target is the given point plus the member's offset. Left, at -1, 1, gets (2, 41), just on
  // its least x of 2, and far, at 10, 0, gets (13, 40).
  platoon->Move(3, 40, 1, kMoveEachToOwnPlace);
  EXPECT_EQ(leader->moves, (std::vector<PlatoonTestUnit::Move>{{3, 40, 1, 0}}));
  EXPECT_EQ(left->moves, (std::vector<PlatoonTestUnit::Move>{{2, 41, 1, 0}}));
  EXPECT_EQ(far->moves, (std::vector<PlatoonTestUnit::Move>{{13, 40, 1, 0}}));
  // For far, 30 + 10 = 40 passes its greatest x of 35 and is cut back to it.
  platoon->Move(30, 40, 0, kMoveEachToOwnPlace);
  EXPECT_EQ(far->moves.back(), (PlatoonTestUnit::Move{35, 40, 0, 0}));
}

TEST_F(PlatoonTest, OtherModesMoveTheMembersTogether) {
  PlatoonTestUnit* a = Member(20, 20);
  PlatoonTestUnit* b = Member(22, 20);
  // Without the own-place mode the offsets are left out: b stands two cells from a but is sent to
  // x 60, not 62.
  platoon->Move(60, 70, 0, 0);
  EXPECT_EQ(a->moves, (std::vector<PlatoonTestUnit::Move>{{60, 70, 0, 0}}));
  EXPECT_EQ(b->moves, (std::vector<PlatoonTestUnit::Move>{{60, 70, 0, 0}}));
}

TEST_F(PlatoonTest, ADeactivatedPlatoonEmptiesAndGoesOnItsNextTick) {
  platoon->flags |= kFlagInitialized | kFlagActive;
  PlatoonTestUnit* a = Member(20, 20);
  PlatoonTestUnit* b = Member(22, 20);
  EXPECT_EQ(platoon->Tick(0), 1);
  a->SetPlatoon(nullptr, 1);
  b->SetPlatoon(nullptr, 1);
  EXPECT_EQ(platoon->Tick(0), 1) << "an active platoon lives on without members";
  b->SetPlatoon(platoon, 1);
  // Only the active flag is cleared, and the member is still in place. The next tick empties the
  // platoon and returns 0; the fixture's reference keeps the platoon readable after that.
  platoon->flags &= ~kFlagActive;
  EXPECT_EQ(platoon->Tick(0), 0);
  EXPECT_EQ(platoon->GetMemberCount(), 0);
  EXPECT_EQ(b->GetPlatoon(), nullptr);
}

TEST_F(PlatoonTest, ARemovedWorldTakesItsMembersAndAnUnscriptedOrderEndsAtOnce) {
  CLevel elsewhere;
  worlds[1] = &elsewhere;
  CPlayer stranger;
  stranger.iffNumber = 2;
  stranger.SetWorld(&elsewhere, 0);
  PlatoonTestUnit* home = Member(20, 20);
  PlatoonTestUnit* away = Member(22, 20);
  // The owner is set directly because ChangePlayer would take the unit out of the platoon, and
  // this test needs a member whose owner is in another world.
  away->player = &stranger;
  CObjectRef<COrder> order;
  order.Attach(new COrder(kCommandMove));
  order->SetTarget(away);
  platoon->flags |= kFlagInitialized | kFlagActive;
  platoon->pendingOrder.Reset(order.Get());
  platoon->Tick(0);
  ASSERT_EQ(platoon->GetCurrentOrder(), nullptr) << "no script: the order ends at once";

  // Members are chosen by their owner's world: home's owner is in this level and away's is
  // elsewhere, so only home leaves.
  platoon->ReleaseLinksToWorld(&level);
  EXPECT_EQ(platoon->GetMemberCount(), 1);
  EXPECT_EQ(platoon->GetMember(0), away);
  EXPECT_EQ(home->GetPlatoon(), nullptr);
  platoon->ReleaseLinksToWorld(&elsewhere);
  EXPECT_EQ(platoon->GetMemberCount(), 0);
  // The slot points at a local level, so it has to be cleared before that level goes out of scope.
  worlds[1] = nullptr;
}

}  // namespace
