// The expected bytes of a screenshot or captured frame, laid out from the bitmap file's field
// table: file header, info header, then the rows bottom-up as blue, green, red, padded to four.
#pragma once

#include <vector>

#include "platform/types.h"

namespace testing_support {

// pixels: width x height, rows from the top, red in the low byte.
std::vector<u8> BuildBitmapFile(i32 width, i32 height, const std::vector<u32>& pixels);

}  // namespace testing_support
