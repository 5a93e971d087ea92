// A per-object field dump of the running game, its text form and the first difference between
// two dumps: which object, which field, both values. Tests run a loaded game beside the unsaved
// one and name where they part; peers of a network game write the text every few hundred ticks,
// so the lines two peers disagree on can be read after a desync.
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

// The random bank first, then each player (the values of player_state_values.h and its saved
// form) and its computer player by its saved form, the block grid's lists in order, every
// player's objects in every world, in list order, and last the path regions (a hash a sector)
// and the cell maps (a hash each), which the objects mark and a load rebuilds.
CGameState CaptureGameState();

// Empty when the two are alike; otherwise the first object that differs and its differing
// fields with both values, the first first ("tick 3003: player 1 units[4] HEAVYTANK: position.x
// 10115, unsaved 10112; position.y ..."), or the object missing from one of them.
std::string DescribeFirstDifference(const CGameState& unsaved, const CGameState& loaded);

// "tick <n>", then a line per field ("<object>: <field> <value>") and per saved form
// ("<object>: saved form <bytes> bytes <hash>"), each line ending in a line feed.
std::string StateDumpText(const CGameState& state);

}  // namespace state_report
