// The in-game interface of slot 1 on world 0 of the player tests' world, with owned objects
// that belong to slots; the interface goes before the players, as at a game's end. Every test
// starts from the switches' shipped defaults: a switch turned in an earlier test of the process
// also changes the default a new interface takes, and would otherwise carry over.
#pragma once

#include <memory>

#include "hud/game_interface.h"
#include "hud/interface_settings.h"
#include "hud/minimap.h"
#include "hud/player_interfaces.h"
#include "players/player_fixture.h"

namespace testing_support {

class InterfaceTest : public PlayerTest {
 protected:
  InterfaceTest() {
    // As at start-up: a player that goes tells the interfaces.
    RegisterHudPlayerServices();
    RegisterMiniMapServices();
    SetAdvancedModeDefault(0);
    SetCursorTooltipModeDefault(0);
    local = &AddPlayer(1);
    gameInterface = std::make_unique<CGameInterface>();
    gameInterface->AttachPlayerWorld(local, 1);
  }
  ~InterfaceTest() override {
    gameInterface.reset();
    CMapView::Reset();
    SetAdvancedModeDefault(0);
    SetCursorTooltipModeDefault(0);
  }

  std::unique_ptr<CGameInterface> gameInterface;
  CPlayer* local = nullptr;
};

}  // namespace testing_support
