// The engine's debug trace lines, kept while an object of this class lives; the trace is off
// again afterwards.
#pragma once

#include <string>
#include <vector>

#include "core/base_objects.h"

namespace testing_support {

class KeptTraceLines {
 public:
  KeptTraceLines() {
    Lines().clear();
    debugTraceReader = [](const char* line) { Lines().emplace_back(line); };
  }
  ~KeptTraceLines() { debugTraceReader = nullptr; }
  KeptTraceLines(const KeptTraceLines&) = delete;
  KeptTraceLines& operator=(const KeptTraceLines&) = delete;

  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
};

}  // namespace testing_support
