// One-line problem reports (damaged settings, failed writes) with a replaceable sink, so the
// trace log can take them over once it runs.
#pragma once

namespace platform {

using ProblemReporter = void (*)(const char* line);

// Null restores the default sink, one line to stderr.
void SetProblemReporter(ProblemReporter reporter);
void ReportProblem(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform
