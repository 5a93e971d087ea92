// The slot of the passage targets.
#include "gamedata/passage_targets.h"

CServiceSlot<IPassageTargets> passageTargets("passage targets");
