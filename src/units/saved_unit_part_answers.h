// Serves the saved-unit parts slot: a miner's mines, the ammunition of weapons and humans, a
// seated human's values and the squad that carries a saved human.
#pragma once

void RegisterSavedUnitPartAnswers();
