// Switching the game mode: the tear-down of a running game, the views for the new mode, the
// frame pacing and whether the logic thread runs (exactly in modes below 4).
#pragma once

#include "core/service.h"
#include "platform/types.h"

// Nothing when mode is current. Modes 4 and 5 tear the running game down first; the mode is
// stored last.
void SetGameMode(i32 mode);
// SetGameMode's work without the comparison and without storing the mode; what
// SetLogicThreadRunning answers.
i32 ResetGameForMode(i32 mode);

class IGameTearDown {
 public:
  virtual ~IGameTearDown() = default;
  // The tear-down of a running game (also the first step of the game's shutdown): the player
  // profile stored when a game ran, the object-id table emptied, screens closed, worlds,
  // players and the local interface removed, campaign and caches released, the main
  // parameter file made the set again.
  virtual void TearDownGame();
};
extern CServiceSlot<IGameTearDown> gameTearDown;

// The first frame whose scene the renderer could begin leaves start-up for the front end.
void OnSceneBegun();
