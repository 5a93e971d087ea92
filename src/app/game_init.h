// The game's one-time start-up and final tear-down: the global tables sized first, the
// session emptied and every subsystem's game data set up, and all of it released at exit.
#pragma once

#include "platform/types.h"

// First after the run-time libraries load: sizes the global hash tables.
void PreInitGameTables();
// Before the main window exists: empty tables, mode 5, then each subsystem's game data.
void GameInit();
// After the frame loop ended: the tear-down of a running game, then the game data released.
void GameShutdown();

// The local object of the entry function that pairs GameInit with GameShutdown.
class CGame {
 public:
  CGame() { GameInit(); }
  ~CGame() { GameShutdown(); }
  CGame(const CGame&) = delete;
  CGame& operator=(const CGame&) = delete;
};
