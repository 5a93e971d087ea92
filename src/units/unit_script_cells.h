// The cells that the unit scripts' searches leave behind for the getters called right after
// them: one set for the whole program, overwritten by every unit's call and never saved.
#pragma once

#include "platform/types.h"

struct CScriptCell {
  i32 x = 0;
  i32 y = 0;
  i32 level = 0;
};

extern CScriptCell gArtefactCell;
extern CScriptCell gDockPointCell;
extern CScriptCell gSupplyPointCell;
// Where a squad can step in to board an object, and beside another squad to merge.
extern CScriptCell gEntryCell;
extern CScriptCell gMergeCell;

// A player's assembly point level while it has none.
inline constexpr u16 kNoAssemblyPoint = 0xFFFF;

// Every peer starts a game and a load from the same cells.
void ResetUnitScriptCells();

// The direction byte d in eighths: down below 15 of its 32, up from 15.
inline i32 RoundToEighths(i32 d) {
  const i32 base = d & 0xE0;
  return ((d & 31) < 15 ? base : base + 32) & 0xFF;
}
