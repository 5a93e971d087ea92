// SPDX-License-Identifier: GPL-3.0-or-later
// The program's name and version as the build gives them, for "--version" and the reports.
#pragma once

inline constexpr const char* kProgramName = "orvanta";

// "MAJOR.MINOR.PATCH".
const char* ProgramVersion();
