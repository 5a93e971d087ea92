// Goals, reference unit, stragglers and the formation plans.
#include "players/formations.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "objects/footprints.h"
#include "objects/generic.h"
#include "objects/map_object.h"
#include "players/owned_object_calls.h"

namespace {

// Plans where each member of a moving group should go, as pairs of unit index and cell.
// CollectUnitGoals turns the object list into a CFormationGroup with goals, sums and boxes. The
// keep, line and turn plans then choose a unit with FindGroupReference and place the others by
// their offset or distance from its goal, while the square plan uses the boxes and record ranks.
// PullInStragglers rewrites goals inside the group, so the keep plan, and a turn that keeps
// formation, leave the caller's group changed; the sums and boxes still describe the goals as
// collected.
i32 Distance(CCellPoint a, CCellPoint b) { return OctagonalDistance(a.x - b.x, a.y - b.y); }

i32 ClampAxis(i32 v, i32 low, i32 high) {
  if (v < low) return low;
  if (v > high) return high;
  return v;
}

bool IsUnit(CGeneric& object) { return IsOfClass(object.GetClassId(), kClassUnit); }

// Units in plan order, the stable order keeping list order among equals.
template <class Less>
std::vector<i32> UnitsInOrder(i32 count, Less less) {
  std::vector<i32> order(static_cast<size_t>(count));
  for (i32 k = 0; k < count; ++k) order[size_t(k)] = k;
  std::stable_sort(order.begin(), order.end(), less);
  return order;
}

}  // namespace

// The empty box starts with its bounds reversed, so the first cell sets all four of them.
void CGroupBox::Extend(CCellPoint cell) {
  minX = std::min(minX, cell.x);
  minY = std::min(minY, cell.y);
  maxX = std::max(maxX, cell.x);
  maxY = std::max(maxY, cell.y);
}

CCellPoint CPlayableRect::Clamp(CCellPoint cell) const {
  return {ClampAxis(cell.x, minX, maxX), ClampAxis(cell.y, minY, maxY)};
}

CPlayableRect PlayableRectOf(const CLevel& world) {
  const i32 b = world.borderWidth;
  // Both ends are inclusive. A rectangle from 0 to 100 with a border of 4 gives 5 to 94, which
  // leaves out five cells on each side when 100 is one past the last cell.
  return {world.rect.x0 + b + 1, world.rect.y0 + b + 1, world.rect.x1 - b - 2,
          world.rect.y1 - b - 2};
}

CFormationGroup CollectUnitGoals(const CObjectRefArray& objects) {
  CFormationGroup group;
  group.units.reserve(size_t(objects.GetSize()));
  for (const CObjectRef<>& entry : objects) {
    CObjectBase* base = entry.Get();
    CGeneric* object = base && base->IsInitialized() ? AsGeneric(base) : nullptr;
    if (!object || !object->IsActive()) continue;
    CFormationUnit unit;
    unit.object.Reset(object);
    unit.cell = {object->position.CellX(), object->position.CellY()};
    unit.layer = object->position.Layer();
    // Stays the goal when the object is no unit or FindHeadingCell finds nothing.
    unit.goal = unit.cell;
    if (IsUnit(*object)) {
      i32 x = 0, y = 0;
      if (FindHeadingCell(*object, &x, &y)) unit.goal = {x, y};
    }
    group.sumX += unit.goal.x;
    group.sumY += unit.goal.y;
    group.cellBox.Extend(unit.cell);
    group.goalBox.Extend(unit.goal);
    group.units.push_back(unit);
  }
  return group;
}

i32 FindGroupReference(const CFormationGroup& group) {
  const i32 n = i32(group.units.size());
  if (n == 0) return -1;
  const float cx = float(group.sumX) / float(n);
  const float cy = float(group.sumY) / float(n);
  float best = 2147483648.0f;
  i32 reference = 0;
  for (i32 k = 0; k < n; ++k) {
    const float dx = std::fabs(float(group.units[size_t(k)].goal.x) - cx);
    const float dy = std::fabs(float(group.units[size_t(k)].goal.y) - cy);
    // Estimates the length as the longer axis plus half the shorter: an offset of (3, 4) counts as
    // 5.5. The strict comparison below lets the first of equals win.
    const float d = std::max(dx, dy) + std::min(dx, dy) * 0.5f;
    if (d < best) {
      best = d;
      reference = k;
    }
  }
  return reference;
}

