// Formation plans: rows of the square, the line from the middle outwards, the kept layout
// with its stragglers, quarter turns, and the clamp into the playable rectangle.
#include "players/formations.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "players/area_fixture.h"

namespace testing_support {
namespace {

// Checks the destinations that the formation planners give a group of units. Pieces are put on the
// map, collected into a group, passed to a planner with a target and the playable rectangle, and
// the plan is reduced to plain slots of unit index and cell. Slots are compared as an ordered
// list, so the tests fix the order of assignment as well as the cells. Since y grows downwards, a
// larger y lies below.
struct Slot {
  i32 unit;
  i32 x;
  i32 y;
  bool operator==(const Slot&) const = default;
};

// Keeps the order of the plan. The unit number is an index into the group's units.
std::vector<Slot> SlotsOf(const std::vector<CMoveAssignment>& plan) {
  std::vector<Slot> slots;
  for (const CMoveAssignment& move : plan)
    slots.push_back({move.unit, move.destination.x, move.destination.y});
  return slots;
}

// GoogleTest finds this by argument-dependent lookup to print mismatches, so it has to stay in the
// namespace of Slot.
void PrintTo(const Slot& slot, std::ostream* out) {
  *out << "unit " << slot.unit << " at (" << slot.x << ", " << slot.y << ")";
}

class FormationsTest : public AreaTest {
 protected:
  // Pieces at the cells, in list order; all of player 1.
  CFormationGroup GroupAt(const std::vector<CCellPoint>& cells, u32 classId = kClassMapObject,
                          const std::vector<const char*>& records = {}) {
    // Pieces past the end of records get a null record name, so a test may name all, some or none
    // of them.
    std::vector<TPiece*> members;
    for (size_t k = 0; k < cells.size(); ++k)
      members.push_back(Put(classId, &owner, cells[k].x, cells[k].y, 0, 10,
                            k < records.size() ? records[k] : nullptr));
    CObjectRefArray list;
    FillList(list, members);
    return CollectUnitGoals(list);
  }
  static std::vector<CCellPoint> Row(i32 x, i32 y, i32 n) {
    std::vector<CCellPoint> cells;
    for (i32 k = 0; k < n; ++k) cells.push_back({x + k, y});
    return cells;
  }

