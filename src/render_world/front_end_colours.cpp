// The front end's screen and fade, read once per frame into the interface lights.
#include "render_world/front_end_colours.h"

#include "render/screen_drawing.h"

CServiceSlot<IFrontEndView> frontEndView("front-end view");

void ApplyFrontEndColours() {
  const u32 screen = frontEndView->FrontEndScreenCode() & 0xFF;
  if (screen != kSlideShowScreen && screen != kTimedTitleScreen) return;
  const float value = screen == kSlideShowScreen ? 1.0f : frontEndView->FrontEndFadeLevel();
  for (ScreenLight& light : screenLights) {
    if (screen == kTimedTitleScreen) light.x = light.y = light.radius = value;
    for (float& c : light.colour) c = value;
  }
}
