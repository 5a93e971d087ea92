// What a world does once a saved game has been read into it.
#include "gamedata/level.h"
#include "gamedata/level_services.h"
#include "gamedata/weather.h"

namespace {

constexpr u32 kSavedLoadRebuildFlags = 0x80000003;
constexpr i32 kCellMapsLoadStep = 7;

}  // namespace

void CLevel::FinishSavedLoad() {
  RebuildCellMaps(kSavedLoadRebuildFlags);
  loadingProgress->AdvanceLoadingProgress(kCellMapsLoadStep);
  weather.RebuildCover();
  // Units stand on what the other objects have registered.
  levelObjects->RegisterObjectsAgain(*this, false);
  levelObjects->RegisterObjectsAgain(*this, true);
  RebuildCellMaps(0);
  if ((levelFlags & kLevelShadeTexture) == 0 || ShadeTextureCurrent()) return;
  RebuildShadeTexture();
  RedrawWholeMiniMap();
}
