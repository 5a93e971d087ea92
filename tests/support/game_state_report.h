// A per-object field dump of the running game and a report of the first difference between two
// dumps: which object, which field, both values. A loaded game is checked against the unsaved
// one by running both over the same ticks (the unsaved one first, its dumps kept) and naming the
// first object and field where they part, so a state the save drops is found by reading.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace state_report {

struct CStateField {
  std::string name;
  i64 value = 0;
};

// One object of a player's lists (or the random bank), named by where it stands: "player 1
// units[4] HEAVYTANK", its weapons as "player 1 units[4] HEAVYTANK weapon 0".
struct CObjectState {
  std::string name;
  std::vector<CStateField> fields;
  // The object's own saved form, the objects it refers to written as their class ids only:
  // catches a saved field the named ones leave out.
  std::vector<u8> savedForm;
};

struct CGameState {
  u32 tick = 0;  // the first world's
  std::vector<CObjectState> objects;
};

// The random bank first, then each player and its computer player by their saved forms, the
// block grid's lists in order, every player's objects in every world, in list order, and last
// the path regions (a hash a sector) and the cell maps (a hash each), which the objects mark and
// a load rebuilds.
CGameState CaptureGameState();

// Empty when the two are alike; otherwise the first object that differs and its differing
// fields with both values, the first first ("tick 3003: player 1 units[4] HEAVYTANK: position.x
// 10115, unsaved 10112; position.y ..."), or the object missing from one of them.
std::string DescribeFirstDifference(const CGameState& unsaved, const CGameState& loaded);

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
