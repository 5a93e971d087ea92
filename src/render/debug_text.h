// The on-screen debug text log, least form: an in-memory log that lines are printed into and
// that the renderer will later draw.
#pragma once

#include "platform/types.h"

// printf-style; answers the log's write position after the text.
i32 DebugTextPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same for ready text; shaped to serve as the sandbox's report hook.
void DebugTextWrite(const char* text);
// The text kept (the most recent part when the log overflowed).
const char* DebugTextContents();
void ClearDebugText();
