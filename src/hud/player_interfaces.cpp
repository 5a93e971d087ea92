// What the players ask of the interface: the mini-map's cells and viewer, the local player's
// diplomacy messages and the boxes shown over the game.
#include "hud/player_interfaces.h"

#include "hud/game_interface.h"
#include "hud/minimap.h"
#include "hud/status_text.h"
#include "players/global_player.h"
#include "players/player_interface.h"

namespace {

class CHudPlayerInterfaces final : public IPlayerInterfaces {
 public:
  void RedrawMapCell(u32 changes, i32 x, i32 y, i32 layer) override {
    CMapView::RedrawCell(i32(changes), x, y, layer);
  }
  void OnPlayerDestroyed(const CPlayer* player) override { CGameInterface::ForgetPlayer(player); }
  // The next frame shows it, as it shows a script's boxes.
  void ShowMessageBox(const CWideString& text) override { QueueScriptMessage(text); }
  void AnnounceDiplomacyChange(i32 slotA, i32 slotB, i32 kind) override {
    if (CGameInterface* local = LocalInterface()) local->AnnounceDiplomacyChange(slotA, slotB, kind);
  }
  u16 MiniMapViewerMask() override {
    const CGlobalPlayer* shown = CMapView::GetViewer();
    return shown ? shown->friendMask : 0;
  }
};

CHudPlayerInterfaces hudPlayerInterfaces;

}  // namespace

void RegisterHudPlayerServices() { playerInterfaces.Install(&hudPlayerInterfaces); }
