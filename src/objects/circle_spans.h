// The circle span table lives with the cell maps, whose weather cover walks it too.
#pragma once

#include "gamedata/circle_spans.h"
