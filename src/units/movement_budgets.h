// The two rationing budgets of costly unit path searches: sliding windows over the last
// ticks, slid once per game tick, and the assembly point the unit script methods share.
// Both start empty at every game start and load, so peers that ran other games agree.
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/service.h"
#include "platform/types.h"

struct CMovementBudget {
  i32 perTickLimit = 0x7FFFFFFF;
  i32 windowLimit = 0x7FFFFFFF;
  i32 windowTicks = 1;
  CGrowArray<i32> counts;  // element 0 the current tick, the last the oldest
  i32 total = 0;

  // Room means fewer charges than the limits in this tick and in the window; a granted
  // charge counts in both.
  bool TryCharge();
};

// A: 5 per tick, 50 per 20 ticks; B, a costlier search: 1 per tick, 4 per 20 ticks.
extern CMovementBudget gSearchBudgetA;
extern CMovementBudget gSearchBudgetB;
// The cells FindAssemblyPoint writes and its getters read back.
extern CMapPos gScriptPosition;

// The set-up and slide of both budgets; the shell drives them through the slot.
class IMovementBudgets {
 public:
  virtual ~IMovementBudgets() = default;
  virtual void InitUnitBudgets();
  // Before the players and worlds tick, so the new tick's charges start from 0.
  virtual void AdvanceMovementBudgets();
  // Empty budgets and a zero assembly point, at every game start and load.
  virtual void ResetForGame();
};
extern CServiceSlot<IMovementBudgets> movementBudgets;
