// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/program_version.h"

// Hands out the version text the build supplies as ORVANTA_VERSION.
const char* ProgramVersion() { return ORVANTA_VERSION; }
