// The module-wide state every game starts from, whether it is new or loaded from a save.
#pragma once

// The movement budgets, the unit scripts' cells, the supply and tool units' shared points, the
// make-way pass counter (every peer starts its passes alike) and the cache of human types.
void ResetStateForGame();
