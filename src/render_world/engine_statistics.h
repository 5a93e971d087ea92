// The developer overlay of live objects, process memory and processor shares, printed into the
// debug text grid once a frame while ShowEngineStatistics is set. Main thread only.
#pragma once

#include <string>

#include "platform/types.h"

void UpdateEngineStatistics();
// Bytes as "1024B", "1kB", or thousands of kilobytes with a point: "4.882kB" is 4882 kB.
std::string FormatByteCount(u64 bytes);
// Back to the state before the first call, for tests.
void ResetEngineStatistics();