CGroupBox PullInStragglers(CFormationGroup& group, i32 reference) {
  CGroupBox box;
  if (reference < 0) return box;
  const CCellPoint r = group.units[size_t(reference)].goal;
  const CCellPoint anchor = group.units[size_t(reference)].cell;
  std::vector<i32> distances;
  distances.reserve(group.units.size());
  i64 sum = 0;
  i64 positive = 0;
  for (const CFormationUnit& unit : group.units) {
    const i32 d = Distance(unit.goal, r);
    distances.push_back(d);
    // Units sharing R's goal are left out of the mean, as their zeros would pull it down and make
    // stragglers of ordinary units. Distances 0, 2, 2, 2 and 14 give 20 / 4 = 5, so only the unit
    // at 14, beyond 10, is pulled in.
    if (d > 0) sum += d, ++positive;
  }
  const i64 mean = positive ? sum / positive : 0;
  for (size_t k = 0; k < group.units.size(); ++k) {
    CFormationUnit& unit = group.units[k];
    CCellPoint stand = unit.cell;
    if (distances[k] > 2 * mean) {
      unit.goal = r;
      stand = anchor;
    }
    // With a mean of 0, as for a single unit, no distance is below the limit. The box then stays
    // empty and PlanKeepFormation does not gather.
    if (Distance(stand, anchor) < 3 * mean) box.Extend(stand);
  }
  return box;
}

// Rounding the root of twice the count makes rows about twice as long as the block is deep: 8
// units stand in two rows of 4. By that rule 4 and 9 units would get rows of 3 and 4 with one unit
// left over, so they are set to full squares. One unit or more gives at least 1, which PlanSquare
// needs for its division.
i32 SquareRowLength(i32 units) {
  if (units == 4) return 2;
  if (units == 9) return 3;
  return i32(std::floor(std::sqrt(2.0 * units) + 0.5));
}

std::vector<CMoveAssignment> PlanKeepFormation(CFormationGroup& group, CCellPoint target,
                                               const CPlayableRect& playable) {
  std::vector<CMoveAssignment> plan;
  const i32 reference = FindGroupReference(group);
  if (reference < 0) return plan;
  // Has to run before the goals are read below, so that stragglers, now sharing R's goal, land on
  // the target itself.
  const CGroupBox box = PullInStragglers(group, reference);
  const CCellPoint r = group.units[size_t(reference)].goal;
  // A target within the area the group already stands on draws everyone to that one cell;
  // otherwise offsets are kept. With R's goal at (10, 10) and a target of (50, 40), a goal of (12,
  // 9) moves to (52, 39).
  const bool gather = box.Contains(target);
  plan.reserve(group.units.size());
  for (size_t k = 0; k < group.units.size(); ++k) {
    const CCellPoint goal = group.units[k].goal;
    const CCellPoint moved{target.x - r.x + goal.x, target.y + goal.y - r.y};
    plan.push_back({i32(k), gather ? target : playable.Clamp(moved)});
  }
  return plan;
}

