// The autosave that the game tick starts, its two settings, and the console entries of the
// save module.
#pragma once

#include "core/service.h"
#include "platform/types.h"

extern i32 useAutosave;   // "UseAutosave": 1 at start
extern i32 autosaveTime;  // "AutosaveTime": minutes, 5 at start

// The autosave period in ticks at rate ticks per second: rate x minutes x 60 (unsigned), or
// 0 when autosaving is off, the time is 0, or the product wraps to 0.
u32 GetAutosavePeriod(u32 rate);
// 0 in multiplayer and the editor, and in a single-player game whose local computer player
// holds it back (state bit 0 clear); otherwise the save's result.
i32 Autosave();

// The save itself, which the saved-game module will write.
class IAutosaveWriter {
 public:
  virtual ~IAutosaveWriter() = default;
  // The save's result; nothing is written yet.
  virtual i32 WriteAutosave() { return 0; }
};
extern CServiceSlot<IAutosaveWriter> autosaveWriter;

// "UseAutosave", "AutosaveTime" and "TimeOfDay" (0..255); the count registered.
i32 RegisterSaveConsoleEntries();
