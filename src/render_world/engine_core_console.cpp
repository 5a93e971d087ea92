// The frame's console entries in registration order, and their command handlers.
#include "render_world/engine_core_console.h"

#include <cstdio>

#include "core/console_variables.h"
#include "core/file_system.h"
#include "mesh/mesh_cache.h"
#include "render_world/day_cycle.h"
#include "render_world/engine_switches.h"
#include "render_world/level_environment.h"
#include "render_world/light_sets.h"
#include "render_world/screen_overlays.h"

CTextureRef DebugTexture;
i32 DebugTextureRect[4] = {};
CNarrowString ShowTextureName;

namespace {

// Hands the console's text on as the set's name; LoadEngineResources calls the same loader with
// null at the start.
i32 LoadLightsCommand(const char* name) { return LoadEnvironmentLights(name); }
i32 ReloadEnvironmentCommand() { return ReloadLevelEnvironment(); }

}  // namespace

// Restarts the counter at 255; LoadEngineResources sets it to 0, so a start of the engine cancels
// this.
i32 ShowLogos() {
  LogoCounter = 255;
  return 1;
}

// Parses the name and four numbers, then attaches the texture only if all five were read and the
// file is known. For example, "a.tex 10, 20, 110, 84" reads five items and fills the rectangle
// with those numbers. The name ends at the first white space, so it cannot contain a space, and a
// comma straight after it would become part of it.
i32 ShowTextureRect(const char* text) {
  char name[kConsoleNameSize] = {};
  i32 rect[4] = {};
  // The width of 259 leaves one byte for the terminator, so kConsoleNameSize must be at least 260.
  // Null text counts as nothing read.
  const i32 read = text ? std::sscanf(text, "%259s %d, %d, %d, %d", name, &rect[0], &rect[1], &rect[2], &rect[3]) : 0;
  // The rectangle is overwritten even when the command fails, with zeros for numbers not read:
  // "a.tex 10, 20" leaves 10, 20, 0, 0 and returns 0.
  for (i32 i = 0; i < 4; ++i) DebugTextureRect[i] = rect[i];
  // A stamp of 0 means the file system does not know the name. The count is tested first, so an
  // incomplete command never asks for the file.
  if (read >= 5 && FileSystem().GetFileStamp(name) != 0) {
    DebugTexture.Attach(CTexture::GetByName(name, 1, nullptr));
    return 1;
  }
  // A failed command also takes away the texture shown by an earlier one.
  DebugTexture.Release();
  return 0;
}

// Null becomes the empty name, which turns the display off. The name is not checked here.
void ShowTexture(const char* name) { ShowTextureName = name ? name : ""; }

// Works in three steps whose order matters: empty every slot, release the preloaded list, then
// load. Loading inside the first loop would fetch a mesh while later slots and the list still held
// theirs.
void ReloadStatusMeshes() {
  CNarrowString names[kStatusMeshCount];
  for (i32 i = 0; i < kStatusMeshCount; ++i) {
    names[i] = kStatusMeshNames[i];
    StatusMeshes[i].Release();
  }
  preloadedMeshes->ReleaseMeshList();
  // Slot i gets the mesh of name i again, so the fixed indices such as kScreamStatusMesh stay
  // valid.
  for (i32 i = 0; i < kStatusMeshCount; ++i) StatusMeshes[i].Attach(CMesh::GetByName(names[i].Text(), -1));
}

