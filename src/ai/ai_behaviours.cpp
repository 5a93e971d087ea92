// The behaviour table in use, and what its default answers beyond "not now".
#include "ai/ai_behaviours.h"

#include "ai/ai_player.h"

namespace {

CAIBehaviours defaultBehaviours;
CAIBehaviours* behaviours = &defaultBehaviours;

}  // namespace

i32 CAIBehaviours::OnEliminated(CAIPlayer& ai) {
  ai.featureWord &= ~kAIInGameBit;
  return 1;
}

CAIBehaviours& AIBehaviours() { return *behaviours; }

void SetAIBehaviours(CAIBehaviours* table) { behaviours = table ? table : &defaultBehaviours; }
