// What the players ask of the interface, answered from the mini-map; the diplomacy messages
// come with the interface's message log.
#include "hud/player_interfaces.h"

#include "hud/game_interface.h"
#include "hud/minimap.h"
#include "players/global_player.h"
#include "players/player_interface.h"

namespace {

class CHudPlayerInterfaces final : public IPlayerInterfaces {
 public:
  void RedrawMapCell(u32, i32 x, i32 y, i32 layer) override {
    mapView->RedrawArea(x, y, x, y, layer, 0);
  }
  void OnPlayerDestroyed(const CPlayer* player) override { CGameInterface::ForgetPlayer(player); }
  u16 MiniMapViewerMask() override {
    const CGlobalPlayer* shown = mapView->shownPlayer;
    return shown ? shown->friendMask : 0;
  }
};

CHudPlayerInterfaces hudPlayerInterfaces;

}  // namespace

void RegisterHudPlayerServices() { playerInterfaces.Install(&hudPlayerInterfaces); }
