// Script error lines, sent where the sandbox sends its own reports.
#include "script/script_error_report.h"

#include <cstdio>

#include "script/sandbox/machine.h"

void ReportScriptError(sandbox::Machine& machine, const char* name, u32 object) {
  char line[160];
  std::snprintf(line, sizeof(line), "\nError in script -> (%08X)->%s()", object, name ? name : "");
  machine.Report(line);
}
