// Problem reports: formatted once, handed to the current sink.
#include "platform/diagnostics.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace platform {
namespace {

// Formats each report into one line and passes it to the sink held in an atomic pointer, which
// starts as this stderr writer and returns to it when null is set.
void ReportToStderr(const char* line) { std::fprintf(stderr, "%s\n", line); }

std::atomic<ProblemReporter> gReporter{&ReportToStderr};

}  // namespace

void SetProblemReporter(ProblemReporter reporter) {
  gReporter.store(reporter != nullptr ? reporter : &ReportToStderr);
}

void ReportProblem(const char* format, ...) {
  char small[512];
  va_list args;
  va_start(args, format);
  va_list again;
  // Formatting consumes args, so a text of 512 characters or more, which cannot fit small with its
  // terminator, is formatted again from this copy.
  va_copy(again, args);
  const int needed = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (needed < 0) {
    va_end(again);
    return;
  }
  if (static_cast<size_t>(needed) < sizeof small) {
    va_end(again);
    gReporter.load()(small);
    return;
  }
  std::string line(static_cast<size_t>(needed) + 1, '\0');
  std::vsnprintf(line.data(), line.size(), format, again);
  va_end(again);
  line.resize(static_cast<size_t>(needed));
  gReporter.load()(line.c_str());
}

}  // namespace platform
