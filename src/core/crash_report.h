// The crash report: a fatal signal appends the exception code and name, the registers and the
// call stack with its modules to "<computer>.err"; every run starts its part with a banner.
#pragma once

#include "platform/types.h"
#include "platform/crash_signals.h"

// Installs CrashFilter for fatal signals and fixes the report's path from the output folder of
// the file system (or the folder set). Call at start-up and again once the file system has
// started; the path is fixed here because a signal handler cannot build it.
void InstallCrashHandler();
// The folder (a game path) of the report; null: the file system's output folder. Takes effect
// at once.
void SetCrashReportFolder(const char* gameFolder);

// Runs in the signal handler: writes the report; the default action follows.
void CrashFilter(const platform::CrashEvent& event);
void WriteCrashReport(const platform::CrashEvent& event);
// Appends one piece of text (at most 259 characters; the directives of platform/safe_format.h)
// to the report file, opening it with a banner first. Safe in a signal handler.
void AppendCrashReportLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Closes the report file; the next line opens it again with a new banner.
void CloseCrashReport();
