// Target searches: which objects the filter admits, how priority, rule and order choose the
// best one, the area a radius covers, the collected list with its sort and cursor, and the
// searches that prefer units or look for artefacts.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gamedata/circle_spans.h"
#include "objects/owned_object_target_search.h"
#include "owned_object_fixture.h"

namespace {

using namespace testing_support;

// The highest field index written here is 96, so the count has to stay above it.
constexpr u32 kTargetValues = 100;

// A passive or an artefact: no player, counted in its block as an object without one.
class TLoose : public CMapObject {
 public:
  u32 GetClassId() const override { return classId; }
  i32 CountsAsNeutral() override { return 1; }
  u32 classId = kClassPassive;
};

// Builds the common part of every record; the fixture adds the one field that makes a record
// special. The class id given here goes into the record, while Place and PlaceLoose set the class
// of the object itself.
ParRecord TargetRecord(const std::string& name, u32 hitPoints, u32 movementClass = 0,
                       u32 classId = kClassOwnedObject) {
  ParRecord record = ObjectRecord(name, classId, kTargetValues);
  SetNameField(record, 4, "Small");
  for (u32 value : {10u, 12u, 14u, 16u}) record.fields[value] = Num(0xFFFFFFFF);
  record.fields[17] = Num(hitPoints);
  // The movement class starts at bit 3: the wader's 1 is stored as 8, the boat's 2 as 16 and the
  // jet's 3 as 24.
  record.fields[96] = Num(movementClass << 3);
  return record;
}

// Each test starts with a red searcher at cell (100, 100) and with red and blue as each other's
// enemies. Every object made by Place or PlaceLoose goes into placed, which the destructor walks,
// so a test may take an object off the map but must not release it. Objects a test has removed are
// removed a second time at the end, and Remove has to bear that.
class TargetSearchTest : public OwnedObjectTest {
 protected:
  TargetSearchTest() {
    BuildCircleSpanTable();
    level.SetRectangle(0, 0, kMapSize, kMapSize);
    red.enemyMask = blue.GetPlayerBit();
    blue.enemyMask = red.GetPlayerBit();
    ParRecord ghost = TargetRecord("Ghost", 100);
    // Apart from its name a Ghost differs from a Tank by this value alone, and it is enough to
    // keep it from being a target.
    ghost.fields[37] = Num(1u << 3);
    ParRecord shielded = TargetRecord("Shielded", 100);
    // With 100 here the crew of a Shielded building is refused as a target, while a Tank with the
    // same crew flag is found.
    shielded.fields[31] = Num(100);
    ParRecord crate = TargetRecord("Crate", 10, 0, kClassPassive);
    // This flag lets a Crate pass kTargetPassivesA but not kTargetPassivesB.
    crate.fields[39] = Num(0x20000);
    ParRecord relic = TargetRecord("Relic", 10, 0, kClassArtefact);
    // The artefact kind that FindNearestArtefact compares: asking for 4 finds a Relic, asking for
    // 3 does not.
    relic.fields[45] = Num(4);
    LoadRecords(0x101, {TargetRecord("Tank", 100), TargetRecord("Boat", 100, 2),
                        TargetRecord("Wader", 100, 1), TargetRecord("Jet", 100, 3), ghost,
                        shielded, crate, relic});
    // Place looks its record up by name, so the searcher can only be made once the records are
    // loaded.
    searcher = Place("Tank", &red, 100, 100);
  }
  ~TargetSearchTest() override {
    // The list entries hold their objects, so they are dropped before the objects are released
    // below.
    ClearTargetList();
    for (CMapObject* object : placed) {
      object->Remove(0, nullptr);
      object->Release();
    }
  }

