// SPDX-License-Identifier: GPL-3.0-or-later
// CheckTexts: every text of the shown interface measured against where it is drawn, each one
// that leaves its control or shows a raw name traced with its dialog and control, then a
// count. Scenarios run it on each screen they reach (AfterInput CheckTexts), so a screen
// whose text clips or shows an untranslated name fails its road.
#pragma once

#include "platform/types.h"

// The count registered.
i32 RegisterTextCheckConsoleEntries();