std::vector<CMoveAssignment> PlanSquare(const CFormationGroup& group, CCellPoint target,
                                        const CPlayableRect& playable) {
  std::vector<CMoveAssignment> plan;
  const i32 n = i32(group.units.size());
  if (n == 0) return plan;
  const i32 c = SquareRowLength(n);
  const bool wide = group.goalBox.IsWide();
  const CGroupBox& cells = group.cellBox;
  // Later rows step back towards the side of the target where the group stands.
  const bool ahead = wide ? target.y >= (cells.minY + cells.maxY) / 2
                          : target.x >= (cells.minX + cells.maxX) / 2;
  // Slots fill row by row, starting on the target's own row. For a wide group with c = 4, target
  // (20, 30) and ahead set, slot 0 is (22, 30) and slot 5, the second of the next row, is (21,
  // 29).
  auto slot = [&](i32 i) -> CCellPoint {
    const i32 row = i / c;
    const i32 along = i % c - c / 2;
    if (wide)
      return ahead ? CCellPoint{target.x - along, target.y - row}
                   : CCellPoint{target.x + along, target.y + row};
    return ahead ? CCellPoint{target.x - row, target.y + along}
                 : CCellPoint{target.x + row, target.y - along};
  };
  std::vector<i64> rank(static_cast<size_t>(n));
  std::vector<u32> record(static_cast<size_t>(n));
  for (i32 k = 0; k < n; ++k) {
    CGeneric& object = *group.units[size_t(k)].object;
    // Low keys take the front rows. A rank of 3 stays 3 for a ground unit but becomes 768 for a
    // flying one, behind the 255 of objects that are no units.
    i64 key = 255;
    if (IsUnit(object)) {
      key = i32(RecordValue(object, kValueFormationRank));
      if (HasFlyingUnitCategory(object)) key *= 256;
    }
    rank[size_t(k)] = key;
    record[size_t(k)] = u32(object.recordId);
  }
  // Equal ranks are grouped by record id, and units of one record keep their list order.
  const std::vector<i32> order = UnitsInOrder(n, [&](i32 a, i32 b) {
    if (rank[size_t(a)] != rank[size_t(b)]) return rank[size_t(a)] < rank[size_t(b)];
    return record[size_t(a)] < record[size_t(b)];
  });
  plan.reserve(size_t(n));
  for (i32 i = 0; i < n; ++i) plan.push_back({order[size_t(i)], playable.Clamp(slot(i))});
  return plan;
}

std::vector<CMoveAssignment> PlanLine(const CFormationGroup& group, CCellPoint target,
                                      const CPlayableRect& playable) {
  std::vector<CMoveAssignment> plan;
  const i32 n = i32(group.units.size());
  const i32 reference = FindGroupReference(group);
  if (reference < 0) return plan;
  const CCellPoint r = group.units[size_t(reference)].goal;
  const bool horizontal = group.goalBox.IsWide();
  std::vector<i32> distances(static_cast<size_t>(n));
  for (i32 k = 0; k < n; ++k) distances[size_t(k)] = Distance(group.units[size_t(k)].goal, r);
  const std::vector<i32> order = UnitsInOrder(n, [&](i32 a, i32 b) {
    if (distances[size_t(a)] != distances[size_t(b)])
      return distances[size_t(a)] < distances[size_t(b)];
    const CCellPoint ga = group.units[size_t(a)].goal;
    const CCellPoint gb = group.units[size_t(b)].goal;
    // Units equally far from R are taken from the low end of the line's axis.
    return horizontal ? ga.x < gb.x : ga.y < gb.y;
  });
  const i32 t = horizontal ? target.x : target.y;
  i32 v = t;
  plan.reserve(size_t(n));
  for (i32 i = 0; i < n; ++i) {
    const CCellPoint cell = horizontal ? CCellPoint{v, target.y} : CCellPoint{target.x, v};
    plan.push_back({order[size_t(i)], playable.Clamp(cell)});
    // Mirrors v about t, one cell further out on every second step: t = 20 gives 20, 19, 21, 18,
    // 22. Units nearest R thus get the middle. Cells differ until clamping, which can put several
    // units on one edge cell.
    v = v >= t ? 2 * t - v - 1 : 2 * t - v;
  }
  return plan;
}

std::vector<CMoveAssignment> PlanGroupTurn(CFormationGroup& group, i32 clockwise,
                                           bool keepFormation, const CPlayableRect& playable) {
  std::vector<CMoveAssignment> plan;
  const i32 reference = FindGroupReference(group);
  if (reference < 0) return plan;
  // Called for the changed goals alone; the box is not needed. R's own goal stays, so r is the
  // same either way.
  if (keepFormation) PullInStragglers(group, reference);
  const CCellPoint r = group.units[size_t(reference)].goal;
  plan.reserve(group.units.size());
  for (size_t k = 0; k < group.units.size(); ++k) {
    const i32 dx = group.units[k].goal.x - r.x;
    const i32 dy = group.units[k].goal.y - r.y;
    // With R at (10, 10), a goal of (13, 10) turns to (10, 13) clockwise and to (10, 7) otherwise.
    // R has offset 0 and keeps its goal.
    const CCellPoint turned =
        clockwise ? CCellPoint{r.x - dy, r.y + dx} : CCellPoint{r.x + dy, r.y - dx};
    plan.push_back({i32(k), playable.Clamp(turned)});
  }
  return plan;
}
