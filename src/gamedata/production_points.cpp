// Placing and removing the production-point objects of a level: the level keeps whether they
// stand; the object model creates, finds and removes them.
#include "gamedata/cell_maps.h"
#include "gamedata/level_services.h"

void CLevelMaps::PlaceProductionPoints() { levelObjects->PlaceProductionPointObjects(*this); }

void CLevelMaps::SetProductionPointsPlaced(i32 on) {
  if (on != 0 && productionPointsPlaced == 0) {
    PlaceProductionPoints();
    return;
  }
  if (on != 0 || productionPointsPlaced != 1) return;
  levelObjects->RemoveProductionPointObjects(*this);
  productionPointsPlaced = 0;
}
