// The trace log "<computer>-Trace.txt": diagnostic text of the running process, emptied by
// the first line of each run and written through at once, in text mode (a line feed becomes
// a carriage return and a line feed).
#pragma once

#include "core/strings.h"

// printf-style with the engine's directives (core/strings.h); at most 2047 characters, no line
// end added. The log's folder is created when missing. False when the log cannot be opened,
// which the standard error is told once (again only after the log opened or a new run began);
// the next call tries again.
bool WriteTraceLog(const char* format, ...);

// A watcher sees each message as it is written, on the writer's thread, after the file took
// it; what the watcher writes to the log itself is dropped. Null: none.
using TraceWatcher = void (*)(const char* message);
void SetTraceWatcher(TraceWatcher watcher);

// The folder (a game path) the log opens in; null: the output folder of the file system, read
// when the log opens.
void SetTraceLogFolder(const char* gameFolder);
// The game path the log has or would have now.
CNarrowString TraceLogPath();
// Closes the log; the next line starts a new run and empties the file.
void CloseTraceLog();
// Closes the log at the program's end. A line written later (a thread still winding down) is
// added to the end of this run's log, where it opened, rather than starting a new run that
// would empty it.
void EndTraceLogRun();

// Problem reports (platform/diagnostics.h) go to the standard error and to the trace log.
// Call once the file system has started, so the log opens in its output folder.
void InstallTraceLogReporter();
