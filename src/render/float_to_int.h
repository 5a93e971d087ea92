// Float to integer by truncation toward zero, defined for every float: NaN gives 0 and values
// outside the i32 range give its nearest end, so colours and positions handed in by callers
// never reach an undefined conversion.
#pragma once

#include "platform/types.h"

i32 TruncateToInt(float value);
