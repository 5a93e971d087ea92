// The front end's state word and the closing of its screens that a game's tear-down needs.
#pragma once

#include <atomic>

#include "core/service.h"
#include "platform/types.h"

// Low 16 bits: the first screen chosen (0: none yet); they survive the mode change of a load.
// The screen byte selects the loading screen's background.
extern std::atomic<u32> frontEndState;

// The front-end screens a game's tear-down closes. Each closes its screen when open; force
// closes it without its own exit steps. While no one serves them, none is open.
class IFrontEndScreens {
 public:
  virtual ~IFrontEndScreens() = default;
  virtual void CloseStatisticsScreen(i32 force) { (void)force; }
  virtual void CloseMissionScreen(i32 force) { (void)force; }
  virtual void CloseCutscene(i32 flag, i32 force) { (void)flag, (void)force; }
};
extern CServiceSlot<IFrontEndScreens> frontEndScreens;