  // Makes a target that passes the sight test for every player; a case about sight narrows
  // visibleMask afterwards. The class is set before the record is read and before the object is
  // filed on the map, so both steps meet the class the test asked for. A null owner leaves the
  // player unset.
  TTarget* Place(const char* record, CObjectOwner* owner, i32 x, i32 y, u32 classId = kClassUnit,
                 i32 layer = 0) {
    auto* object = new TTarget;
    object->classId = classId;
    EXPECT_TRUE(object->InitFromRecord(GetRecordIdByName(record)));
    if (owner) object->SetPlayer(owner);
    // Seen by every player this period.
    object->visibleMask = 0xFFFF;
    object->PlaceAtCell(x, y, layer, 0, 1);
    placed.push_back(object);
    return object;
  }
  // Unlike Place this sets neither a player nor the visible mask, so the effect cases below fill
  // in the mask themselves.
  TLoose* PlaceLoose(const char* record, u32 classId, i32 x, i32 y) {
    auto* object = new TLoose;
    object->classId = classId;
    EXPECT_TRUE(object->InitFromRecord(GetRecordIdByName(record)));
    object->PlaceAtCell(x, y, 0, 0, 1);
    placed.push_back(object);
    return object;
  }
  // Puts the arguments that tests vary most in front. FindBestTarget takes them in another order,
  // with sides second and priorities after the kinds, so the two calls must not be confused.
  CGeneric* Best(u32 filter, u32 rule = kRuleNearest, u32 priorities = 0, i32 radius = 4,
                 u32 sides = kSideEnemies, u8 kinds = kKindAll) {
    return searcher->FindBestTarget(filter, sides, rule, kinds, priorities, radius);
  }
  // Reads the collected list from its start without changing it. The rewind is required, since
  // collecting leaves the cursor where NextTarget answers null; a rewind that fails means an empty
  // list.
  std::vector<CGeneric*> ReadList() {
    std::vector<CGeneric*> read;
    if (!searcher->RewindTargets()) return read;
    while (CGeneric* next = searcher->NextTarget()) read.push_back(next);
    return read;
  }

