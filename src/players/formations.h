// The planning of group moves: each unit's goal, the reference unit nearest the goals'
// centroid, stragglers pulled in, and the destination cells of the keep, square and line
// formations and of the group turns. Plans are plain values; the players' move and group
// orders deliver them. Each plan keeps its lists in per-call storage, since delivering a
// move runs unit scripts that may plan another group move.
#pragma once

#include <climits>
#include <vector>

#include "core/object_ref_array.h"
#include "objects/generic.h"
#include "platform/types.h"

class CLevel;

inline constexpr u32 kFormationNone = 0;
inline constexpr u32 kFormationKeep = 1;
inline constexpr u32 kFormationSquare = 2;
inline constexpr u32 kFormationLine = 3;

// Unit records keep the first key of the square formation at this value.
inline constexpr i32 kValueFormationRank = 97;

struct CCellPoint {
  i32 x = 0;
  i32 y = 0;
  bool operator==(const CCellPoint&) const = default;
};

// Both bounds included; the empty box contains no cell.
struct CGroupBox {
  i32 minX = INT_MAX;
  i32 minY = INT_MAX;
  i32 maxX = INT_MIN;
  i32 maxY = INT_MIN;
  void Extend(CCellPoint cell);
  bool Contains(CCellPoint cell) const {
    return cell.x >= minX && cell.x <= maxX && cell.y >= minY && cell.y <= maxY;
  }
  bool IsWide() const { return i64(maxX) - minX >= i64(maxY) - minY; }
};

// The cells a move may target: the world's rectangle less its border and one cell more.
struct CPlayableRect {
  i32 minX = 0;
  i32 minY = 0;
  i32 maxX = 0;
  i32 maxY = 0;
  CCellPoint Clamp(CCellPoint cell) const;
};
CPlayableRect PlayableRectOf(const CLevel& world);

// One active object of the list, in list order.
struct CFormationUnit {
  CObjectRef<CGeneric> object;  // the plan's own reference: scripts may empty the caller's list
  CCellPoint cell;
  CCellPoint goal;
  i32 layer = 0;
};

struct CFormationGroup {
  std::vector<CFormationUnit> units;
  i64 sumX = 0;
  i64 sumY = 0;
  CGroupBox cellBox;
  CGroupBox goalBox;
};

// The list's active objects with their goals; a unit heads for its last queued or current
// move, every other object for its own cell. Null entries and other classes are skipped.
CFormationGroup CollectUnitGoals(const CObjectRefArray& objects);

// The unit whose goal lies nearest the goals' centroid (first of equals); -1 for no units.
i32 FindGroupReference(const CFormationGroup& group);

// Units whose goal lies more than twice the mean distance from R are given R; answers the
// box of the cells the group stands on (stragglers on the reference unit's cell), within
// three mean distances of that cell.
CGroupBox PullInStragglers(CFormationGroup& group, i32 reference);

// Per row of the square formation.
i32 SquareRowLength(i32 units);

struct CMoveAssignment {
  i32 unit = 0;  // index into the group's units
  CCellPoint destination;
};

// Destinations in delivery order, each unit at most once. target is the order's cell.
std::vector<CMoveAssignment> PlanKeepFormation(CFormationGroup& group, CCellPoint target,
                                               const CPlayableRect& playable);
std::vector<CMoveAssignment> PlanSquare(const CFormationGroup& group, CCellPoint target,
                                        const CPlayableRect& playable);
std::vector<CMoveAssignment> PlanLine(const CFormationGroup& group, CCellPoint target,
                                      const CPlayableRect& playable);
// A quarter turn of the group about its reference unit: clockwise 1 sends (dx, dy) to
// (-dy, dx), clockwise 0 to (dy, -dx). keepFormation first pulls in the stragglers.
std::vector<CMoveAssignment> PlanGroupTurn(CFormationGroup& group, i32 clockwise,
                                           bool keepFormation, const CPlayableRect& playable);
