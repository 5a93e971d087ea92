// The frame's interface slot served from the session's local interface.
#include "hud/frame_interface_server.h"

#include "hud/frame_update.h"
#include "hud/game_interface.h"
#include "hud/game_view_keys.h"
#include "objects/generic.h"
#include "render_world/frame_interface.h"

namespace {

// Answers the frame's interface queries from whichever CGameInterface the session's slot holds at
// the moment of the call. The slot is kept by reference, so a replaced or cleared interface shows
// at once. While it is null, the queries that read it give null, 0 or false; the others go to the
// frame update's free functions.
class CHudFrameInterface final : public IFrameInterface {
 public:
  explicit CHudFrameInterface(CGameInterface* const& slot) : slot_(slot) {}
  void DrawInterface() override { RenderCompassAndUI(); }
  u32 GetCursorCode() override { return u32(QueryGameViewCursor()); }
  u32 GetGameCursorCode(CGeneric* picked, i32 cellX, i32 cellY) override {
    return QueryCursorTarget(picked, cellX, cellY);
  }
  void ClearHover() override {
    if (slot_) slot_->HideCursorTooltip();
  }
  u32 GetTimeSinceStoredTick() override { return slot_ ? u32(slot_->GetClickFeedbackAge()) : 0; }
  CGeneric* GetHoveredObject() override { return slot_ ? AsGenericOrNull(slot_->cursorObject.Get()) : nullptr; }
  bool IsEdgeGridKeyHeld() override { return ::IsEdgeGridKeyHeld() != 0; }
  CPlayer* GetLocalPlayer() override { return slot_ ? slot_->player : nullptr; }
  bool HasLocalInterface() override { return slot_ != nullptr; }

 private:
  CGameInterface* const& slot_;
};

}  // namespace

void RegisterHudFrameServices(CGameInterface* const& localInterface) {
  // Built once, on the first call: a later call with another slot would still serve the first one.
  static CHudFrameInterface server(localInterface);
  frameInterface.Install(&server);
}
