// Selections: who may join one, frames drawn either way and turned with the camera, the kind
// selection, the single-object query over dead entries, and the upkeep that drops hidden or
// moved objects, follows deployed, packed-up and merged objects into what they became, and
// keeps captured group members aside until they come back.
#include <gtest/gtest.h>

#include "gamedata/parameter_fixture.h"
#include "hud/selection_fixture.h"
#include "objects/cell_occupancy.h"

namespace {

using namespace testing_support;

// Each step starts from a selection set by SelectOnly and then adds one more object, because the
// outcome depends on what is already held. Own units keep the others out, while a building or a
// foreign unit gives way to them.
TEST_F(SelectionTest, AdmissionKeepsBuildingsAloneAndForeignObjectsOutOfOwnSelections) {
  TObject* tank = Tank(local, 10, 10);
  TObject* second = Tank(local, 11, 10);
  TObject* depot = Place(kClassBuilding, local, 20, 20);
  TObject* foreign = Tank(enemy, 30, 30);
  TObject* plane = Place(kClassAircraft, local, 12, 12);

  // The depot, the repeated tank and the plane each meet a selection that already holds one own
  // unit, and each must leave it at one entry.
  SelectOnly({tank});
  Ui().AddToSelection(depot, 0);
  EXPECT_EQ(Selected(), (std::vector<CGeneric*>{tank})) << "a building after units is refused";
  Ui().AddToSelection(tank, 0);
  EXPECT_EQ(Selected().size(), 1u) << "no duplicate";
  Ui().AddToSelection(plane, 0);
  EXPECT_EQ(Selected().size(), 1u) << "aircraft never enter";
  EXPECT_TRUE(tank->IsSelected());

  // In the reverse order the building is not kept: the unit takes its place, and the building must
  // lose its selected mark along with its entry.
  SelectOnly({depot});
  Ui().AddToSelection(second, 0);
  EXPECT_EQ(Selected(), (std::vector<CGeneric*>{second})) << "a unit replaces the building";
  EXPECT_FALSE(depot->IsSelected());

  SelectOnly({foreign});
  EXPECT_EQ(Selected(), (std::vector<CGeneric*>{foreign})) << "a foreign unit enters an empty selection";
  Ui().AddToSelection(tank, 0);
  EXPECT_EQ(Selected(), (std::vector<CGeneric*>{tank})) << "an own unit then replaces it";
  Ui().AddToSelection(foreign, 0);
  EXPECT_EQ(Selected(), (std::vector<CGeneric*>{tank})) << "a foreign one joins no own selection";
}

// The parameter set of one unit record, "Decoy", whose owned-object flags forbid selecting it,
// loaded while the object lives.
class TUnselectableRecord {
 public:
  // The parameter database is global, so it is emptied before this set is loaded from memory. The
  // file is stored under 1 to match TestGuid(1), and loaded keeps the result for the test to
  // assert before it relies on the record.
  TUnselectableRecord() {
    ClearParameterDatabase();
    SetParameterFileSource(&source);
    ParRecord decoy = ObjectRecord("Decoy", kClassBasicUnit, 60);
    decoy.fields[kValueOwnedFlags] = Num(1u << 4);
    ParFile file;
    file.groups.push_back(ParGroup{0, kClassBasicUnit, {decoy}});
    source.files[1] = WriteParFile(file);
    CInt4Array guids;
    guids.Add(TestGuid(1));
    loaded = LoadParameterSet(guids);
  }
  // The global file source points at a member of this object, so it must be reset before that
  // member is destroyed. Clearing the database also ends the record that Give handed out.
  ~TUnselectableRecord() {
    SetParameterFileSource(nullptr);
    ClearParameterDatabase();
  }
  // Sets the id and the looked-up pointer together so that they agree. The pointer is good only
  // while the database keeps the record, so an object that outlives this one must have it reset.
  void Give(CGeneric* object) const {
    object->recordId = GetRecordIdByName("Decoy");
    object->record = GetRecord(object->recordId);
  }
  MemoryParameterSource source;
  i32 loaded = 0;
};

// The record has to stop the object on both ways in, selecting it alone and adding it to an own
// unit, and the cursor has to agree with them.
TEST_F(SelectionTest, AnObjectWhoseRecordIsNotSelectableNeverEntersAndShowsNotAllowed) {
  TUnselectableRecord records;
  ASSERT_EQ(records.loaded, 1);
  TObject* decoy = Tank(local, 10, 10);
  TObject* tank = Tank(local, 12, 10);
  records.Give(decoy);
  ASSERT_NE(decoy->record, nullptr);
  Ui().SelectSingle(decoy);
  EXPECT_TRUE(Selected().empty()) << "not alone";
  SelectOnly({tank});
  Ui().AddToSelection(decoy, 0);
  EXPECT_EQ(Selected(), (std::vector<CGeneric*>{tank})) << "nor added";
  EXPECT_FALSE(decoy->IsSelected());
  // The tank was selected until here. It is taken out first so that the cursor is asked about two
  // own units that are both unselected and differ in their record.
  Ui().SelectSingle(nullptr);
  EXPECT_EQ(Ui().GetObjectCursor(tank), 2u) << "another own unit is selected by a click";
  EXPECT_EQ(Ui().GetObjectCursor(decoy), 1u) << "this one is not";
  // The records object clears the database when this scope ends, so the pointer is dropped here
  // rather than left to dangle.
  decoy->record = nullptr;
}

// The mark is the ally's player number, 3. Selecting the tank must by itself queue command 282
// with that number in the first point and the tank as its one object.
TEST_F(SelectionTest, AnObjectMarkedWithAnAllyIsReturnedWhenSelected) {
  CPlayer& ally = AddPlayer(3);
  MakeAllies(*local, ally);
  TObject* tank = Tank(local, 10, 10);
  tank->capturedFrom = 3;
  // Emptied so that an order found below can only come from the selection.
  local->orderQueue.RemoveAll();
  SelectOnly({tank});
  const CQueuedOrder* queued = LastOrder();
  ASSERT_NE(queued, nullptr);
  EXPECT_EQ(queued->order->commandId, 282);
  EXPECT_EQ(queued->order->firstPoint[0], 3);
  ASSERT_EQ(queued->objects.GetSize(), 1);
  EXPECT_EQ(queued->objects[0].Get(), tank);
}

// The frame covers x 5 to 12 and y 5 to 9 with both ends included: the tanks at (5,5), (8,9) and
// (12,6) stand on its edges and count, while (13,6) and (5,10) are one cell outside.
TEST_F(SelectionTest, FramesSelectTheSameWhicheverWayTheyAreDrawn) {
  TObject* inside[] = {Tank(local, 5, 5), Tank(local, 8, 9), Tank(local, 12, 6)};
  Tank(local, 13, 6);
  Tank(local, 5, 10);
  Tank(enemy, 6, 6);  // qualifies, and the add refuses it
  struct Case {
    i32 x1, y1, x2, y2;
  };
  // The same area is drawn from each corner: forwards, reversed in both axes, in x only and in y
  // only. Both lists are sorted because the order of the selection is not under test.
  for (const Case c : {Case{5, 5, 12, 9}, Case{12, 9, 5, 5}, Case{12, 5, 5, 9}, Case{5, 9, 12, 5}}) {
    Ui().SelectInFrame(c.x1, c.y1, c.x2, c.y2, 0, 0);
    std::vector<CGeneric*> got = Selected();
    std::sort(got.begin(), got.end());
    std::vector<CGeneric*> want(std::begin(inside), std::end(inside));
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
  }
  // Mode 2 takes objects of the frame out, mode 1 adds.
  Ui().SelectInFrame(5, 5, 5, 5, 0, 2);
  // The one-cell frame holds just the tank at (5,5), so the three selected become two and then
  // three again.
  EXPECT_EQ(Selected().size(), 2u);
  Ui().SelectInFrame(5, 5, 5, 5, 0, 1);
  EXPECT_EQ(Selected().size(), 3u);
}

TEST_F(SelectionTest, AFrameTakesEachObjectOnceHoweverManyBlocksListIt) {
  // More objects than the visited set first holds, one of them listed by four blocks as an
  // object standing across them is.
  for (i32 n = 0; n < 1500; ++n) Tank(local, n % 40, n / 40);
  // The last of the 1500 tanks stands at (19,37), so all of them lie inside the frame below, and
  // this one makes 1501. Its own block lists it already; with the three more it would count four
  // times, 1504 in all, if repeats were not filtered out.
  TObject* wide = Tank(local, 3, 3);
  for (i32 block : {BlockIndex(1, 0), BlockIndex(0, 1), BlockIndex(1, 1)}) AddToObjectList(blockGrid[block], wide);
  // Mode 0 makes a new selection; the two adding passes then meet only objects that are already
  // selected and must leave the count alone.
  for (i32 mode : {0, 1, 1}) {
    Ui().SelectInFrame(0, 0, 39, 39, 0, mode);
    std::vector<CGeneric*> got = Selected();
    EXPECT_EQ(got.size(), 1501u) << "mode " << mode;
    std::sort(got.begin(), got.end());
    EXPECT_EQ(std::adjacent_find(got.begin(), got.end()), got.end()) << "mode " << mode;
  }
}

// The tanks fill a square of 10 by 10 cells, so the frame from 21 to 26 has more of them on every
// side and holds 6 x 6 = 36.
TEST_F(SelectionTest, AQuarterTurnedSquareFrameEqualsTheAxisFrameAndCornersAreClamped) {
  for (i32 y = 20; y < 30; ++y)
    for (i32 x = 20; x < 30; ++x) Tank(local, x, y);
  Ui().SelectInFrame(21, 21, 26, 26, 0, 0);
  std::vector<CGeneric*> axis = Selected();
  std::sort(axis.begin(), axis.end());
  // The angle 64 is the quarter turn. A square covers the same cells after it, which a frame with
  // unequal sides would not.
  Ui().SelectInViewFrame(21, 21, 26, 26, 0, 64, 0);
  std::vector<CGeneric*> turned = Selected();
  std::sort(turned.begin(), turned.end());
  EXPECT_EQ(axis.size(), 36u);
  EXPECT_EQ(turned, axis);

  TObject* corner = Tank(local, 0, 0);
  Ui().SelectInViewFrame(-40, -40, 2, 2, 0, 64, 0);
  const std::vector<CGeneric*> clamped = Selected();
  EXPECT_NE(std::find(clamped.begin(), clamped.end(), corner), clamped.end());
}

// The steps build on one another: each call starts from the selection the one before it left. The
// result is 1 when something matched and 0 when nothing did.
TEST_F(SelectionTest, KindSelectionMatchesTypeAndLeavesTheSelectionWithoutAMatch) {
  TObject* tank = Tank(local, 10, 10);
  TObject* other = Tank(local, 14, 10);
  TObject* stranger = Tank(local, 16, 10);
  TObject* squad = Place(kClassHumanSquad, local, 18, 10);
  // The upper 16 bits of the id are the record group, so the first two tanks share group 5 and
  // differ only in the lower half, while the third is in group 6.
  tank->recordId = 5 << 16;
  other->recordId = 5 << 16 | 1;
  stranger->recordId = 6 << 16;
  SelectOnly({tank});
  EXPECT_EQ(Ui().SelectByKind(6, 0, nullptr), 1);
  EXPECT_EQ(Selected(), (std::vector<CGeneric*>{squad}));
  squad->flags &= ~kFlagInitialized;
  EXPECT_EQ(Ui().SelectByKind(7, 0, tank), 1) << "same record group, no weapon on either";
  EXPECT_EQ(Selected().size(), 2u);
  EXPECT_TRUE(other->IsSelected());
  EXPECT_FALSE(stranger->IsSelected());
  VisibilityMap.Clear();
  EXPECT_EQ(Ui().SelectByKind(0, 0, nullptr), 0) << "nothing in view";
  EXPECT_EQ(Selected().size(), 2u) << "a kind selection without a match leaves the selection";
}

TEST_F(SelectionTest, TheSingleSelectedObjectSurvivesDeadEntries) {
  TObject* live = Tank(local, 10, 10);
  TObject* dead[] = {Tank(local, 11, 10), Tank(local, 12, 10), Tank(local, 13, 10)};
  // The list is filled directly, with dead entries before and after the live one and two in a row
  // at the end, so that a removal which skips the entry after a removed one would show.
  Ui().GetCurrentSelection() = new CObjectRefArray;
  Ui().GetCurrentSelection()->Add(CObjectRef<>(dead[0]));
  Ui().GetCurrentSelection()->Add(CObjectRef<>(live));
  Ui().GetCurrentSelection()->Add(CObjectRef<>(dead[1]));
  Ui().GetCurrentSelection()->Add(CObjectRef<>(dead[2]));
  for (TObject* d : dead) d->flags &= ~kFlagInitialized;
  EXPECT_EQ(Ui().GetSingleSelected(), live);
  // The query has shortened the list itself from four entries to one.
  EXPECT_EQ(Selection()->GetSize(), 1);
  EXPECT_EQ(Ui().CountSelected(), 1);
}

TEST_F(SelectionTest, UpkeepDropsHiddenAndMovedObjects) {
  THideable* hidden = Place<THideable>(kClassBasicUnit, local, 10, 10);
  TObject* moved = Tank(local, 11, 10);
  TObject* kept = Tank(local, 12, 10);
  SelectOnly({hidden, moved, kept});
  hidden->seenBy = u16(1u << 2);  // the enemy sees it, the local player no longer does
  // The same global player gets a second world, and the object moves to that player's side there.
  // It must leave the selection although its owner is still the same person.
  CLevel second;
  second.SetRectangle(0, 0, 64, 64);
  worlds[1] = &second;
  CGlobalPlayer* slot1 = local->globalPlayer;
  slot1->AddWorldPlayer(&second, 1);
  moved->SetPlayer(slot1->GetWorldPlayer(1));
  Ui().ValidateSelections();
  EXPECT_EQ(Selected(), (std::vector<CGeneric*>{kept}));
  EXPECT_FALSE(hidden->IsSelected());
  EXPECT_FALSE(moved->IsSelected());
  // The second level is local to this test, so the object goes back and the world table lets go of
  // the level before it is destroyed.
  moved->SetPlayer(local);
  worlds[1] = nullptr;
}

// A building or deployable unit that answers the form queries as a test sets them.
class TForm : public TObject {
 public:
  using TObject::TObject;
  bool IsDeployedForm() override { return deployedForm; }
  CGeneric* GetFormLink() override { return link; }
  i32 GetMobileFormRecord() override { return mobileRecord; }
  bool deployedForm = false;
  CGeneric* link = nullptr;
  // Minus one means no mobile form; a building names here the record of the unit it belongs with.
  i32 mobileRecord = -1;
};

TEST_F(SelectionTest, UpkeepFollowsABuildingAndItsUnitIntoTheFormTheyTurnedInto) {
  constexpr i32 kVan = 40, kOtherVan = 41;
  struct Form {
    u32 classId;
    bool deployedForm;
    i32 recordId, mobileRecord;
  };
  const Form unit{kClassMovingBuilding, false, kVan, -1};
  const Form building{kClassBuilding, false, -1, kVan};
  const Form frame{kClassBuilding, true, -1, kVan};
  struct Case {
    const char* what;
    Form gone, standing;
    bool linkedToGone, taken;
  };
  // A deployed unit is matched by record: unit 40 finds a building whose mobile form is 40 but not
  // one with 41. A building is followed into a unit or frame only through the link back to it. A
  // frame hands over to the building on its cell even when link and record differ, and a plain
  // building never hands over to another.
  const Case cases[] = {
      {"the unit deployed", unit, building, false, true},
      {"a building another unit deploys into", unit, {kClassBuilding, false, -1, kOtherVan}, false, false},
      {"the building packed up", building, unit, true, true},
      {"another building's unit", building, unit, false, false},
      {"the building went into its frame", building, frame, true, true},
      {"a building of another kind on the cell", building, building, false, false},
      {"a frame holding another building", building, frame, false, false},
      {"the frame set its building down", frame, {kClassBuilding, false, -1, kOtherVan}, false, true},
  };
  // Cases without the right link point here instead of at null, so a link to the wrong building
  // has to be told apart.
  TObject* stray = Place(kClassBuilding, local, 100, 100);
  i32 x = 20;
  for (const Case& c : cases) {
    SetOccupancyKind(x, 20, 0, kOccupancyBuilding);
    TForm* objects[2] = {};
    for (i32 k = 0; k < 2; ++k) {
      const Form& form = k == 0 ? c.gone : c.standing;
      objects[k] = Place<TForm>(form.classId, local, x, 20);
      objects[k]->deployedForm = form.deployedForm;
      objects[k]->recordId = form.recordId;
      objects[k]->mobileRecord = form.mobileRecord;
      objects[k]->flags |= kFlagActive;
    }
    TForm* gone = objects[0];
    TForm* standing = objects[1];
    standing->link = c.linkedToGone ? gone : stray;
    SelectOnly({gone});
    // Cleared only after selecting, so the object enters while active and upkeep finds it
    // inactive.
    gone->flags &= ~kFlagActive;  // it turned into the other form
    Ui().ValidateSelections();
    EXPECT_EQ(Selected(), c.taken ? std::vector<CGeneric*>{standing} : std::vector<CGeneric*>{}) << c.what;
    EXPECT_EQ(standing->IsSelected(), c.taken) << c.what;
    EXPECT_FALSE(gone->IsSelected()) << c.what;
    SetOccupancyKind(x, 20, 0, 0);
    // Each case gets its own cell, from 20 up to 48, so objects left from earlier cases do not
    // stand on it.
    x += 4;
  }
}

// A squad that merged away, pointing at the squad that took its members in.
class TMergedSquad : public TObject {
 public:
  using TObject::TObject;
  CGeneric* GetAbsorbingSquad() override { return absorber; }
  CGeneric* absorber = nullptr;
};

// The absorber inherits only a selection that held nothing but the merged squad; beside a tank the
// squad is just dropped.
TEST_F(SelectionTest, UpkeepHandsALoneMergedSquadsSelectionToItsAbsorber) {
  TObject* absorber = Place(kClassHumanSquad, local, 21, 20);
  TObject* tank = Tank(local, 12, 10);
  struct Case {
    bool withTank;
    std::vector<CGeneric*> after;
  };
  const Case cases[] = {{false, {absorber}}, {true, {tank}}};
  for (const Case& c : cases) {
    auto* merged = Place<TMergedSquad>(kClassHumanSquad, local, 20, 20);
    merged->absorber = absorber;
    if (c.withTank) SelectOnly({merged, tank});
    else SelectOnly({merged});
    merged->flags &= ~kFlagActive;  // its last member went over
    Ui().ValidateSelections();
    EXPECT_EQ(Selected(), c.after) << "with the tank " << c.withTank;
    EXPECT_FALSE(merged->IsSelected());
    // The absorber is still selected from the first round when the second begins, so this also
    // shows that its mark was taken off.
    EXPECT_EQ(absorber->IsSelected(), !c.withTank) << "with the tank " << c.withTank;
  }
}

TEST_F(SelectionTest, CapturedGroupMembersWaitInTheLostListAndComeBack) {
  TObject* tank = Tank(local, 10, 10);
  ASSERT_TRUE(Ui().AddObjectToGroup(tank, 2));
  // Groups are numbered from 1 but stored from 0, so number 2 is at index 1, and the object's
  // groupNumber holds g + 1.
  const i32 g = 1;  // group number 2
  ASSERT_GT(Ui().groups.GetSize(), g);
  tank->SetPlayer(enemy);
  Ui().MaintainGroups();
  EXPECT_EQ(Ui().groups[g].members.GetSize(), 0);
  EXPECT_EQ(Ui().groups[g].lostMembers.GetSize(), 0) << "a group without members forgets its lost ones";
  tank->SetPlayer(local);
  ASSERT_TRUE(Ui().AddObjectToGroup(tank, 2));
  // A second member keeps the group from running empty, so this time the captured tank moves to
  // the lost list and its group number becomes 0xFF, meaning none.
  TObject* other = Tank(local, 12, 10);
  ASSERT_TRUE(Ui().AddObjectToGroup(other, 2));
  tank->SetPlayer(enemy);
  Ui().MaintainGroups();
  EXPECT_EQ(Ui().groups[g].members.GetSize(), 1);
  ASSERT_EQ(Ui().groups[g].lostMembers.GetSize(), 1);
  EXPECT_EQ(tank->groupNumber, 0xFF);
  tank->SetPlayer(local);
  // With the owner restored, one upkeep pass brings the tank back without adding it again.
  Ui().MaintainGroups();
  EXPECT_EQ(Ui().groups[g].members.GetSize(), 2);
  EXPECT_EQ(tank->groupNumber, g + 1);
}

}  // namespace
