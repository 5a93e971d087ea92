// The movement budgets: per-tick and per-window limits, the slide of the window, and the
// state before set-up.
#include "units/movement_budgets.h"

#include <gtest/gtest.h>

namespace {

// Every attempt is made even after a refusal, so asking for one more than the limit shows that the
// extra charge is turned down.
i32 ChargesGranted(CMovementBudget& budget, i32 asked) {
  i32 granted = 0;
  for (i32 i = 0; i < asked; ++i) granted += budget.TryCharge() ? 1 : 0;
  return granted;
}

TEST(MovementBudgets, PerTickAndWindowLimits) {
  struct Case {
    CMovementBudget* budget;
    i32 perTick;
    i32 perWindow;
  };
  movementBudgets->InitUnitBudgets();
  const Case cases[] = {{&gSearchBudgetA, 5, 50}, {&gSearchBudgetB, 1, 4}};
  for (const Case& c : cases) {
    // Set up afresh for each case, so charges from the previous one do not count.
    movementBudgets->InitUnitBudgets();
    EXPECT_EQ(ChargesGranted(*c.budget, c.perTick + 1), c.perTick);
    i32 total = c.perTick;
    // Nineteen slides after the first tick keep all charges inside the window: five a tick reach
    // 50 after ten ticks, one a tick reaches 4 after four, and later requests add nothing.
    for (i32 tick = 1; tick < 20; ++tick) {
      movementBudgets->AdvanceMovementBudgets();
      total += ChargesGranted(*c.budget, c.perTick);
    }
    EXPECT_EQ(total, c.perWindow) << "limit " << c.perTick;
    EXPECT_EQ(c.budget->total, c.perWindow);
  }
}

TEST(MovementBudgets, ChargesSlideOutAfterTwentyTicks) {
  movementBudgets->InitUnitBudgets();
  for (i32 tick = 0; tick < 10; ++tick) {
    EXPECT_EQ(ChargesGranted(gSearchBudgetA, 5), 5);
    movementBudgets->AdvanceMovementBudgets();
  }
  for (i32 tick = 10; tick < 20; ++tick) {
    EXPECT_EQ(ChargesGranted(gSearchBudgetA, 1), 0) << tick;  // 50 in the window
    movementBudgets->AdvanceMovementBudgets();
  }
  // The first tick's five charges have left the window.
  EXPECT_EQ(ChargesGranted(gSearchBudgetA, 5), 5);
  // Twenty slides later there are still twenty counts, so sliding does not lengthen the array.
  EXPECT_EQ(gSearchBudgetA.counts.GetSize(), 20);
}

TEST(MovementBudgets, SlidingBeforeSetUpIsHarmless) {
  CMovementBudget fresh;
  // Without InitUnitBudgets there are no counts, and a charge is refused.
  EXPECT_FALSE(fresh.TryCharge());
  EXPECT_EQ(fresh.counts.GetSize(), 0);
}

}  // namespace