namespace {

constexpr CConsoleVariableRow kEngineCoreEntries[] = {
    {"ShowLogos", ShowLogos, "shows the logos again"},
    {"ShowTextureRect", ShowTextureRect, "draws a texture file over the frame: name x, y, w, h"},
    {"FastDayCycle", FastDayCycle, "1 runs the day's light cycle fast", 0, 1},
    {"DrawSilhouetteShadows", DrawSilhouetteShadows, "1 draws the objects' silhouette shadows", 0,
     1},
    {"ShowHealthBars", ShowHealthBars, "1 shows the selected objects' health bars", 0, 1},
    {"ShowStockBars", ShowStockBars, "1 shows the selected objects' stock bars", 0, 1},
    {"ShowSelectionSwitch3", ShowSelectionSwitch3,
     "the selection markers' third switch, kept for settings files", 0, 1},
    {"ShowAmmoAndTypeIcons", ShowAmmoAndTypeIcons,
     "1 shows the selected objects' ammunition and type icons", 0, 1},
    {"ShowCrewPips", ShowCrewPips, "1 shows the selected objects' crew pips", 0, 1},
    {"ShowExperience", ShowExperience, "1 shows the selected objects' experience", 0, 1},
    {"ShowHitMarkers", ShowHitMarkers, "1 marks the objects that were hit", 0, 1},
    {"HitMarkerTicks", HitMarkerTicks, "the ticks a hit marker stays, -1 to 1000", -1, 1000},
    {"ShowServiceMarkers", ShowServiceMarkers, "1 marks the objects being serviced", 0, 1},
    {"ServiceMarkerTicks", ServiceMarkerTicks, "the ticks a service marker stays, -1 to 1000", -1,
     1000},
    {"PickObjects", PickObjects, "1 picks the object under the cursor while drawing", 0, 1},
    {"TextureStressCount", TextureStressCount,
     "textures made, bound and released every frame, 0 to 100", 0, 100},
    {"ShowEngineStatistics", ShowEngineStatistics, "shows the renderer's statistics of the frame"},
    {"MeshShadows", MeshShadows, "1 draws the meshes' shadows", 0, 1},
    {"SoftwareCursor", SoftwareCursor, "1 draws the cursor into the frame", 0, 1},
    {"CursorMagnifier", CursorMagnifier,
     "0 off, else how many times the cursor is enlarged, 1 to 4", 0, 4},
    {"RaisedShadowHeight", RaisedShadowHeight,
     "the height a raised object's shadow is drawn at, 0 to 1", 0.0f, 1.0f},
    {"MeshSpots", MeshSpots, "1 draws the meshes' light spots", 0, 1},
    {"CursorOverride", CursorOverride, "-1 none, else the code of the cursor drawn always", -1,
     100},
    {"TintViews", TintViews, "1 tints the game views", 0, 1},
    {"ReloadStatusMeshes", ReloadStatusMeshes, "loads the status meshes anew"},
    {"ForcedObjectDirection", ForcedObjectDirection,
     "-1 none, else the direction every object is drawn in", -1, 255},
    {"DialogFrameMode", DialogFrameMode, "1 draws only the dialogs over the last frame", 0, 1},
    {"ShowShadowAreas", ShowShadowAreas, "1 shows the shadows' areas", 0, 1},
    {"ShowTransparentObjects", ShowTransparentObjects, "1 draws the transparent objects", 0, 1},
    {"SortTransparentObjects", SortTransparentObjects,
     "1 sorts the transparent objects by distance", 0, 1},
    {"TwoPassTransparency", TwoPassTransparency, "1 draws the transparent objects in two passes", 0,
     1},
    {"GroundShadows", GroundShadows, "1 draws the shadows on the ground", 0, 1},
    {"ScreenShadows", ScreenShadows, "1 draws the shadows in screen space", 0, 1},
    {"ShowBannerTexture", ShowBannerTexture, "1 shows the players' banner texture", 0, 1},
    {"ShowTexelTest", ShowTexelTest, "1 draws the texel test pattern", 0, 1},
    {"ShowSideColorTexture", ShowSideColorTexture, "1 binds the side colour texture on the objects",
     0, 1},
    {"CursorSize", CursorSize, "the cursor's size in pixels; 0 from the screen width", 0, 256},
    {"ShowTexture", ShowTexture, "draws the named texture over the frame"},
    {"DetailNearDistanceSq", DetailNearDistanceSq,
     "the squared distance beyond which objects take their middle detail"},
    {"DetailFarDistanceSq", DetailFarDistanceSq,
     "the squared distance beyond which objects take their lowest detail"},
    {"LoadEnvironmentLights", LoadLightsCommand, "loads the named light set"},
    {"ReloadLevelEnvironment", ReloadEnvironmentCommand, "reads the level's environment anew"},
};
// Adding or removing a row fails to compile until the count in the header is changed with it.
static_assert(std::size(kEngineCoreEntries) == kEngineCoreConsoleEntryCount);

}  // namespace

// A result below kEngineCoreConsoleEntryCount means that a row was refused and those after it are
// absent: if the third is refused, the result is 2.
i32 RegisterEngineCoreConsoleEntries() { return RegisterConsoleVariables(kEngineCoreEntries); }
