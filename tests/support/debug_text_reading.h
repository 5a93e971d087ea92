// The text of the debug grid from a cell to the first empty cell, for tests of the overlays
// that print into it.
#pragma once

#include <string>

#include "render/debug_text.h"

namespace testing_support {

inline std::string DebugTextFrom(i32 column, i32 row) {
  std::string text;
  for (i32 c = column; c < kDebugTextColumns && DebugTextCell(c, row) != 0; ++c) text += char(DebugTextCell(c, row));
  return text;
}

}  // namespace testing_support