  TTarget* searcher = nullptr;
  std::vector<CMapObject*> placed;
};

// Three targets stand at 2, 2 and 8 cells. With byte 2 at 5 and byte 1 at 1 the building wins in
// spite of its distance; with both bytes at 1 only distance counts, and the tie goes to the block
// met first, 24 before 25.
TEST_F(TargetSearchTest, PriorityBeatsDistanceThenTheNearerThenTheFirstFound) {
  TTarget* west = Place("Tank", &blue, 98, 100);
  Place("Tank", &blue, 102, 100);
  TTarget* depot = Place("Tank", &blue, 108, 100, kClassBuilding);
  // Buildings carry byte 2, other units byte 1.
  EXPECT_EQ(Best(kTargetAnyCombatant, kRuleNearest, 5u << 16 | 1u << 8), depot);
  // Equal bytes: the two units at 2 cells beat the building at 8; the western block is
  // walked first.
  EXPECT_EQ(Best(kTargetAnyCombatant, kRuleNearest, 1u << 16 | 1u << 8), west);
  // FindNearestEnemy is given no priorities and settles the same tie the same way.
  EXPECT_EQ(searcher->FindNearestEnemy(4), west);
}

// What the walk in row order over every block answers: the first collected entry of the best
// score (the higher priority, then the nearer).
CGeneric* FirstOfBestScore() {
  CGeneric* first = nullptr;
  i32 best = 0;
  // Lower scores are better, and the strict comparison keeps the earlier entry when two are equal.
  // An empty list gives null, which is also what a search without a hit answers.
  for (i32 i = 0; i < targetList.GetSize(); ++i)
    if (!first || targetList[i].score < best) {
      first = static_cast<CGeneric*>(targetList[i].object.Get());
      best = targetList[i].score;
    }
  return first;
}

// Compares two ways to the same answer: FindBestTarget, and a scan of the list that
// CollectTargetsAround gathers with the same filter, priorities and radius. Any shortcut in the
// search that skips a better or an earlier equal candidate shows up as a difference between them.
TEST_F(TargetSearchTest, TheNearestFirstSearchChoosesWhatTheWholeWalkChooses) {
  // Crowds of both sides on cell centres, where equal distances abound; some moved off their
  // cells without being filed anew, as far as a unit between two cells goes; some buildings
  // filed in neighbouring blocks too.
  struct Case {
    u32 seed;
    i32 count;
    i32 spread;
    i32 radius;
    u32 priorities;
    // Added to x in 256ths of a cell. From a cell centre at 128, a drift of 200 gives 328, which
    // lies 72 into the next cell; 500 goes two cells east and -500 two cells west.
    i32 drift;
    bool multiCell;
  } cases[] = {{1, 60, 12, 4, 0, 0, false},          {2, 200, 40, 12, 0, 0, false},
               {3, 200, 40, 12, 3u << 16 | 2u << 8 | 1, 0, false},
               {4, 120, 30, 8, 1u << 16, 200, false},  {5, 150, 60, 31, 0, 200, true},
               {6, 80, 20, 6, 2u << 16 | 2u << 8, 0, true},
               {7, 300, 25, 10, 5, 200, true},         {8, 40, 90, 31, 1u << 8, 0, false},
               {9, 150, 30, 10, 0, 500, false},        {10, 150, 30, 10, 1u << 8, -500, true}};
  // Units are listed twice, so about half of each crowd are units and a quarter each buildings and
  // squads.
  const u32 classes[] = {kClassUnit, kClassUnit, kClassBuilding, kClassHumanSquad};
  for (const Case& c : cases) {
    u32 state = c.seed;
    auto next = [&](i32 range) {
      // A linear congruential generator with a fixed seed for each case, so a failing scene can be
      // built again. The low bits of such a generator repeat quickly, which is why the result is
      // taken from bit 8 upwards.
      state = state * 1103515245u + 12345u;
      return i32((state >> 8) % u32(range));
    };
    std::vector<TTarget*> scene;
    for (i32 n = 0; n < c.count; ++n) {
      // About two objects in three are blue; the red ones check that the search passes over its
      // own side.
      const bool enemy = next(3) != 0;
      TTarget* object = Place("Tank", enemy ? &blue : &red, 100 - c.spread + next(2 * c.spread + 1),
                              100 - c.spread + next(2 * c.spread + 1), classes[next(4)]);
      // Only the position changes, so the object stays filed in the block of its old cell, and its
      // distance no longer matches the block it is found in.
      if (c.drift != 0 && next(3) == 0) object->position.x = u16(object->position.x + c.drift);
      if (c.multiCell && object->classId == kClassBuilding) {
        // Blocks are 4 cells wide, so these attachments always land in the next block to the east
        // and to the north. The search can then reach a building through a block other than the
        // one it stands in.
        object->CreateAttachment(object->position.CellX() + 4, object->position.CellY(), 0);
        object->CreateAttachment(object->position.CellX(), object->position.CellY() - 4, 0);
      }
      scene.push_back(object);
    }
    for (i32 view = 0; view < 6; ++view) {
      // The search is centred on the searcher's position, so each view looks from the place of a
      // random member of the crowd, often with candidates at distance 0.
      searcher->position = scene[size_t(next(c.count))]->position;
      // Views 0 and 3 use the narrower filter, the other four admit every combatant.
      const u32 filter = view % 3 == 0 ? kTargetGround | kTargetAllUnits : kTargetAnyCombatant;
      searcher->CollectTargetsAround(filter, kSideEnemies, kKindAll, c.priorities, c.radius);
      // Taken from the list before the direct search runs, so the expected answer does not depend
      // on what that search leaves behind.
      CGeneric* walked = FirstOfBestScore();
      EXPECT_EQ(Best(filter, kRuleNearest, c.priorities, c.radius), walked) << c.seed << " view " << view;
    }
    // The crowd leaves the map so that the next case starts with the searcher alone; the objects
    // themselves live on in placed until the test ends.
    for (TTarget* object : scene) {
      object->ReleaseAttachment(-1);
      object->Remove(0, nullptr);
    }
  }
}

// From cell 103 the pairs lie as follows: 95 and 111 are both 8 cells away, so the first wins by
// row order; 94 is 9 away and 111 only 8, so the second wins; a unit at 104 is 1 away, yet the
// building at 115 has priority 2 against 1 and wins from 12 cells.
TEST_F(TargetSearchTest, BetweenEqualCandidatesTheRowOrderDecidesWhereverTheSearchStarts) {
  // The searcher at the last cell of its block: the later block of each pair is the nearer
  // one, and still the earlier of two equally distant candidates is chosen.
  struct Case {
    const char* name;
    i32 searcherX, searcherY;
    i32 firstX, firstY;
    i32 secondX, secondY;
    u32 secondClass;
    u32 priorities;
    bool secondWins;
  } cases[] = {
      {"west before east", 103, 100, 95, 100, 111, 100, kClassUnit, 0, false},
      {"north before south", 103, 103, 103, 95, 103, 111, kClassUnit, 0, false},
      {"the nearer whatever the order", 103, 100, 94, 100, 111, 100, kClassUnit, 0, true},
      {"the higher priority however far", 103, 100, 104, 100, 115, 100, kClassBuilding, 2u << 16 | 1u << 8, true},
  };
  for (const Case& c : cases) {
    TTarget* first = Place("Tank", &blue, c.firstX, c.firstY);
    TTarget* second = Place("Tank", &blue, c.secondX, c.secondY, c.secondClass);
    // The centre of a cell is its number times 256 plus 128, so cell 103 gives 26496.
    searcher->position = CMapPos{u16(c.searcherX << 8 | 128), u16(c.searcherY << 8 | 128), 0};
    EXPECT_EQ(Best(kTargetAnyCombatant, kRuleNearest, c.priorities, 8), c.secondWins ? second : first) << c.name;
    first->Remove(0, nullptr);
    second->Remove(0, nullptr);
  }
}

// The targets stand at 1, 3 and 5 cells with 50 of 100, 80 of 100 and 120 of 120 hit points, so
// the nearest is also the weakest and the most damaged, and the farthest has the most hit points.
// The value 3 is no rule, and a search with it finds nothing.
TEST_F(TargetSearchTest, EachRuleValuesTheCandidatesItsOwnWay) {
  TTarget* half = Place("Tank", &blue, 101, 100);
  TTarget* most = Place("Tank", &blue, 103, 100);
  TTarget* whole = Place("Tank", &blue, 105, 100);
  half->hitPoints = 50;
  most->hitPoints = 80;
  // The maximum rises together with the hit points, so this target counts as undamaged.
  whole->maxHitPoints = whole->hitPoints = 120;
  struct Case {
    u32 rule;
    CGeneric* expected;
  } cases[] = {{kRuleNearest, half},      {kRuleFewestHitPoints, half}, {kRuleMostHitPoints, whole},
               {kRuleMostDamaged, half},  {kRuleMostDamagedToo, half},  {3, nullptr}};
  for (const Case& c : cases) EXPECT_EQ(Best(kTargetAnyCombatant, c.rule), c.expected) << c.rule;
  // A target at full hit points, or one whose maximum is 0, is never the most damaged.
  half->hitPoints = 100;
  // Now one target has 100 of 100, one 80 of 0 and one 120 of 120, which leaves the rule without a
  // candidate.
  most->maxHitPoints = 0;
  EXPECT_EQ(Best(kTargetAnyCombatant, kRuleMostDamaged), nullptr);
}

// Each case places its own target next to the searcher, asks once and removes it again. The place
// functions run only when their case comes up, so the targets do not compete with each other.
TEST_F(TargetSearchTest, TheFilterAdmitsByClassGroundSideSightAndMarks) {
  struct Case {
    std::string name;
    std::function<CMapObject*()> place;
    u32 filter;
    u32 sides;
    bool found;
  };
  const u32 all = kTargetAnyCombatant;
  const u32 noWater = all & ~kTargetWater;
  std::vector<Case> cases = {
      {"an enemy unit on the ground", [&] { return Place("Tank", &blue, 101, 100); }, kTargetGround | kTargetAllUnits, kSideEnemies, true},
      {"ground units need the ground bit", [&] { return Place("Tank", &blue, 101, 100); }, kTargetAllUnits, kSideEnemies, false},
      {"a boat needs the water bit", [&] { return Place("Boat", &blue, 101, 100); }, noWater, kSideEnemies, false},
      {"a boat with the water bit", [&] { return Place("Boat", &blue, 101, 100); }, kTargetWater | kTargetAllUnits, kSideEnemies, true},
      {"a wader in deep water is a water target", [&] {
         // The cell word is what makes the cell deep water. It is set before the wader is placed
         // and goes back to 0 after the case, so the next wader stands on land.
         cellMaps.cellWords[CellIndex(101, 100)] = 9;
         return Place("Wader", &blue, 101, 100);
       }, noWater, kSideEnemies, false},
      {"a wader on land is a ground target", [&] { return Place("Wader", &blue, 101, 100); }, kTargetGround | kTargetAllUnits, kSideEnemies, true},
      {"a grounded jet is a ground target", [&] {
         TTarget* jet = Place("Jet", &blue, 101, 100);
         // Although the jet is marked as flying, it counts as grounded while no unitHasLanded
         // service is installed, so a filter without the ground bit misses it.
         jet->aircraft = jet->flying = 1;
         return jet;
       }, kTargetAllUnits, kSideEnemies, false},
      {"a jet in the air is no ground target", [&] {
         TTarget* jet = Place("Jet", &blue, 101, 100);
         jet->aircraft = jet->flying = 1;
         // The same jet and filter as in the case before; this answer alone takes the jet out of
         // the ground targets, and the filter admits it.
         objectServices.unitHasLanded = [](CGeneric&) { return false; };
         return jet;
       }, kTargetAllUnits, kSideEnemies, true},
      {"a landed aircraft needs its bit", [&] {
         TTarget* jet = Place("Tank", &blue, 101, 100, kClassAircraft);
         // The flying mark stays unset here, so this aircraft is refused by every filter that
         // lacks kTargetLandedAircraft, even if all other bits are set.
         jet->aircraft = 1;
         return jet;
       }, all & ~kTargetLandedAircraft, kSideEnemies, false},
      {"a squad needs the crews bit", [&] { return Place("Tank", &blue, 101, 100, kClassHumanSquad); }, all & ~kTargetCrews, kSideEnemies, false},
      {"a squad with the crews bit", [&] { return Place("Tank", &blue, 101, 100, kClassHumanSquad); }, kTargetGround | kTargetCrews, kSideEnemies, true},
      {"a delivery aircraft needs the crews bit", [&] { return Place("Tank", &blue, 101, 100, kClassParatrooper); }, all & ~kTargetCrews, kSideEnemies, false},
      {"a building needs the building bits", [&] { return Place("Tank", &blue, 101, 100, kClassBuilding); }, kTargetGround, kSideEnemies, false},
      {"a crewed building is a crew target", [&] {
         TTarget* depot = Place("Tank", &blue, 101, 100, kClassBuilding);
         // The crew alone makes the building a target: the filter of this case holds neither the
         // ground bit nor the building bits.
         depot->crewFlags |= kCrewPresent;
         return depot;
       }, kTargetCrews, kSideEnemies, true},
      {"a crew fully protected is no crew target", [&] {
         TTarget* depot = Place("Shielded", &blue, 101, 100, kClassBuilding);
         depot->crewFlags |= kCrewPresent;
         return depot;
       }, kTargetCrews, kSideEnemies, false},
      {"a record that is never a target", [&] { return Place("Ghost", &blue, 101, 100); }, all, kSideEnemies, false},
      {"a target on the other height layer", [&] { return Place("Tank", &blue, 101, 100, kClassUnit, 1); }, all, kSideEnemies, false},
      {"a target the owner does not see", [&] {
         TTarget* tank = Place("Tank", &blue, 101, 100);
         // Only blue still sees the tank, and the searcher belongs to red.
         tank->visibleMask = blue.GetPlayerBit();
         return tank;
       }, all, kSideEnemies, false},
      {"an own unit is no enemy", [&] { return Place("Tank", &red, 101, 100); }, all, kSideEnemies, false},
      {"an own unit with the own side", [&] { return Place("Tank", &red, 101, 100); }, all, kSideOwn, true},
      {"a unit captured from the searcher's owner", [&] {
         TTarget* tank = Place("Tank", &blue, 101, 100);
         tank->capturedFrom = 1;
         return tank;
       }, all, kSideEnemies, false},
      {"a passive with the first passive flag", [&] { return PlaceLoose("Crate", kClassPassive, 101, 100); }, kTargetPassivesA, kSideEnemies, true},
      {"a passive without the asked flag", [&] { return PlaceLoose("Crate", kClassPassive, 101, 100); }, kTargetPassivesB, kSideEnemies, false},
      {"an effect of nobody is no target", [&] {
         TLoose* effect = PlaceLoose("Crate", kClassEffect, 101, 100);
         effect->visibleMask = 0xFFFF;
         return effect;
       }, all, kSideEnemies, false},
      // Last: the holder stays in the block.
      {"an effect held by an enemy is the enemy's", [&] {
         TLoose* effect = PlaceLoose("Crate", kClassEffect, 101, 100);
         effect->visibleMask = 0xFFFF;
         // The effect has no player of its own, so its side comes from its holder. The holder is
         // an enemy too, but at 3 cells against 1 it does not win the search itself.
         effect->container = Place("Tank", &blue, 103, 100);
         return effect;
       }, all, kSideEnemies, true},
  };
  for (const Case& c : cases) {
    CMapObject* target = c.place();
    // A case that expects no hit only demands that the answer is not this target.
    EXPECT_EQ(Best(c.filter, kRuleNearest, 0, 4, c.sides) == target, c.found) << c.name;
    target->Remove(0, nullptr);
    // The cell word and the service are global state that some cases change, so both are put back
    // after every case.
    cellMaps.cellWords[CellIndex(101, 100)] = 0;
    objectServices.unitHasLanded = nullptr;
  }
}

// Bit 1 counts for kKindArmedBit1 only while bit 0 is clear: flags of 2 are admitted and flags of
// 3 are not. A single set bit such as 8 is enough to make the target no longer unarmed.
TEST_F(TargetSearchTest, KindsFollowTheArmedFlags) {
  TTarget* tank = Place("Tank", &blue, 101, 100);
  struct Case {
    u8 armed;
    u8 kinds;
    bool found;
  } cases[] = {{0, kKindUnarmed, true}, {0, kKindArmed, false}, {1, kKindArmed, true},
               {3, kKindArmedBit1, false}, {2, kKindArmedBit1, true}, {8, kKindArmedBit3, true},
               {8, kKindUnarmed, false}};
  for (const Case& c : cases) {
    tank->armedFlags = c.armed;
    EXPECT_EQ(Best(kTargetAnyCombatant, kRuleNearest, 0, 4, kSideEnemies, c.kinds) == tank, c.found)
        << int(c.armed) << " " << int(c.kinds);
  }
}

// A block is 4 cells wide, so cell 103 is in block 25 and cell 104 in block 26. The area is round:
// at radius 1 the diagonal neighbour (26, 26) is still inside, at radius 2 block (27, 27) is not,
// and at radius 31 block (0, 0), 25 blocks off on both axes, is out while (0, 25) is in.
TEST_F(TargetSearchTest, TheRadiusCountsBlocksAroundTheSearchersBlock) {
  // The searcher stands in block (25, 25).
  struct Case {
    i32 x;
    i32 y;
    i32 radius;
    bool found;
  } cases[] = {{103, 103, 0, true},  {104, 100, 0, false}, {104, 104, 1, true},
               {108, 100, 1, false}, {108, 100, 2, true},  {108, 108, 2, false},
               {220, 100, 99, true}, {0, 0, 31, false}, {0, 100, 31, true},     {130, 100, 5, false}};
  for (const Case& c : cases) {
    TTarget* tank = Place("Tank", &blue, c.x, c.y);
    EXPECT_EQ(Best(kTargetAnyCombatant, kRuleNearest, 0, c.radius) == tank, c.found)
        << c.x << "," << c.y << " r" << c.radius;
    tank->Remove(0, nullptr);
  }
  // Blocks outside the searcher's world are never walked.
  TTarget* outside = Place("Tank", &blue, 95, 100);
  // The tank was placed while the world was still whole. Its cell 95 is in block 23, well inside
  // radius 4, but the world now starts at cell 96, which is block 24.
  level.SetRectangle(96, 96, 160, 160);
  EXPECT_EQ(Best(kTargetAnyCombatant, kRuleNearest, 0, 4), nullptr);
  EXPECT_NE(outside, nullptr);
}

// Collecting appends in the order of the walk, so the first reading gives the targets from west to
// east. Only SortTargets brings the building with priority 3 to the front.
TEST_F(TargetSearchTest, CollectedTargetsAreReadAfterARewindInScoreOrder) {
  TTarget* far = Place("Tank", &blue, 106, 100);
  TTarget* near = Place("Tank", &blue, 101, 100);
  TTarget* depot = Place("Tank", &blue, 110, 100, kClassBuilding);
  searcher->CollectTargetsAround(kTargetAnyCombatant, kSideEnemies, kKindAll, 3u << 16, 4);
  EXPECT_EQ(searcher->NextTarget(), nullptr);
  EXPECT_EQ(searcher->GetTargetCount(), 3);
  EXPECT_EQ(ReadList(), (std::vector<CGeneric*>{near, far, depot}));
  EXPECT_EQ(searcher->NextTarget(), nullptr);
  // A score is 100 minus the priority in the upper half and the distance in 256ths of a cell in
  // the lower: priority 0 at 1 cell gives 100 and 256, the building with priority 3 at 10 cells
  // gives 97 and 2560. The smaller score is the better one.
  EXPECT_EQ(targetList[0].score, (100 << 16) + 256);
  EXPECT_EQ(targetList[2].score, (97 << 16) + 2560);
  searcher->SortTargets();
  EXPECT_EQ(ReadList(), (std::vector<CGeneric*>{depot, near, far}));
  // Around another position, and a removed target stays held until the list is cleared.
  CMapPos at = far->position;
  // Radius 0 around cell 106 covers cells 104 to 107 only, which leaves out the targets at 101 and
  // 110. The new collection replaces the old list.
  searcher->CollectTargets(kTargetAnyCombatant, kSideEnemies, kKindAll, 0, at, 0);
  EXPECT_EQ(ReadList(), (std::vector<CGeneric*>{far}));
  far->Remove(0, nullptr);
  EXPECT_EQ(ReadList(), (std::vector<CGeneric*>{far}));
  searcher->ClearTargets();
  EXPECT_FALSE(searcher->RewindTargets());
}

// The sort is not stable, and these cases fix the exact order it leaves: three equal scores come
// out as b, a, c, and the two fives change places. Replacing it with a stable sort, or another
// choice of pivot, would fail here.
TEST_F(TargetSearchTest, SortingLeavesEqualScoresWhereThePartitionPutsThem) {
  TTarget* a = Place("Tank", &blue, 101, 100);
  TTarget* b = Place("Tank", &blue, 102, 100);
  TTarget* c = Place("Tank", &blue, 103, 100);
  TTarget* d = Place("Tank", &blue, 104, 100);
  struct Case {
    std::vector<i32> scores;
    std::vector<CGeneric*> sorted;
  } cases[] = {{{0, 0, 0}, {b, a, c}}, {{7, 5, 5, 1}, {d, c, b, a}}, {{-3, 9}, {a, b}}, {{4}, {a}}};
  TTarget* order[] = {a, b, c, d};
  for (const Case& k : cases) {
    ClearTargetList();
    for (size_t i = 0; i < k.scores.size(); ++i) {
      CTargetEntry entry;
      entry.object.Reset(order[i]);
      entry.score = k.scores[i];
      targetList.Add(std::move(entry));
    }
    targetList.Sort();
    EXPECT_EQ(ReadList(), k.sorted) << k.scores.size();
  }
}

// Read in order, the taken entries come as the whole sort leaves them, equal scores included,
// and the list they were taken from is left empty.
TEST_F(TargetSearchTest, TargetsReadInOrderComeAsTheSortLeavesThem) {
  std::vector<TTarget*> objects;
  // Eight objects serve all entries of a case; entry i refers to object i modulo 8.
  for (i32 i = 0; i < 8; ++i) objects.push_back(Place("Tank", &blue, 101 + i, 100));
  struct Case {
    const char* name;
    i32 count;
    // Gives the score of the entry with this index. In the last case the product wraps at 32 bits,
    // the shift leaves 12 of them, and the remainder lies between 0 and 22, so 200 entries repeat
    // scores often.
    std::function<i32(i32)> score;
  } cases[] = {
      {"none", 0, [](i32) { return 0; }},
      {"one", 1, [](i32) { return 5; }},
      {"all equal", 40, [](i32) { return 3; }},
      {"descending", 33, [](i32 i) { return 100 - i; }},
      {"two values", 57, [](i32 i) { return (i * 7) % 3 == 0 ? 1 : 2; }},
      {"scattered with repeats", 200, [](i32 i) { return (i * 2654435761u >> 20) % 23; }},
  };
  const auto fill = [&](const Case& c) {
    ClearTargetList();
    for (i32 i = 0; i < c.count; ++i) {
      CTargetEntry entry;
      entry.object.Reset(objects[size_t(i % 8)]);
      entry.score = c.score(i);
      targetList.Add(std::move(entry));
    }
  };
  for (const Case& c : cases) {
    fill(c);
    targetList.Sort();
    std::vector<CGeneric*> sorted;
    for (const CTargetEntry& entry : targetList) sorted.push_back(static_cast<CGeneric*>(entry.object.Get()));
    // The list is filled anew in the original order, because the place of equal scores depends on
    // the order before sorting.
    fill(c);
    CTargetsInOrder inOrder(targetList);
    EXPECT_EQ(targetList.GetSize(), 0) << c.name;
    std::vector<CGeneric*> read;
    while (CGeneric* next = inOrder.Next()) read.push_back(next);
    EXPECT_EQ(read, sorted) << c.name;
    // The loop above has already met the end once; asking again must still answer null.
    EXPECT_EQ(inOrder.Next(), nullptr) << c.name;
  }
}

// Without priorities the unit at 4 cells is chosen over the building at 1 cell, and the building
// is the answer only after both ground units are gone.
TEST_F(TargetSearchTest, NearestUnitFirstPrefersUnitsOverNearerObjects) {
  TTarget* depot = Place("Tank", &blue, 101, 100, kClassBuilding);
  TTarget* far = Place("Tank", &blue, 106, 100);
  TTarget* near = Place("Tank", &blue, 104, 100);
  // An aircraft in flight gets no preference: it stands nearer than the unit at 4 cells and is
  // still passed over.
  TTarget* plane = Place("Tank", &blue, 102, 101, kClassAircraft);
  plane->aircraft = plane->flying = 1;
  EXPECT_EQ(searcher->FindNearestUnitFirst(kTargetAnyCombatant, 0, 4), near);
  // With priorities the plain priority search decides: the building's byte wins.
  EXPECT_EQ(searcher->FindNearestUnitFirst(kTargetAnyCombatant, 9u << 16, 4), depot);
  near->Remove(0, nullptr);
  far->Remove(0, nullptr);
  EXPECT_EQ(searcher->FindNearestUnitFirst(kTargetAnyCombatant, 0, 4), depot);
}

// Two decoys stand nearer than either Relic of the artefact class: one has the class but not the
// kind, the other the kind but not the class.
TEST_F(TargetSearchTest, TheNearestVisibleArtefactOfTheKindIsFound) {
  TLoose* far = PlaceLoose("Relic", kClassArtefact, 107, 100);
  TLoose* near = PlaceLoose("Relic", kClassArtefact, 102, 100);
  PlaceLoose("Crate", kClassArtefact, 101, 100);  // of no kind
  PlaceLoose("Relic", kClassPassive, 101, 101);
  EXPECT_EQ(searcher->FindNearestArtefact(4, 4), near);
  EXPECT_EQ(searcher->FindNearestArtefact(3, 4), nullptr);
  near->visibleMask = blue.GetPlayerBit();
  EXPECT_EQ(searcher->FindNearestArtefact(4, 4), far);
  // The nearer Relic is hidden from red by now, and the other one is in block 26, outside the
  // searcher's own block.
  EXPECT_EQ(searcher->FindNearestArtefact(4, 0), nullptr);
}

}  // namespace