  TOwner& owner = Owner(1);
  // Computed from the base fixture's level, which is already built when the members of this class
  // are initialised.
  CPlayableRect playable = PlayableRectOf(level);
};

TEST_F(FormationsTest, PlayableRectangleLeavesTheBorderAndOneCellMore) {
  EXPECT_EQ(playable.minX, 17);
  EXPECT_EQ(playable.maxX, 238);
  // Each axis is clamped by itself: -5 rises to 17 and 300 drops to 238.
  EXPECT_EQ(playable.Clamp({-5, 300}), (CCellPoint{17, 238}));
}

TEST_F(FormationsTest, SquareRowLengths) {
  // The length does not simply grow with the group: 8 units make two rows of 4, while 9 make three
  // rows of 3.
  const std::map<i32, i32> lengths = {{1, 1}, {2, 2}, {3, 2}, {4, 2}, {5, 3},
                                      {8, 4}, {9, 3}, {16, 6}, {500, 32}};
  for (auto [units, length] : lengths) EXPECT_EQ(SquareRowLength(units), length) << units;
}

TEST_F(FormationsTest, SquareFillsRowsOfItsLength) {
  const std::map<i32, std::vector<i32>> rows = {
      {4, {2, 2}}, {5, {3, 2}}, {8, {4, 4}}, {9, {3, 3, 3}}};
  i32 y = 40;
  for (const auto& [units, expected] : rows) {
    CFormationGroup group = GroupAt(Row(50, y, units));
    std::map<i32, i32> perRow;
    for (const CMoveAssignment& move : PlanSquare(group, {120, 130}, playable))
      ++perRow[130 - move.destination.y];
    std::vector<i32> sizes;
    for (auto [row, count] : perRow) sizes.push_back(count);
    EXPECT_EQ(sizes, expected) << units << " units";
    // Moves the next group to a fresh row of cells, since the pieces of earlier groups remain on
    // the map.
    y += 2;
  }
}

TEST_F(FormationsTest, SquareStartsOnTheFarSideAndStepsBackTowardsTheGroup) {
  struct Case {
    const char* name;
    std::vector<CCellPoint> cells;
    CCellPoint target;
    std::vector<Slot> slots;
  } cases[] = {
      {"wide, target below", Row(50, 60, 3), {120, 130},
       {{0, 121, 130}, {1, 120, 130}, {2, 121, 129}}},
      {"wide, target above", Row(50, 62, 3), {120, 20},
       {{0, 119, 20}, {1, 120, 20}, {2, 119, 21}}},
      {"tall, target right", {{60, 70}, {60, 71}, {60, 72}}, {130, 120},
       {{0, 130, 119}, {1, 130, 120}, {2, 129, 119}}},
      {"tall, target left", {{62, 70}, {62, 71}, {62, 72}}, {20, 120},
       {{0, 20, 121}, {1, 20, 120}, {2, 21, 121}}},
  };
  for (const Case& c : cases) {
    CFormationGroup group = GroupAt(c.cells);
    EXPECT_EQ(SlotsOf(PlanSquare(group, c.target, playable)), c.slots) << c.name;
  }
}

TEST_F(FormationsTest, SquareGivesTheFirstSlotsToTheLowestRankGroundUnitsFirst) {
  auto unit = [](const char* name, u32 rank, u32 category) {
    ParRecord record = MeshRecord(name, kClassUnit, {"Small"});
    // Makes sure the indices written below exist, with zero in the values in between.
    record.fields.resize(100, Num(0));
    record.fields[kValueFormationRank] = Num(rank);
    record.fields[96] = Num(category << 3);
    return record;
  };
  LoadRecords(1, {unit("Flyer", 2, 4), unit("Tank", 2, 0), unit("Scout", 1, 0)});
  CFormationGroup group =
      GroupAt(Row(50, 60, 3), kClassUnit, {"Flyer", "Tank", "Scout"});
  const std::vector<Slot> slots = SlotsOf(PlanSquare(group, {120, 130}, playable));
  ASSERT_EQ(slots.size(), 3u);
  // Scout leads with rank 1. Tank and Flyer tie at rank 2, and Tank goes first because its
  // category is 0, although Flyer stands earlier in the list.
  EXPECT_EQ(slots[0].unit, 2);
  EXPECT_EQ(slots[1].unit, 1);
  EXPECT_EQ(slots[2].unit, 0);
}

TEST_F(FormationsTest, LineFillsFromTheMiddleOutwardsNearestUnitsFirst) {
  CFormationGroup group = GroupAt(Row(50, 60, 5));
  const std::vector<Slot> expected = {
      {2, 120, 130}, {1, 119, 130}, {3, 121, 130}, {0, 118, 130}, {4, 122, 130}};
  EXPECT_EQ(SlotsOf(PlanLine(group, {120, 130}, playable)), expected);

  CFormationGroup column = GroupAt({{70, 80}, {70, 81}, {70, 82}});
  // A column of pieces gives a vertical line, again filled from the middle unit.
  const std::vector<Slot> vertical = {{1, 120, 130}, {0, 120, 129}, {2, 120, 131}};
  EXPECT_EQ(SlotsOf(PlanLine(column, {120, 130}, playable)), vertical);
}

TEST_F(FormationsTest, KeepFormationMovesTheLayoutAndClampsIt) {
  struct Case {
    CCellPoint target;
    std::vector<Slot> slots;
  } cases[] = {
      {{120, 130}, {{0, 118, 130}, {1, 120, 130}, {2, 122, 130}}},
      {{18, 100}, {{0, 17, 100}, {1, 18, 100}, {2, 20, 100}}},
      {{0, 250}, {{0, 17, 238}, {1, 17, 238}, {2, 17, 238}}},
      {{52, 60}, {{0, 52, 60}, {1, 52, 60}, {2, 52, 60}}},  // inside the group box
  };
  for (const Case& c : cases) {
    CFormationGroup group = GroupAt({{50, 60}, {52, 60}, {54, 60}});
    EXPECT_EQ(SlotsOf(PlanKeepFormation(group, c.target, playable)), c.slots)
        << c.target.x << ", " << c.target.y;
  }
}

TEST_F(FormationsTest, KeepFormationSendsAStragglerToTheTarget) {
  CFormationGroup group = GroupAt({{50, 60}, {51, 60}, {52, 60}, {53, 60}, {90, 60}});
  // The layout hangs on unit 3, which goes to the target with the others 1 to 3 cells to its left.
  // Unit 4 stood 37 cells away and is sent to the target itself instead of to x 157.
  const std::vector<Slot> expected = {
      {0, 117, 130}, {1, 118, 130}, {2, 119, 130}, {3, 120, 130}, {4, 120, 130}};
  EXPECT_EQ(SlotsOf(PlanKeepFormation(group, {120, 130}, playable)), expected);
}

// With no extent there is no layout to keep, and both units share the target cell.
TEST_F(FormationsTest, KeepFormationWithEveryoneOnOneGoalSendsAllToTheTarget) {
  CFormationGroup group = GroupAt({{50, 60}, {50, 60}});
  const std::vector<Slot> expected = {{0, 120, 130}, {1, 120, 130}};
  EXPECT_EQ(SlotsOf(PlanKeepFormation(group, {120, 130}, playable)), expected);
}

TEST_F(FormationsTest, QuarterTurnsAboutTheReferenceUnit) {
  struct Case {
    std::vector<CCellPoint> cells;
    i32 clockwise;
    bool keep;
    std::vector<Slot> slots;
  } cases[] = {
      {Row(100, 120, 3), 1, false, {{0, 101, 119}, {1, 101, 120}, {2, 101, 121}}},
      {Row(100, 120, 3), 0, false, {{0, 101, 121}, {1, 101, 120}, {2, 101, 119}}},
      {{{17, 100}, {17, 101}, {17, 102}}, 1, false, {{0, 18, 101}, {1, 17, 101}, {2, 17, 101}}},
      {{{100, 120}, {101, 120}, {102, 120}, {160, 120}}, 1, true,
       {{0, 102, 118}, {1, 102, 119}, {2, 102, 120}, {3, 102, 120}}},
      {{{100, 120}, {101, 120}, {102, 120}, {160, 120}}, 1, false,
       {{0, 102, 118}, {1, 102, 119}, {2, 102, 120}, {3, 102, 178}}},
      {{{40, 40}}, 0, false, {{0, 40, 40}}},
  };
  for (const Case& c : cases) {
    CFormationGroup group = GroupAt(c.cells);
    EXPECT_EQ(SlotsOf(PlanGroupTurn(group, c.clockwise, c.keep, playable)), c.slots);
  }
}

TEST_F(FormationsTest, InactiveAndMissingEntriesAreNoUnits) {
  TPiece* gone = Put(kClassMapObject, &owner, 40, 40);
  gone->Remove(0, nullptr);
  TPiece* here = Put(kClassMapObject, &owner, 44, 40);
  CObjectRefArray list;
  // An empty reference leads the list and a removed piece follows. Both are skipped, so the
  // remaining piece gets index 0 although it is third in the list.
  list.Add(CObjectRef<>());
  FillList(list, {gone, here});
  CFormationGroup group = CollectUnitGoals(list);
  ASSERT_EQ(group.units.size(), 1u);
  EXPECT_EQ(group.units[0].object.Get(), here);
  EXPECT_EQ(SlotsOf(PlanSquare(group, {120, 130}, playable)),
            (std::vector<Slot>{{0, 120, 130}}));
  CFormationGroup none = CollectUnitGoals(CObjectRefArray());
  // An empty group gives an empty plan rather than a slot at the target.
  EXPECT_TRUE(PlanLine(none, {120, 130}, playable).empty());
  EXPECT_TRUE(PlanGroupTurn(none, 1, true, playable).empty());
}

}  // namespace
}  // namespace testing_support
