// The movement budgets: set-up and the per-tick slide of both windows.
#include "units/movement_budgets.h"

CMovementBudget gSearchBudgetA;
CMovementBudget gSearchBudgetB;
CMapPos gScriptPosition;
CServiceSlot<IMovementBudgets> movementBudgets("movement budgets");

namespace {

// Set-up runs again for each game, so old charges are zeroed here; total is the sum of counts and
// must be cleared with them.
void Setup(CMovementBudget& budget, i32 perTick, i32 perWindow, i32 windowTicks) {
  budget.perTickLimit = perTick;
  budget.windowLimit = perWindow;
  budget.windowTicks = windowTicks;
  budget.counts.SetSize(windowTicks);
  for (i32& count : budget.counts) count = 0;
  budget.total = 0;
}

void Slide(CMovementBudget& budget) {
  // Before set-up the window is not there to slide.
  i32 last = budget.windowTicks - 1;
  if (last < 0 || budget.counts.GetSize() <= last) return;
  // The oldest count leaves total before it is removed, and a 0 enters at the front, so the window
  // keeps its length.
  budget.total -= budget.counts[last];
  budget.counts.RemoveAt(last);
  budget.counts.InsertAt(0, 0);
}

}  // namespace

// A refusal changes nothing. With budget B's limits of 1 and 4, a charge blocks others in its tick
// and leaves total on the 20th slide after it.
bool CMovementBudget::TryCharge() {
  if (counts.IsEmpty() || counts[0] >= perTickLimit || total >= windowLimit) return false;
  ++counts[0];
  ++total;
  return true;
}

void IMovementBudgets::InitUnitBudgets() {
  Setup(gSearchBudgetA, 5, 50, 20);
  Setup(gSearchBudgetB, 1, 4, 20);
}

void IMovementBudgets::AdvanceMovementBudgets() {
  Slide(gSearchBudgetA);
  Slide(gSearchBudgetB);
}

void IMovementBudgets::ResetForGame() {
  InitUnitBudgets();
  gScriptPosition = CMapPos{};
}
