// The engine set-up's console entries: texture-adjust offsets, light colours, gamma,
// screenshots and frame capture, and switches that only the console shows.
#pragma once

#include "platform/types.h"

// Frame capture settings, -1 meaning "from the screen" or "automatic".
struct CFrameCaptureSettings {
  i32 continueSequence = 0;
  i32 width = -1;
  i32 height = -1;
  i32 sequence = -1;
  i32 firstFrame = -1;
};
extern CFrameCaptureSettings frameCaptureSettings;
// Set to 1 by every engine set-up.
extern i32 engineSetupSwitch;
// Set to 0.8 each by every device creation.
extern float deviceCreationValues[2];

inline constexpr i32 kEngineConsoleEntryCount = 31;
// Registers the entries in order, stopping at the first name already held; the count.
i32 RegisterEngineConsoleEntries();
