// The trace line of a tool still to come.
#include "editor/editor_pending_tools.h"

#include "core/trace_log.h"

void TracePendingTool(const char* name) { WriteTraceLog("Editor: %s not built yet\n", name); }
