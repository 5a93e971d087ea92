// The mini-map window: the display modes' cycles and where they are kept, and the window as the
// interface build makes it: the buttons a narrowing window drops, the campaign mask's bit that
// leaves no window while the bar keeps its Map button, and the five buttons reached by their
// commands and by clicks, each showing the mode it brought.
#include "hud/minimap_window.h"

#include <gtest/gtest.h>

#include <vector>

#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "hud/campaign_interface_mask.h"
#include "hud/interface_windows_fixture.h"
#include "hud/map_window.h"
#include "hud/minimap.h"
#include "ui/dialog.h"

namespace {

using namespace testing_support;

// The zoom buttons' and the mode buttons' skins, each that wide and 16 high.
std::vector<data_writers::SkinParts> ButtonSkins(i16 width) {
  std::vector<data_writers::SkinParts> skins;
  for (u16 number = 72; number <= 83; ++number) {
    if (number == 74) continue;  // the row's background: none
    data_writers::SkinParts skin;
    skin.number = number;
    skin.flags = 3;  // both sizes fixed
    for (i16 part : {0, 1, 4, 8, 12})
      skin.parts.push_back(data_writers::FramedPart(part, 0, 0, 0, 0, width, 16, {0u, u32(-1)}));
    skins.push_back(skin);
  }
  return skins;
}

TEST(MiniMapModes, ThreePressesComeBackAndTheSideBitsReadAsTheirMode) {
  for (i32 id : {kMiniMapTerrain, kMiniMapSides, kMiniMapTypes}) {
    for (u32 start : {0x004F0F02u, 0x00600000u, 0x00000100u, 0x00080000u}) {
      u32 flags = start;
      for (i32 i = 0; i < 3; ++i) flags = NextMiniMapFlags(id, flags);
      const u32 back = NextMiniMapFlags(id, NextMiniMapFlags(id, NextMiniMapFlags(id, flags)));
      EXPECT_EQ(back, flags) << id << " from " << std::hex << start;
    }
  }
  EXPECT_EQ(MiniMapSideModeOf(0x800), kSidesEnemy);
  EXPECT_EQ(MiniMapSideModeOf(0), kSidesEnemy);
  EXPECT_EQ(MiniMapSideModeOf(NextMiniMapFlags(kMiniMapSides, 0x800)), kSidesAll);
  EXPECT_EQ(MiniMapTerrainModeOf(NextMiniMapFlags(kMiniMapTerrain, 0)), kTerrainRendered);
  EXPECT_EQ(MiniMapTerrainModeOf(NextMiniMapFlags(kMiniMapTerrain, kMapPicture)), kTerrainAltitudes);
  EXPECT_EQ(MiniMapTypeModeOf(NextMiniMapFlags(kMiniMapTypes, 0x70000 | kMapBuildings)), kTypesBuildings);
  EXPECT_EQ(MiniMapTypeModeOf(NextMiniMapFlags(kMiniMapTypes, kMapBuildings)), kTypesUnits);
}

// The terrain mode is every world's; the sides and types each world's own.
TEST(MiniMapModes, TerrainIsSharedAndSidesAndTypesAreEachWorlds) {
  CLevel first, second;
  worlds[0] = &first;
  worlds[1] = &second;
  const u32 secondBefore = second.levelFlags;
  first.SetDisplayFlags(NextMiniMapFlags(kMiniMapSides, first.levelFlags));
  constexpr u32 kSides = kMapOwnObjects | kMapAlliedObjects | kMapNeutralObjects | kMapEnemyObjects;
  EXPECT_EQ(second.levelFlags & kSides, secondBefore & kSides);
  first.SetDisplayFlags(NextMiniMapFlags(kMiniMapTerrain, first.levelFlags));
  EXPECT_EQ(MiniMapTerrainModeOf(second.levelFlags), MiniMapTerrainModeOf(first.levelFlags));
  EXPECT_NE(MiniMapSideModeOf(second.levelFlags), MiniMapSideModeOf(first.levelFlags));
  worlds[0] = worlds[1] = nullptr;
}

class MiniMapWindowTest : public InterfaceWindowsTest {
 protected:
  ~MiniMapWindowTest() override { CMapView::Reset(); }
  static bool Has(i32 id) { return MiniMapWindow && MiniMapWindow->GetItem(id) != nullptr; }
  // The map's side in pixels, as the window sizes it.
  static i32 Side() { return i32(UIScaleY * 128.0f); }
};

// Five buttons want five widths of the zoom button across the map: with fewer the terrain
// button goes first, then units by side, units by type and zoom out.
TEST_F(MiniMapWindowTest, ANarrowingWindowDropsTerrainThenSidesTypesAndZoomOut) {
  const struct {
    i32 fit;
    std::vector<i32> buttons;
  } cases[] = {
      {5, {kMiniMapZoomIn, kMiniMapZoomOut, kMiniMapTerrain, kMiniMapSides, kMiniMapTypes}},
      {4, {kMiniMapZoomIn, kMiniMapZoomOut, kMiniMapSides, kMiniMapTypes}},
      {3, {kMiniMapZoomIn, kMiniMapZoomOut, kMiniMapTypes}},
      {2, {kMiniMapZoomIn, kMiniMapZoomOut}},
      {1, {kMiniMapZoomIn}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fit);
    const i16 width = i16(Side() / c.fit);
    ASSERT_EQ(Side() / width, c.fit);
    LoadSkins({}, ButtonSkins(width));
    InterfaceState = kStateMiniMapShown;
    BuildWindows();
    ASSERT_TRUE(MiniMapWindow);
    EXPECT_TRUE(Has(kMapWindowId));
    std::vector<i32> present;
    for (i32 id = kMiniMapZoomIn; id <= kMiniMapTypes; ++id)
      if (Has(id)) present.push_back(id);
    EXPECT_EQ(present, c.buttons);
  }
}

// Bit 21 of the campaign's interface mask: no mini-map window, and the bar's Map button stays
// unless the mask's own bit for it is set.
TEST_F(MiniMapWindowTest, MaskBit21MakesNoWindowWhileTheMapButtonStays) {
  LoadSkins({}, ButtonSkins(25));
  const struct {
    u32 mask;
    bool window, mapButton;
  } cases[] = {
      {0, true, true},
      {kMaskNoMiniMap, false, true},
      {kMaskNoMiniMap | kMaskNoMapButton, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    session.mask = c.mask;
    BuildWindows();
    EXPECT_EQ(bool(MiniMapWindow), c.window);
    EXPECT_EQ(CMapView::GetWindow() != nullptr, c.window);
    ASSERT_TRUE(InterfaceBarWindow);
    EXPECT_EQ(InterfaceBarWindow->GetItem(kBarMapButton) != nullptr, c.mapButton);
  }
}

// The interface commands 211-215 and clicks on the five buttons carry out the same presses:
// the zoom steps, and the mode cycles, whose button is made again with the skin of the mode now
// in force.
TEST_F(MiniMapWindowTest, TheCommandsAndTheButtonsPressTheSameModes) {
  LoadSkins({}, ButtonSkins(25));
  level.borderWidth = 8;
  CMapView::SetWorld(&level);
  CMapView::SetViewer(local->globalPlayer);
  // As a game starts: the bar at the bottom, the mini-map above it.
  InterfaceState = kDefaultInterfaceState | kStateMiniMapShown;
  BuildWindows();
  ASSERT_TRUE(MiniMapWindow);
  ASSERT_EQ(CMapView::GetWindow(), MiniMapWindow->GetItem(kMapWindowId));
  const float fit = CMapView::FitZoom();
  ASSERT_EQ(level.miniMapZoom, fit);
  ASSERT_LT(fit, 2.0f);
  ASSERT_EQ(MiniMapTerrainModeOf(level.levelFlags), kTerrainRendered);
  const struct {
    u32 command;  // 0: a click on the button
    i32 button;
    i32 skin;     // the button's afterwards; 0 for the zoom buttons
    float zoom;
  } cases[] = {
      {213, kMiniMapTerrain, 75, 0.0f},  // altitudes
      {0, kMiniMapTerrain, 77, 0.0f},    // flat
      {213, kMiniMapTerrain, 76, 0.0f},  // rendered
      {214, kMiniMapSides, 79, 0.0f},    // ours
      {0, kMiniMapSides, 80, 0.0f},      // enemy
      {0, kMiniMapSides, 78, 0.0f},      // all
      {215, kMiniMapTypes, 82, 0.0f},    // buildings
      {0, kMiniMapTypes, 83, 0.0f},      // units
      {211, kMiniMapZoomIn, 0, 2.0f},  {0, kMiniMapZoomIn, 0, 3.0f},
      {212, kMiniMapZoomOut, 0, 2.0f}, {0, kMiniMapZoomOut, 0, fit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " " << c.button);
    if (c.command != 0) {
      gameInterface->ExecuteCommand(c.command, 1, 0);
    } else {
      const UIRect r = ItemRect(MiniMapWindow.Get(), c.button);
      ASSERT_GT(r.Width(), 0);
      const i32 x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
      CUIManager::OnLButtonDown(x, y, 0);
      CUIManager::OnLButtonUp(x, y, 0);
    }
    if (c.skin != 0) {
      CUIElement* button = MiniMapWindow->GetItem(c.button);
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->skin, GetSkin(c.skin));
    } else {
      EXPECT_EQ(level.miniMapZoom, c.zoom);
    }
  }
}

}  // namespace
