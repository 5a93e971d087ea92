// Collecting the objects of a cell by player and flag masks, and the human squads on it, as
// the cell's presence word allows.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "map_object_fixture.h"
#include "objects/cell_occupancy.h"
#include "gamedata/class_ids.h"

namespace {

using namespace testing_support;

// The number picks the player's bit in the masks: player 1 is 0x0002 and player 2 is 0x0004.
class TPlayer : public CObjectOwner {
 public:
  explicit TPlayer(u32 n) { iffNumber = n; }
};

class TOwnedThing : public TCrate {
 public:
  CObjectOwner* GetPlayer() override { return player; }
  CObjectOwner* player = nullptr;
};

// Only the class id makes this a squad to the collecting code; otherwise it is a crate with an
// owner.
class TSquad : public TOwnedThing {
 public:
  u32 GetClassId() const override { return kClassHumanSquad; }
};

class CellCollectionTest : public MapObjectTest {
 protected:
  // The order of these calls fixes the letters, since Letters names an object by its place in the
  // list. A new object belongs at the end, or the expected sets shift.
  CellCollectionTest() {
    LoadRecords(0x201, {MeshRecord("Crate", 0x201, {"Small"}), MeshRecord("Bunker", 0x201, {"Big"})});
    Add<TOwnedThing>("Crate", &one, 9, 9, 0x100);  // A
    Add<TOwnedThing>("Crate", &two, 9, 9, 0);      // B
    Add<TSquad>("Crate", &one, 9, 9, 0);           // C
    Add<TOwnedThing>("Bunker", &one, 10, 10, 0, false);  // D covers (9, 9)
    Add<TSquad>("Crate", &one, 10, 9, 0);                // E, beside the cell
  }
  ~CellCollectionTest() override {
    std::memset(cellMaps.squadPresence, 0, sizeof cellMaps.squadPresence);
    for (TOwnedThing* object : objects) {
      object->Remove(0, nullptr);
      object->Release();
    }
  }
  template <class T>
  T* Add(const char* record, TPlayer* player, i32 x, i32 y, u32 flag, bool oneCell = true) {
    T* object = Make<T>(record);
    object->player = player;
    object->flags |= flag;
    if (!oneCell) object->mapFlags &= u8(~kMapOneCell);
    object->PlaceAtCell(x, y, 0, 0, 1);
    objects.push_back(object);
    return object;
  }
  // The letters of the collected objects.
  std::set<char> Letters(const CObjectRefArray& list) {
    // An object that the fixture did not add shows as '?'. Being a set, the result hides
    // duplicates and order.
    std::set<char> letters;
    for (i32 n = 0; n < list.GetSize(); ++n) {
      auto found = std::find(objects.begin(), objects.end(), list[n].Get());
      letters.insert(found == objects.end() ? '?' : char('A' + (found - objects.begin())));
    }
    return letters;
  }
  TPlayer one{1}, two{2};
  std::vector<TOwnedThing*> objects;
};

TEST_F(CellCollectionTest, ObjectsOfACellByPresencePlayerAndFlag) {
  struct Case {
    u16 presence;
    u16 playerMask;
    u32 flagMask;
    std::set<char> found;
    // These are the players of the objects found, not the mask asked for: A, C and D with B give
    // 0x0002 | 0x0004 = 0x0006.
    u16 outMask;
  } cases[] = {
      {0, 0xFFFF, 0, {}, 0},
      {0x0100, 0xFFFF, 0, {'C'}, 0x0002},  // squads alone: only those exactly on the cell
      {0x0001, 0xFFFF, 0, {'A', 'B', 'C', 'D'}, 0x0006},
      {0x0001, 0x0002, 0, {'A', 'C', 'D'}, 0x0002},
      {0x0001, 0xFFFF, 0x100, {'A'}, 0x0002},
      {0x0001, 0x0001, 0, {}, 0},  // nobody of player 0 in the block
  };
  for (const Case& c : cases) {
    cellMaps.squadPresence[0][CellIndex(9, 9)] = c.presence;
    CObjectRefArray out;
    // The start value matches no expected mask, so even the cases expecting 0 prove that the mask
    // was written.
    u16 mask = 0xBEEF;
    CollectObjectsInCell(c.playerMask, c.flagMask, 9, 9, 0, out, &mask);
    EXPECT_EQ(Letters(out), c.found) << c.presence << " " << c.playerMask << " " << c.flagMask;
    EXPECT_EQ(mask, c.outMask);
  }
}

TEST_F(CellCollectionTest, SquadsAmongOtherObjectsComeAsTheirMembers) {
  // It is static so that the lambda below can use it without capturing anything.
  static CMapObject* member = nullptr;
  member = objects[1];  // B stands in for the squad's one member
  objectServices.collectSquadMembers = [](CGeneric&, CObjectRefArray& out) {
    out.Add(CObjectRef<>(member));
  };
  cellMaps.squadPresence[0][CellIndex(9, 9)] = 0x0001;
  CObjectRefArray out;
  // B belongs to player 2 and the mask asks for player 1 only, so B can be here only as the member
  // of C. The mask output may be null.
  CollectObjectsInCell(0x0002, 0, 9, 9, 0, out, nullptr);
  EXPECT_EQ(Letters(out), (std::set<char>{'A', 'B', 'D'}));  // C's member, not C
  cellMaps.squadPresence[0][CellIndex(9, 9)] = 0x0100;  // squads alone come as themselves
  // The list still holds the objects of the call before, and the result shows that they are
  // dropped first.
  CollectObjectsInCell(0x0002, 0, 9, 9, 0, out, nullptr);
  EXPECT_EQ(Letters(out), std::set<char>{'C'});
}

TEST_F(CellCollectionTest, HumanSquadsExactlyOnTheCell) {
  CObjectRefArray out;
  CollectHumanSquadsInCell(0xFFFF, 0, 9, 9, 0, out);
  EXPECT_TRUE(out.IsEmpty());  // no presence word
  // E is a squad of the same player on the neighbouring cell (10, 9), and it must stay out.
  cellMaps.squadPresence[0][CellIndex(9, 9)] = 0x0100;
  CollectHumanSquadsInCell(0xFFFF, 0, 9, 9, 0, out);
  EXPECT_EQ(Letters(out), std::set<char>{'C'});
  // C passes neither of the last two filters: it belongs to player 1, not player 2, and it was
  // added without flag 0x100.
  CollectHumanSquadsInCell(0x0004, 0, 9, 9, 0, out);
  EXPECT_TRUE(out.IsEmpty());
  CollectHumanSquadsInCell(0xFFFF, 0x100, 9, 9, 0, out);
  EXPECT_TRUE(out.IsEmpty());
}

}  // namespace
