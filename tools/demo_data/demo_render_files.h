// The files the renderer draws the demo with, from data/demo/: every effect file of the effect
// slots and the terrain renderer ("shaders\*.sha" from shaders/), the terrain set's environment
// ("Terrains\Teren1.col"), the water's colour ("Terrains\Water.tex") and the water's
// reflection ("WaterResources\CubeTexture.dds") from terrain/, its ground tiles
// ("Terrains\Teren1.tex") from terrain.txt, the camera settings
// ("Interface\Camera.dat"), the interface scheme ("Interface\Default.int") and the cursor
// ("Interface\CursorsMM.tex") from interface/, the compass ("Interface\Compass.tex") and the
// water simulation's droplet and initial images ("WaterResources\w_*.bmp"); and the splash
// picture the program shows while it starts ("wdfiles\spg.wd1", placed beside the program).
#pragma once

#include <string>
#include <vector>

#include "demo_data/demo_file.h"

namespace demo_data {

inline constexpr const char* kDemoTileTexture = "Terrains\\Teren1.tex";
inline constexpr const char* kDemoWaterTexture = "Terrains\\Water.tex";
inline constexpr const char* kDemoEnvironment = "Terrains\\Teren1.col";
inline constexpr const char* kDemoCubeTexture = "WaterResources\\CubeTexture.dds";
inline constexpr const char* kDemoCameraSettings = "Interface\\Camera.dat";
inline constexpr const char* kDemoInterfaceScheme = "Interface\\Default.int";
// The front end's background links and the main menu's video layout.
inline constexpr const char* kDemoBackgroundLinks = "Interface\\BkgLinks.dat";
inline constexpr const char* kDemoMainMenuLayout = "Interface\\MainMenuDef.dat";
inline constexpr const char* kDemoCursorTexture = "Interface\\CursorsMM.tex";
inline constexpr const char* kDemoCompassTexture = "Interface\\Compass.tex";
inline constexpr const char* kDemoWaterDroplet = "WaterResources\\w_droplet.bmp";
inline constexpr const char* kDemoWaterInitial = "WaterResources\\w_initial.bmp";
inline constexpr const char* kDemoWaterInitial2 = "WaterResources\\w_initial2.bmp";
inline constexpr const char* kDemoSplashBitmap = "wdfiles\\spg.wd1";

// Appends the files to files; false with the reason in error.
bool BuildRenderFiles(const std::string& source, std::vector<DemoFile>& files, std::string& error);

}  // namespace demo_data
