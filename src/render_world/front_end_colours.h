// What the frame takes of the front end's screens: the screen showing and the timed title
// screen's fade, which set the interface lights before anything is drawn. The screen switcher
// serves it (hud/front_end_view_server.h); while no one serves the slot, as in a program without
// a front end, no front-end screen shows and the lights stay as the light set made them.
#pragma once

#include "core/service.h"
#include "platform/types.h"

inline constexpr u32 kSlideShowScreen = 0x14;
inline constexpr u32 kTimedTitleScreen = 0x30;

class IFrontEndView {
 public:
  virtual ~IFrontEndView() = default;
  // Low byte the screen kind, the next the sub-page; 0 while no screen shows.
  virtual u32 FrontEndScreenCode() { return 0; }
  // 0..1, set by the timed title screen.
  virtual float FrontEndFadeLevel() { return 0.0f; }
};
extern CServiceSlot<IFrontEndView> frontEndView;

// The slide show lights every colour of the interface lights fully; the timed title screen
// sets all their values, positions and radii included, to its fade level.
void ApplyFrontEndColours();
