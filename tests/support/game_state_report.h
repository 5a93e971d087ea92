// A loaded game checked against the unsaved one: both run over the same ticks (the unsaved one
// first, its dumps kept) and the first object and field where they part is named, so a state
// the save drops is found by reading. The dump itself is the game's (app/state_dump.h).
#pragma once

#include <string>

#include "app/state_dump.h"
#include "platform/types.h"

namespace state_report {

struct CDeparture {
  bool saved = false;  // false: the save or the load failed (text says which)
  u32 tick = 0;        // the first tick the two games differ on; 0 when they never do
  std::string text;
};

// Saves the running game to the file, runs it on for the ticks, keeping a dump after each;
// loads the file, runs the same ticks and compares each dump: the first difference, or none.
// Afterwards the loaded game runs, as far on as the unsaved one went. If changeAfterLoad is
// given it runs once right after the load (a test's deliberate departure).
CDeparture RunSavedBesideUnsaved(const char* fileName, u32 ticks,
                                 void (*changeAfterLoad)() = nullptr);

}  // namespace state_report
