// The recording fake of the units' movement budgets.
#pragma once

#include "support/call_log.h"
#include "units/movement_budgets.h"

namespace testing_support {

class RecordedMovementBudgets : public IMovementBudgets {
 public:
  void InitUnitBudgets() override {
    calllog::Record("InitUnitBudgets");
    IMovementBudgets::InitUnitBudgets();
  }
  void AdvanceMovementBudgets() override {
    calllog::Record("AdvanceMovementBudgets");
    IMovementBudgets::AdvanceMovementBudgets();
  }
};

}  // namespace testing_support
