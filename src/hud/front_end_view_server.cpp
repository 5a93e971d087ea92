// The front-end view of the frame: the screen code the switcher keeps and the slide's fade.
#include "hud/front_end_view_server.h"

#include "frontend/front_end_state.h"
#include "gamedata/session_state.h"
#include "hud/background_screens.h"
#include "hud/interface_manager.h"
#include "render_world/front_end_colours.h"

namespace {

// The switcher keeps the last screen's code through a game to come back to it; only while the
// front end's windows stand does a screen show.
class CFrontEndViewServer final : public IFrontEndView {
 public:
  u32 FrontEndScreenCode() override {
    return GetInterfaceMode() == kGameModeFrontEnd ? frontEndState.load() & 0xFFFFu : 0;
  }
  float FrontEndFadeLevel() override { return GetSlideFade(); }
};

}  // namespace

void RegisterFrontEndViewServices() {
  static CFrontEndViewServer server;
  frontEndView.Install(&server);
}
