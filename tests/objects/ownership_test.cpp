// Changing owner: the queue, the block counters, the crew's sides, abandonment to the neutral
// player and capture by boarding, colour and selection.
#include <gtest/gtest.h>

#include "owned_object_fixture.h"

namespace {

using namespace testing_support;

// Hands owned objects from one fake owner to another through ChangePlayer, AbandonToNeutral and
// TakeOverBy, and checks what moves along with them. UnitLike reports the unit class and logs its
// capture notices, because the capture mark is kept only for units. Tests that need the map place
// objects with PlacedTank and take them off with Leave, since the block counters live in the
// global cellMaps. The others work on unplaced objects and simply release them. The fake owners
// log what they are told, and Take hands that log to the test.
class UnitLike : public COwnedObject {
 public:
  u32 GetClassId() const override { return kClassUnit; }
  i32 NotifyCaptured(i32 formerOwner) override {
    capturedNotes.push_back(formerOwner);
    return 0;
  }
  i32 NotifyCaptureSeen() override {
    ++seenNotes;
    return 0;
  }
  std::vector<i32> capturedNotes;
  i32 seenNotes = 0;
};

class OwnershipTest : public OwnedObjectTest {
 protected:
  // Two records that differ in one flag: Locked carries kRecordNeverCaptured, which makes both
  // abandonment and boarding leave the owner as it is.
  OwnershipTest() {
    ParRecord locked = OwnedRecord("Locked", 300, {OpenSeat(1)});
    locked.fields[kValueOwnedFlags] = Num(kRecordNeverCaptured);
    LoadRecords(0x101, {OwnedRecord("Tank", 300, {OpenSeat(1), OpenSeat(20)}), locked});
  }
  // A crewed tank of the owner, placed on the map.
  template <class T = COwnedObject>
  T* PlacedTank(CObjectOwner* owner, const char* record = "Tank", i32 x = 10) {
    T* tank = MakeOwned<T>(record, owner);
    tank->crewFlags |= kCrewSeatsDefined;
    tank->PlaceAtCell(x, 10, 0, 0, 1);
    return tank;
  }
  static u8 Counter(i32 player) { return cellMaps.blockPlayerCounters[BlockIndex(2, 2)][player]; }
  static bool InMask(i32 player) { return cellMaps.blockPlayerMask[BlockIndex(2, 2)] & (1u << player); }
  // Position and angles are passed back unchanged, so mode 2 alone does the work of taking the
  // object off the map. This has to come before the test gives up its reference.
  static void Leave(COwnedObject* object) {
    object->SetPosition(object->position, object->angles, 2);
    object->Release();
  }
};

TEST_F(OwnershipTest, AnAllyKeepsTheQueueAnyoneElseEmptiesIt) {
  red.friendMask |= blue.GetPlayerBit();
  FakeOwner green(3);
  // Only red's friendMask names blue, so friendship is set on the former owner's side. The third
  // case hands the tank to the owner it already has, which must not empty the queue either.
  for (auto [newOwner, kept] : {std::pair<FakeOwner*, bool>{&blue, true}, {&green, false}, {&red, true}}) {
    COwnedObject* tank = MakeOwned("Tank", &red);
    auto* order = new COrder(9);
    tank->orderQueue.Add(CObjectRef<>(order));
    // The queue holds its own reference through CObjectRef, so the one from creation is given up
    // here.
    order->Release();
    // The queue is put in the middle of running its first order, so that emptying it shows in
    // three places: size 0, flags 0 and index -1.
    tank->queueFlags = kQueueRunning;
    tank->queueIndex = 0;
    tank->ChangePlayer(newOwner, 7);
    EXPECT_EQ(tank->orderQueue.GetSize(), kept ? 1 : 0) << newOwner->iffNumber;
    EXPECT_EQ(tank->queueFlags, kept ? kQueueRunning : 0u);
    EXPECT_EQ(tank->queueIndex, kept ? 0 : -1);
    EXPECT_EQ(tank->GetPlayer(), newOwner);
    tank->Release();
  }
}

// Both tanks count in block (2, 2). Red's counter goes 2, 1, 0 while blue's goes 0, 1, 2, and a
// player's mask bit must stay set until that player's counter reaches 0.
TEST_F(OwnershipTest, TheBlockCountersOfBothOwnersMoveByOne) {
  COwnedObject* first = PlacedTank(&red, "Tank", 9);
  COwnedObject* second = PlacedTank(&red, "Tank", 10);
  ASSERT_EQ(Counter(1), 2);
  const u32 id = first->objectId;
  first->ChangePlayer(&blue, 7);
  EXPECT_EQ(Counter(1), 1);
  EXPECT_TRUE(InMask(1));  // the other red tank is still there
  EXPECT_EQ(Counter(2), 1);
  EXPECT_TRUE(InMask(2));
  second->ChangePlayer(&blue, 7);
  EXPECT_EQ(Counter(1), 0);
  EXPECT_FALSE(InMask(1));
  EXPECT_EQ(Counter(2), 2);
  EXPECT_EQ(first->objectId, id);
  Leave(first);
  Leave(second);
}

// Reason 7 stands for an ordinary change, where the driver is passed on to blue. With reasons 2
// and 3 the driver must not be told of any new player, so changedTo stays null.
TEST_F(OwnershipTest, TheCrewChangesSidesExceptOnCaptureAndAbandonment) {
  for (auto [reason, follows] : {std::pair{7, true}, {2, false}, {3, false}}) {
    COwnedObject* tank = MakeOwned("Tank", &red);
    TestHuman* driver = Board(*tank, 0, 10, 1);
    tank->ChangePlayer(&blue, reason);
    EXPECT_EQ(driver->changedTo, follows ? &blue : nullptr) << reason;
    tank->Release();
  }
}

TEST_F(OwnershipTest, ASelectedObjectLeavesTheLocalSelectionAndTakesItsOwnersColour) {
  COwnedObject* tank = MakeOwned("Tank", &red);
  tank->SetSelected(true, false);
  tank->Repaint(5);
  EXPECT_EQ(tank->GetColour(), 5);
  blue.sideColour = 9;
  tank->ChangePlayer(&blue, 7);
  // The message is logged by blue, the new owner, and not by red, under whom the tank was
  // selected.
  EXPECT_EQ(blue.Take(), (std::vector<std::string>{"dropped from selection"}));
  EXPECT_EQ(tank->GetColour(), 9);
  // Under blue, whose sideColour is 9, neither 4 nor 0xFF changes the colour, although the same
  // call took 5 while the tank was red's.
  tank->Repaint(4);
  tank->Repaint(0xFF);
  EXPECT_EQ(tank->GetColour(), 9);
  tank->Release();
}

TEST_F(OwnershipTest, AVehicleWithoutCrewGoesToTheNeutralPlayer) {
  COwnedObject* tank = PlacedTank(&red);
  tank->AbandonToNeutral();
  EXPECT_EQ(tank->GetPlayer(), &neutral);
  EXPECT_EQ(tank->abandonedBy, 1);
  // A second pass through the abandonment would replace the 1 in abandonedBy with the neutral
  // player's own number, and the former owner would be lost.
  tank->AbandonToNeutral();  // the neutral player does not abandon again
  EXPECT_EQ(tank->abandonedBy, 1);
  Leave(tank);

  COwnedObject* locked = PlacedTank(&red, "Locked");
  locked->AbandonToNeutral();
  EXPECT_EQ(locked->GetPlayer(), &red);
  locked->TakeOverBy(&blue);
  EXPECT_EQ(locked->GetPlayer(), &red);
  Leave(locked);

  // Without a neutral player there is nobody to take the vehicle, so the owner stays and
  // abandonedBy keeps its -1. The entry is not put back in this test, so this case has to come
  // last.
  fakeOwners.owners[kNeutralPlayer] = nullptr;
  COwnedObject* stays = PlacedTank(&red);
  stays->AbandonToNeutral();
  EXPECT_EQ(stays->GetPlayer(), &red);
  EXPECT_EQ(stays->abandonedBy, -1);
  Leave(stays);
}

// By the time of boarding the owner is the neutral player, so the player the object is taken from
// is the one in abandonedBy. Red boarding its own abandoned unit is no capture: no mark, no note,
// and abandonedBy returns to -1. Blue boarding it sets capturedFrom to 1, red's number.
TEST_F(OwnershipTest, BoardingCapturesWithAMarkOnlyFromAForeignPlayer) {
  UnitLike* back = PlacedTank<UnitLike>(&red);
  back->AbandonToNeutral();
  back->TakeOverBy(&red);
  EXPECT_EQ(back->GetPlayer(), &red);
  EXPECT_EQ(back->capturedFrom, -1);
  EXPECT_EQ(back->abandonedBy, -1);
  EXPECT_TRUE(back->capturedNotes.empty());
  Leave(back);

  UnitLike* taken = PlacedTank<UnitLike>(&red);
  // A recognisable number, to show that the object keeps its identity through both changes of
  // owner.
  taken->objectId = 77;
  taken->AbandonToNeutral();
  taken->TakeOverBy(&blue);
  EXPECT_EQ(taken->objectId, 77u);
  EXPECT_EQ(taken->GetPlayer(), &blue);
  EXPECT_EQ(taken->capturedFrom, 1);
  EXPECT_EQ(taken->capturedNotes, (std::vector<i32>{1}));
  // Taken back by boarding: the mark goes.
  taken->TakeOverBy(&red);
  EXPECT_EQ(taken->capturedFrom, -1);
  EXPECT_EQ(taken->seenNotes, 1);
  Leave(taken);

  COwnedObject* plain = PlacedTank(&red);
  plain->AbandonToNeutral();
  plain->TakeOverBy(&blue);
  EXPECT_EQ(plain->capturedFrom, -1);  // only units keep the mark
  Leave(plain);
}

TEST_F(OwnershipTest, BoardingByTheOwnerChangesNothing) {
  COwnedObject* tank = PlacedTank(&red);
  tank->SetSelected(true, false);
  // The colour is written straight into the field, so any repainting during the takeover would
  // overwrite the 3. The empty log shows that the selection was not dropped either.
  tank->colour = 3;
  tank->TakeOverBy(&red);
  EXPECT_EQ(tank->colour, 3);
  EXPECT_TRUE(red.Take().empty());
  Leave(tank);
}

TEST_F(OwnershipTest, SelectingWithVoicePlaysTheSelectionVoice) {
  COwnedObject* tank = MakeOwned("Tank", &red);
  red.shown = true;
  auto* pack = new FakeResource("pack");
  tank->talkPack.Attach(pack);
  tank->crewFlags = 0;  // without seats it speaks with its own pack
  red.namedPack = pack;
  // Of the three calls only this one both selects and asks for a voice. Deselecting with voice and
  // selecting without it stay silent, so exactly one voice is logged.
  tank->SetSelected(true, true);
  tank->SetSelected(false, true);
  tank->SetSelected(true, false);
  EXPECT_EQ(red.Take(), (std::vector<std::string>{"voice 0 (named pack)"}));
  EXPECT_TRUE(tank->IsSelected());
  tank->Release();
}

}  // namespace
