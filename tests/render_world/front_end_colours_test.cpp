// The front end's screens set the interface lights: the slide show's colours full, the timed
// title screen's every value its fade level, any other screen leaves them.
#include "render_world/front_end_colours.h"

#include <gtest/gtest.h>

#include "render/screen_drawing.h"
#include "support/scoped_service.h"

namespace {

class TFrontEnd : public IFrontEndView {
 public:
  u32 FrontEndScreenCode() override { return code; }
  float FrontEndFadeLevel() override { return fade; }
  u32 code = 0;
  float fade = 0.0f;
};

TEST(FrontEndColours, TheSlideShowAndTheTimedTitleScreenSetTheInterfaceLights) {
  struct Case {
    u32 code;
    float position;  // x, y and radius of every light afterwards
    float colour;    // every colour component afterwards
  };
  const Case cases[] = {
      {0x0000, 0.5f, 0.3f},  // no screen: as the light set made them
      {0x0115, 0.5f, 0.3f},  // another screen
      {0x0214, 0.5f, 1.0f},  // the slide show, any page
      {0x0130, 0.25f, 0.25f},
  };
  TFrontEnd frontEnd;
  frontEnd.fade = 0.25f;
  testing_support::ScopedService<IFrontEndView> slot(frontEndView, frontEnd);
  for (const Case& c : cases) {
    for (ScreenLight& light : screenLights) light = {0.5f, 0.5f, 0.5f, {0.3f, 0.3f, 0.3f}};
    frontEnd.code = c.code;
    ApplyFrontEndColours();
    for (const ScreenLight& light : screenLights) {
      EXPECT_EQ(light.x, c.position) << c.code;
      EXPECT_EQ(light.radius, c.position) << c.code;
      for (const float component : light.colour) EXPECT_EQ(component, c.colour) << c.code;
    }
  }
  for (ScreenLight& light : screenLights) light = ScreenLight();
}

}  // namespace
