// Place records: an object's position and owner are the record's fields, so the block-list
// entry that shares it sees every move and owner change; the live mark follows the object's
// life; a place walk visits and drops as the block walk does.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/memory_stream.h"
#include "objects/object_place.h"
#include "owned_object_fixture.h"

namespace {

using namespace testing_support;

class ObjectPlaceTest : public OwnedObjectTest {
 protected:
  ObjectPlaceTest() {
    // The name and number given here are what Make and GetRecordIdByName("Tank") later look up,
    // and the registered classes let the loading test create an owned object from its class id.
    LoadRecords(0x101, {OwnedRecord("Tank", 300)});
    classes.Add<COwnedObject>(kClassOwnedObject).Add<FakeOwner>(kClassPlayer);
  }
  // Returns the sole entry of a block. EXPECT_TRUE records a failure without leaving the function,
  // so the size test is repeated before the list is indexed, and a missing or wrong-sized list
  // yields the static empty entry, which stays valid behind the returned reference.
  static const CClassedObjectRef& OnlyEntry(i32 bx, i32 by) {
    static const CClassedObjectRef none;
    CClassedObjectArray* list = blockGrid[BlockIndex(bx, by)];
    EXPECT_TRUE(list && list->GetSize() == 1);
    return list && list->GetSize() == 1 ? (*list)[0] : none;
  }
  ScopedClasses classes;
};

TEST_F(ObjectPlaceTest, TheBlockEntrySeesEveryMoveAndOwnerChangeHoweverItIsWritten) {
  auto* tank = Make<COwnedObject>("Tank");
  tank->PlaceAtCell(10, 10, 0, 0, 1);
  // Cell (10, 10) lies in block (2, 2). The pointer is fetched once, before any change, so the
  // later checks show that the record itself is written and no entry has to be refreshed.
  const CObjectPlace* place = OnlyEntry(2, 2).place;
  ASSERT_EQ(place, tank->place);
  const CMapPos start = tank->position;
  struct Case {
    const char* name;
    std::function<void()> change;
    CMapPos at;
    CObjectOwner* owner;
  };
  // The cases run in order on one tank, so each expects what the earlier ones left. The three
  // owner cases still expect the position {2600, 2700, 1u << 13} written by the second case, and
  // the last must take away the blue owner set just before it.
  const Case cases[] = {
      {"one field written", [&] { tank->position.x = u16(tank->position.x + 5); },
       {u16(start.x + 5), start.y, start.z}, nullptr},
      {"the whole position", [&] { tank->position = {2600, 2700, 1u << 13}; }, {2600, 2700, 1u << 13}, nullptr},
      {"SetPlayer", [&] { tank->SetPlayer(&red); }, {2600, 2700, 1u << 13}, &red},
      {"the owner written", [&] { tank->player = &blue; }, {2600, 2700, 1u << 13}, &blue},
      {"the owner taken away", [&] { tank->SetPlayer(nullptr); }, {2600, 2700, 1u << 13}, nullptr},
  };
  for (const Case& c : cases) {
    c.change();
    EXPECT_EQ(place->position, c.at) << c.name;
    EXPECT_EQ(place->owner, c.owner) << c.name;
    EXPECT_EQ(tank->GetPlayer(), c.owner) << c.name;
  }
  tank->Remove(0, nullptr);
  tank->Release();
}

TEST_F(ObjectPlaceTest, TheLiveMarkFollowsCreationDeathLeavingTheGridAndLoading) {
  // Built with new instead of Make, so the mark can be read between construction and
  // InitFromRecord, which is the step that sets it.
  auto* tank = new COwnedObject;
  EXPECT_EQ(tank->place->live, 0) << "not made yet";
  ASSERT_TRUE(tank->InitFromRecord(GetRecordIdByName("Tank")));
  EXPECT_EQ(tank->place->live, 1);
  tank->Uninitialize();
  EXPECT_EQ(tank->place->live, 0);

  auto* placed = Make<COwnedObject>("Tank");
  placed->PlaceAtCell(10, 10, 0, 0, 1);
  placed->LeaveSpatialGrid();
  EXPECT_EQ(placed->place->live, 0);

  auto* alive = Make<COwnedObject>("Tank");
  u8* buffer = nullptr;
  u32 size = 0;
  {
    // The inner scope ends the archive before the buffer is read. One live and one uninitialized
    // object are written, so loading has to bring back both values of the mark.
    CArchiveStream archive(new CMemoryStream(&buffer, &size, kModeWrite));
    archive.WriteObjectRef(alive);
    archive.WriteObjectRef(tank);
    archive.Close();
  }
  std::vector<u8> bytes(buffer, buffer + size);
  delete[] buffer;
  // The bytes are copied into a vector, the written buffer is freed, and the reading stream then
  // works on the vector's memory. The vector is declared before the archive and so outlives it.
  buffer = bytes.data();
  CArchiveStream in(new CMemoryStream(&buffer, &size, kModeRead));
  auto* loadedAlive = ReadObjectAs<COwnedObject>(in, kClassOwnedObject);
  auto* loadedDead = ReadObjectAs<COwnedObject>(in, kClassOwnedObject);
  ASSERT_TRUE(loadedAlive && loadedDead);
  EXPECT_EQ(loadedAlive->place->live, 1);
  EXPECT_EQ(loadedDead->place->live, 0);
  for (COwnedObject* object : {tank, placed, alive, loadedAlive, loadedDead}) object->Release();
}

TEST_F(ObjectPlaceTest, ARecordGivenBackComesOutCleared) {
  auto* tank = Make<COwnedObject>("Tank");
  tank->SetPlayer(&red);
  // Owner and position are made to differ from their defaults before the release; otherwise a
  // record that was never cleared would pass unnoticed.
  tank->position = {1000, 2000, 300};
  tank->Release();
  // Each fresh object is released before the next is made, so its record can be handed out again
  // and is checked again.
  for (i32 i = 0; i < 3; ++i) {
    auto* fresh = new COwnedObject;
    EXPECT_EQ(fresh->position, CMapPos());
    EXPECT_EQ(fresh->player, nullptr);
    EXPECT_EQ(fresh->place->live, 0);
    fresh->Release();
  }
}

TEST_F(ObjectPlaceTest, APlaceWalkVisitsTheLiveInOrderAndDropsTheDeadAsTheBlockWalkDoes) {
  constexpr i32 kBlock = 5 * kBlockMapSize + 5;
  std::vector<COwnedObject*> tanks;
  for (i32 i = 0; i < 6; ++i) {
    tanks.push_back(Make<COwnedObject>("Tank"));
    // The tanks are put straight into the list without being placed, which fixes their order in
    // the block and leaves their positions out of the test.
    AddToObjectList(blockGrid[kBlock], tanks.back());
  }
  // Dead by its flag alone: its record still says live, so the walk hands it on for the
  // visit to ask the object.
  tanks[1]->flags &= ~kFlagInitialized;
  tanks[3]->Uninitialize();
  tanks[5]->Uninitialize();
  std::vector<CObjectBase*> visited;
  // A visit that returns false lets the walk go on, so this one reaches the end of the list and
  // meets all the entries that have to be dropped.
  WalkBlockPlaces(kBlock, [&](CObjectBase* object, u32 classId, const CObjectPlace* place) {
    EXPECT_EQ(classId, u32(kClassOwnedObject));
    EXPECT_EQ(place, object->place);
    visited.push_back(object);
    return false;
  });
  EXPECT_EQ(visited, (std::vector<CObjectBase*>{tanks[0], tanks[1], tanks[2], tanks[4]}));
  ASSERT_NE(blockGrid[kBlock], nullptr);
  EXPECT_EQ(blockGrid[kBlock]->GetSize(), 4) << "both marked dead are dropped";
  i32 stoppedAfter = 0;
  // Returning true ends the walk: the counter reaches 2 at the second of the four remaining
  // entries, and a walk that ignored the answer would leave it at 4.
  WalkBlockPlaces(kBlock, [&](CObjectBase*, u32, const CObjectPlace*) { return ++stoppedAfter == 2; });
  EXPECT_EQ(stoppedAfter, 2);
  // Gives back the flag that was cleared by hand, before the grid and the test let go of the
  // tanks.
  tanks[1]->flags |= kFlagInitialized;
  ClearBlockGrid();
  for (COwnedObject* tank : tanks) tank->Release();
}

}  // namespace
