// The frame's interface slot served from the session's local interface.
#include "hud/frame_interface_server.h"

#include "hud/game_interface.h"
#include "render/world/frame_interface.h"
#include "ui/ui_manager.h"

namespace {

class CHudFrameInterface final : public IFrameInterface {
 public:
  explicit CHudFrameInterface(CGameInterface* const& slot) : slot_(slot) {}
  // Until the in-game interface draws its own: the window stack over the frame.
  void DrawInterface() override { CUIManager::RenderAll(); }
  CPlayer* GetLocalPlayer() override { return slot_ ? slot_->player : nullptr; }
  bool HasLocalInterface() override { return slot_ != nullptr; }

 private:
  CGameInterface* const& slot_;
};

}  // namespace

void RegisterHudFrameServices(CGameInterface* const& localInterface) {
  static CHudFrameInterface server(localInterface);
  frameInterface.Install(&server);
}
