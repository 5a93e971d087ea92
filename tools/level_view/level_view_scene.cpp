/*
 * Starts a mission from a fixture written into temporary folders, makes a GL device for it and
 * draws the level in one of four ways. Start has to succeed before a frame can be drawn; after it
 * the tick, the keys and the smoothing change the running session and its cameras, and the next
 * draw call shows the result. The flat, batch and terrain views share DrawOnFog, while the game
 * view runs the game's whole frame. Much of what the scene touches is global to the process, so
 * the destructor puts back what Start and the draw calls replaced.
 */
#include "level_view/level_view_scene.h"

#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <cstring>
#include <optional>

#include "app/debug_commands.h"
#include "app/game_modes.h"
#include "app/game_session.h"
#include "app/game_start.h"
#include "app/service_directory.h"
#include "core/base_objects.h"
#include "core/cpu_clock.h"
#include "core/file_system.h"
#include "core/random.h"
#include "gamedata/block_grid.h"
#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "hud/interface_manager.h"
#include "level_view/level_batch_view.h"
#include "level_view/level_terrain_view.h"
#include "level_view/level_view_shading.h"
#include "level_view/terrain_fixture_files.h"
#include "mesh/camera.h"
#include "mesh/camera_motion.h"
#include "mesh/camera_settings.h"
#include "mesh/mesh.h"
#include "mesh_view/mesh_view_scene.h"
#include "objects/map_object.h"
#include "platform/clock.h"
#include "platform/gfx_device.h"
#include "render/display_device_list.h"
#include "render/engine_setup.h"
#include "render/flat_triangles.h"
#include "render/frame_statistics.h"
#include "render/frame_time_ring.h"
#include "render/render_device.h"
#include "render/render_driver.h"
#include "render/render_state.h"
#include "render/screen_vertex.h"
#include "render/water_resources.h"
#include "players/hidden_blocks.h"
#include "render_world/day_cycle.h"
#include "render_world/frame_render.h"
#include "render_world/light_sets.h"
#include "render_world/visible_objects.h"
#include "session_fixture/session_fixture.h"
#include "terrain/surface_textures.h"
#include "terrain/terrain_batch_sets.h"
#include "terrain/terrain_core.h"
#include "terrain/water_simulation.h"
#include "support/wd_archive_writer.h"

namespace level_view {

namespace gfx = platform::gfx;

namespace {

// The temporary configuration holds the data path and the output folder under this key, so the
// file system works in the scene's own folders.
constexpr const char* kFileSystemKey = "Software\\Carrowmede\\Kestrelbane\\BaseGame\\FileSystem";

// The scene light on the triangle's normal, times the base colour.
u32 LitColour(const float base[3], const float a[3], const float b[3], const float c[3]) {
  // The normal is the cross product of two edges, so the corner order decides which way it points.
  // Corners (0,0,0), (1,0,0), (0,1,0) give u = (1,0,0), v = (0,1,0) and n = (0,0,1), straight up.
  // Its length is not reduced to one here.
  const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  return ShadedColour(base, n);
}

// All three corners beyond one edge of the view: nothing of the triangle shows.
bool OutsideView(const float* a, const float* b, const float* c) {
  const float w = float(kViewWidth);
  const float h = float(kViewHeight);
  // A triangle whose corners lie beyond different edges is kept, since it may still cross the
  // view. A corner exactly on an edge counts as inside.
  return (a[0] < 0.0f && b[0] < 0.0f && c[0] < 0.0f) || (a[0] > w && b[0] > w && c[0] > w) ||
         (a[1] < 0.0f && b[1] < 0.0f && c[1] < 0.0f) || (a[1] > h && b[1] > h && c[1] > h);
}

}  // namespace

// Members are destroyed in reverse order after the scene's destructor body has run, so the
// configuration goes before the temporary folders it names.
struct CLevelViewScene::CState {
  fixture::TempFolder data;
  fixture::TempFolder out;
  std::optional<fixture::TempConfig> config;
  // Null until Start swaps the factory, which tells the destructor that there is nothing to put
  // back.
  GfxSystemFactory previousFactory = nullptr;
  bool started = false;
  u32 waterTime = 1000;  // ms on the water's clock
  // The frame time ring is started afresh once for each scene, before its first game frame.
  bool gameFramesDrawn = false;
  bool device = false;
  // Zero means offscreen; DrawOnFog asks for a present only when a window is set.
  platform::WindowHandle window = 0;
  std::vector<ScreenVertex> vertices;
  std::vector<u32> pixels;
  struct CCornerPoint {
    float world[3];
    float screen[3];
    // False when the projection lands far outside the view; one such corner drops the whole
    // triangle.
    bool shown;
  };
  std::vector<CCornerPoint> ground;
  // Both grids keep their memory between frames. A water entry is written only where the ground is
  // below the sea, so the others may hold values of an earlier frame and must not be read.
  std::vector<CCornerPoint> water;
  CBatchView batchView;
  CTerrainView terrainView;
  // Set once DrawGameFrame has chosen the renderer and the frame window, so that the destructor
  // resets them only then.
  bool gameFrame = false;
  std::vector<CRefPtr<CMapObject>> objects;
  CScreenMetrics screenBefore;
  CDeviceScreen deviceScreenBefore;
};

CLevelViewScene::CLevelViewScene() : state(std::make_unique<CState>()) {}

// Objects and batches go first, then the device, then the globals, and the session and file system
// last. The flags in the state let this run after a Start that stopped halfway.
CLevelViewScene::~CLevelViewScene() {
  // The block lists drop dead entries; the objects go with the scene's references.
  for (CRefPtr<CMapObject>& object : state->objects) object->flags &= ~kFlagInitialized;
  state->objects.clear();
  // The batches give their device buffers back while the device still lives.
  TerrainBatchSet.Init(0, 0);
  CTerrainX::Shutdown();
  // The level's tile texture goes now, not after the texture cache at exit.
  FreeSurfaceData();
  if (state->device) RenderReleaseDevice(0);
  if (state->gameFrame) {
    activeRendererType = 0;
    SetFrameWindow(0);
  }
  if (state->previousFactory) gfxSystemFactory = state->previousFactory;
  // The screen sizes the scene set go with it, for whatever runs after it in this process.
  if (state->device) {
    screenMetrics = state->screenBefore;
    deviceScreen = state->deviceScreenBefore;
  }
  if (state->started)
    session_fixture::Still([] {
      ResetGameForMode(kGameModeFrontEnd);
      GameSession().gameMode = kGameModeFrontEnd;
      return 0;
    });
  ResetVirtualFileSystem();
  platform::ReleaseSimulatedTickCount();
}

// The mission is written and started before the device is made, so a missing device leaves a
// running level behind the false result. A failed step sets the reason and returns at once,
// leaving the undoing to the destructor.
bool CLevelViewScene::Start(platform::WindowHandle window) {
  // The water runs on the scene's own clock and droplets: its first frame steps once from the
  // initial images, further steps only as RunWater asks.
  platform::SetSimulatedTickCount(state->waterTime);
  CWaterSimulation::firstStep = true;
  CrtSeed(1);
  state->config.emplace(std::vector<fixture::RegValue>{{kFileSystemKey, "DataPath", state->data.Game() + "/>"},
                                                       {kFileSystemKey, "OutputDir", state->out.Game()}},
                        std::vector<fixture::RegValue>{});
  session_fixture::BeginSession();
  RegisterServices();
  session_fixture::MissionShape shape;
  shape.name = "Shaped";
  shape.shaped = true;
  const session_fixture::WrittenMission mission = session_fixture::WriteMission(shape);
  if (!mission.ok || !session_fixture::WriteEnvironmentFiles() || !WriteTerrainFixtureFiles()) {
    reason = "the fixture could not be written";
    return false;
  }
  LoadCameraSettings("Interface\\Camera.dat");
  LoadEnvironmentLights(session_fixture::kFixtureLightSet);
  interfaceService->SetDisplayModeSize(i32(kViewWidth), i32(kViewHeight));
  CGameSetup setup;
  session_fixture::FillSetup(setup, mission.missionId, false);
  // Only a result of 1 counts as started. The flag is stored before the world is checked, because
  // a started session has to be reset even when world 0 is missing.
  state->started = session_fixture::Still([&] { return StartGameFromSetup(setup); }) == 1;
  if (!state->started || !worlds[0]) {
    reason = "the fixture's mission did not start";
    return false;
  }
  CCamera::SetViewPosition(30.0f, 30.0f, 30.0f, 3.6f, 1.0f, 0, 1);
  CTerrainX::Startup();

  // The objects' meshes draw through the mesh viewer's effects, loaded with the device, and are
  // placed through the sine tables that the game's start-up builds.
  mesh_view::MountProjectEffects();
  BuildMathTables();
  // The last argument 0 keeps a value the user has already set. Mesa reads the variable when it
  // loads a driver, so it has to be set before the device is made.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  state->previousFactory = gfxSystemFactory;
  gfxSystemFactory = gfx::CreateGlGfxSystem;
  state->window = window;
  // Copied before the device is made and the sizes below are written; the destructor restores them
  // only when there was a device.
  state->screenBefore = screenMetrics;
  state->deviceScreenBefore = deviceScreen;
  state->device = CreateRenderDeviceOfSize(kViewWidth, kViewHeight, window) != 0;
  if (!state->device) {
    reason = "no GL device";
    return false;
  }
  screenMetrics.widthF = float(kViewWidth);
  screenMetrics.heightF = float(kViewHeight);
  // The level started before the device existed: the water makes its targets now, as after
  // a device reset.
  waterResources->CreateDriverResources(256, 256, kWaterStepsPerSecond);
  return true;
}

// Only the clock moves here; the steps run with the next frame that draws the water. At 15 steps a
// second, 200 ms makes three steps due.
void CLevelViewScene::RunWater(u32 ms) {
  state->waterTime += ms;
  platform::SetSimulatedTickCount(state->waterTime);
}

void CLevelViewScene::SetTick(u32 tick) { GameSession().tickCounter = tick; }

u32 CLevelViewScene::Tick() const { return GameSession().tickCounter; }

// Letters count in either case. The false result lets the window loop leave unused keys out of the
// list it prints.
bool CLevelViewScene::Press(char key) {
  switch (key) {
    case 'w': case 'W': CCamera::PushView(0, 0.0f, -1.0f); break;
    case 's': case 'S': CCamera::PushView(0, 0.0f, 1.0f); break;
    case 'a': case 'A': CCamera::PushView(0, -1.0f, 0.0f); break;
    case 'd': case 'D': CCamera::PushView(0, 1.0f, 0.0f); break;
    case '+': CCamera::ZoomView(0, -2.0f); break;
    case '-': CCamera::ZoomView(0, 2.0f); break;
    case 'q': case 'Q': CCamera::RotateView(0, -1.0f); break;
    case 'e': case 'E': CCamera::RotateView(0, 1.0f); break;
    case 'r': case 'R': CCamera::TiltView(0, 1.0f); break;
    case 'f': case 'F': CCamera::TiltView(0, -1.0f); break;
    // From tick 6144 one press leads to 7168, and sixteen presses pass a whole day.
    case 't': case 'T': SetTick(Tick() + kTimeStep); break;
    default: return false;
  }
  return true;
}

void CLevelViewScene::Smooth(float frameTicks) { SmoothCameras(frameTicks); }

CFrameFigures CLevelViewScene::BuildFrame() {
  CFrameFigures figures;
  // Emptied before the early return, so a frame without a view or world leaves no triangles of the
  // frame before.
  state->vertices.clear();
  UpdateEnvironment();
  if (!CCamera::SelectView(0) || !worlds[0]) return figures;
  CCamera::BuildViewProjection();
  const CLevel& level = *worlds[0];
  // Heights are stored in 1/256 of a cell: 640 is 2.5 cells.
  const float sea = float(level.seaLevel) / 256.0f;
  const i32 x0 = level.rect.x0;
  const i32 y0 = level.rect.y0;
  const i32 width = level.rect.x1 - x0;
  const i32 height = level.rect.y1 - y0;
  // Every corner projected once, at its height and, when below the sea, at the sea.
  using CCornerPoint = CState::CCornerPoint;
  std::vector<CCornerPoint>& ground = state->ground;
  std::vector<CCornerPoint>& water = state->water;
  // One point for each cell of the level. A level of 64 by 64 has 4096 corners but only 63 by 63
  // squares between them, at most 7938 triangles.
  ground.resize(size_t(width) * height);
  water.resize(size_t(width) * height);
  auto project = [](CCornerPoint& point, float x, float y, float z) {
    point.world[0] = x, point.world[1] = y, point.world[2] = z;
    // The projection overwrites its arguments, so it works on copies; the world position is still
    // needed for the lighting.
    float sx = x, sy = y, sz = z;
    CCamera::ProjectWorldPoint(sx, sy, sz);
    point.screen[0] = sx, point.screen[1] = sy, point.screen[2] = sz;
    // The limits lie well outside the 640 by 480 view, so triangles crossing its border survive. A
    // coordinate that is not a number fails the comparisons and hides the corner too.
    point.shown = sx > -2000.0f && sy > -2000.0f && sx < 4000.0f && sy < 4000.0f;
  };
  for (i32 y = 0; y < height; ++y)
    for (i32 x = 0; x < width; ++x) {
      const float h = float(cellMaps.altitude[CellIndex(x0 + x, y0 + y)]) / 256.0f;
      project(ground[size_t(y) * width + x], float(x0 + x), float(y0 + y), h);
      if (h < sea) project(water[size_t(y) * width + x], float(x0 + x), float(y0 + y), sea);
    }
  // Both triangles share the diagonal from corner 1 to corner 2 and turn the same way, so on level
  // ground both normals point up.
  static constexpr i32 kTriangles[2][3] = {{0, 1, 2}, {1, 3, 2}};
  // Six vertices a cell is an upper bound, so the vector does not move while it is filled.
  state->vertices.reserve(size_t(width) * height * 6);
  for (i32 y = 0; y + 1 < height; ++y) {
    for (i32 x = 0; x + 1 < width; ++x) {
      // Row by row indices of the four corners: with width 64, x = 3 and y = 2 they are 131, 132,
      // 195 and 196.
      const size_t at[4] = {size_t(y) * width + x, size_t(y) * width + x + 1, size_t(y + 1) * width + x,
                            size_t(y + 1) * width + x + 1};
      bool below = true;
      // A square is water only when all four corners lie below the sea, which also guarantees that
      // its four water points were written this frame. With one corner at or above the sea it is
      // drawn as ground.
      for (size_t i : at) below = below && ground[i].world[2] < sea;
      const std::vector<CCornerPoint>& grid = below ? water : ground;
      const float* base = below ? kWaterColour : TileBaseColour(cellMaps.tile[CellIndex(x0 + x, y0 + y)]);
      for (const auto& triangle : kTriangles) {
        const CCornerPoint* p[3] = {&grid[at[triangle[0]]], &grid[at[triangle[1]]], &grid[at[triangle[2]]]};
        if (!p[0]->shown || !p[1]->shown || !p[2]->shown || OutsideView(p[0]->screen, p[1]->screen, p[2]->screen))
          continue;
        const u32 colour = LitColour(base, p[0]->world, p[1]->world, p[2]->world);
        // Filled in place: a vertex built aside and copied in stalls on store forwarding.
        for (const CCornerPoint* point : p) {
          ScreenVertex& vertex = state->vertices.emplace_back();
          vertex.x = point->screen[0];
          vertex.y = point->screen[1];
          vertex.z = point->screen[2];
          vertex.diffuse = colour;
          vertex.specular = kUnfoggedSpecular;
        }
        ++figures.triangles;
      }
    }
  }
  return figures;
}

// The reference stays valid with the scene, but the next BuildFrame replaces the contents.
const std::vector<ScreenVertex>& CLevelViewScene::BuiltVertices() const { return state->vertices; }

// Without a device the triangles are still built and counted, with no draw calls.
CFrameFigures CLevelViewScene::DrawFrame(bool capture) {
  CFrameFigures figures = BuildFrame();
  figures.drawCalls += DrawOnFog(capture, [&] { return DrawFlatTriangles(state->vertices); });
  return figures;
}

CFrameFigures CLevelViewScene::BuildBatches() {
  CFrameFigures figures;
  UpdateEnvironment();
  if (!CCamera::SelectView(0) || !worlds[0]) return figures;
  CCamera::BuildViewProjection();
  figures.triangles = 2 * state->batchView.Build();
  return figures;
}

CFrameFigures CLevelViewScene::DrawBatchFrame(bool capture) {
  CFrameFigures figures = BuildBatches();
  // Nothing is cleared, presented or captured for an empty set, so the pixels of the last capture
  // stay.
  if (figures.triangles == 0) return figures;
  figures.drawCalls += DrawOnFog(capture, [&] { return state->batchView.Draw(); });
  return figures;
}

CFrameFigures CLevelViewScene::DrawTerrainFrame(bool capture) {
  CFrameFigures figures;
  // Started once, at the first terrain or game frame with a device. This rewrites the level's
  // height layer and tile choice, and the change stays for later frames of any view.
  if (state->device && !state->terrainView.Started()) state->terrainView.Start();
  UpdateEnvironment();
  if (!CCamera::SelectView(0) || !worlds[0]) return figures;
  CCamera::BuildViewProjection();
  state->terrainView.Prepare();
  figures.drawCalls = DrawOnFog(capture, [&] {
    const CTerrainFrame frame = state->terrainView.Draw();
    // Set inside the callback, so the count stays 0 when the frame cannot begin.
    figures.triangles = frame.triangles;
    return frame.batches;
  });
  return figures;
}

// The clocks and the object visibility are replaced only around RenderFrame and put back before
// its result is checked, so a failed frame does not leave them changed.
CFrameFigures CLevelViewScene::DrawGameFrame(bool capture) {
  CFrameFigures figures;
  if (!state->device || !worlds[0]) return figures;
  if (!state->terrainView.Started()) state->terrainView.Start();
  if (!state->gameFrame) {
    // What the engine start does beside making the device, which the scene made already.
    activeRendererType = 3;  // the device's renderer
    SetFrameWindow(platform::GetActiveWindow());
    SizeVisibleObjectLists();
    state->gameFrame = true;
  }
  // The viewer shows the whole level: no block and no object is hidden from the local player.
  std::memset(hiddenBlockMap, 0, sizeof hiddenBlockMap);
  const u32 revealed = showAllObjects;
  showAllObjects = 1;
  // Throws away the count left by earlier draws, so the one taken after the frame holds this
  // frame's batches alone.
  state->terrainView.TakeDrawnBatches();
  // Each frame takes a fifteenth of a second, between the times at which the view distance
  // adapts, so that the picture does not follow the machine's load.
  // The measured frame rate, which paces the rain and snow, keeps the same fifteen a second.
  static u64 steadyNow = 0;
  static u64 steadyStamp = 0;
  u64 (*const clock)() = FrameClock;
  u64 (*const statistics)() = StatisticsClock;
  // Each read moves the clock on by one step: a GetCpuClock value of 3000000 gives 200000000. The
  // factor 1000 is applied in 64 bits before the division. The counters are static because a plain
  // function pointer cannot carry captures.
  FrameClock = [] { return steadyNow += u64(GetCpuClock()) * 1000 / 15; };
  StatisticsClock = [] { return steadyStamp += u64(GetCpuClock()) * 1000 / 15; };
  if (!state->gameFramesDrawn) {
    frameTimeRing = CFrameTimeRing();
    // The static stamp may run on from an earlier scene, so the new ring begins at its present
    // value instead of zero.
    frameTimeRing.stamps[0] = steadyStamp;
    state->gameFramesDrawn = true;
  }
  const bool drawn = RenderFrame(0);
  FrameClock = clock;
  StatisticsClock = statistics;
  showAllObjects = revealed;
  if (!drawn) return figures;
  figures.drawCalls = state->terrainView.TakeDrawnBatches();
  if (capture) {
    // Offscreen the frame's end leaves the back buffer as drawn.
    state->pixels.assign(size_t(kViewWidth) * kViewHeight, 0);
    RenderDriver.RenderCaptureBackBuffer(0, 0, i32(kViewWidth) - 1, i32(kViewHeight) - 1, state->pixels.data());
  }
  return figures;
}

// The new camera starts as a full copy of the main one, then only x and y are given; the -1 values
// leave distance and angles as copied. The view is appended, so with one view present it gets
// index 1.
void CLevelViewScene::AddSecondaryView(const i32 rect[4], float x, float y) {
  const i32 mainCamera = ViewTable.GetSize() > 0 ? ViewTable[0].camera : -1;
  if (mainCamera < 0 || mainCamera >= CameraTable.GetSize()) return;
  const i32 camera = AddCamera();
  CameraTable[camera] = CameraTable[mainCamera];
  CCamera::SetPosition(CameraTable[camera], x, y, -1.0f, -1.0f, -1.0f, 1);
  const i32 view = ViewTable.GetSize();
  ViewTable.SetSize(view + 1);
  CCamera::SetViewRectByIndex(view, rect, camera);
  CCamera::SetViewFlag(view, 1);
}

void CLevelViewScene::RemoveSecondaryViews() {
  if (ViewTable.GetSize() <= 1) return;
  for (i32 view = ViewTable.GetSize() - 1; view >= 1; --view) {
    const i32 camera = ViewTable[view].camera;
    // Camera 0 is kept even if a secondary view names it. The view table is cut only after the
    // loop, which still reads its entries.
    if (camera > 0 && camera < CameraTable.GetSize()) RemoveCamera(camera);
  }
  ViewTable.SetSize(1);
}

namespace {

// Null without a view or when view 0 names no existing camera, so callers have to check.
CCamera* ViewCamera() {
  if (ViewTable.GetSize() == 0) return nullptr;
  const i32 camera = ViewTable[0].camera;
  return camera >= 0 && camera < CameraTable.GetSize() ? &CameraTable[camera] : nullptr;
}

}  // namespace

void CLevelViewScene::SetUnderground(bool underground) {
  CCamera* camera = ViewCamera();
  if (camera == nullptr) return;
  // The layer is changed first, so that the position call after it already works on the new one.
  camera->layer = underground ? 1 : 0;
  CCamera::SetPosition(*camera, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, 1);
}

void CLevelViewScene::MoveCamera(float x, float y) {
  if (CCamera* camera = ViewCamera()) CCamera::SetPosition(*camera, x, y, -1.0f, -1.0f, -1.0f, 1);
}

namespace {

// A plain map object whose meshes the scene chooses.
class CViewedObject final : public CMapObject {
 public:
  using CGeneric::SetMesh;
  // The two figures stand still until SetObjectLife changes them, so an effect that follows them
  // does not advance by itself.
  i32 GetTotalTicks() override { return lifetime; }
  i32 GetRemainingTicks() override { return timeLeft; }
  i32 lifetime = 1;
  i32 timeLeft = 0;
};

}  // namespace

// The scene keeps a reference until its destructor runs; the returned pointer is for use within
// that time.
CMapObject* CLevelViewScene::AddObject(CMesh* mesh, float x, float y, u8 direction, i32 lifetime, i32 timeLeft) {
  if (!worlds[0] || mesh == nullptr) return nullptr;
  CRefPtr<CMapObject> object;
  CViewedObject* made = new CViewedObject;
  object.Attach(made);
  made->flags |= kFlagInitialized;
  // Positions are in 1/256 of a cell: x = 10.5 becomes 2688. Sixteen bits reach just short of cell
  // 256, so coordinates have to stay from 0 to below that.
  made->position = {u16(x * 256.0f), u16(y * 256.0f), 0};
  made->angles.values[0] = direction;
  made->visibleMask = 0xFFFF;
  made->lifetime = lifetime;
  made->timeLeft = timeLeft;
  for (i32 variant = 0; variant < 3; ++variant) made->SetMesh(variant, mesh);
  made->ConformToTerrain(made->position, made->angles, 0, 1, 1, mesh);  // level, at its ground height
  // A block is four cells on a side: cell (10, 7) lies in block (2, 1).
  AddToObjectList(blockGrid[BlockIndex(i32(x) / 4, i32(y) / 4)], made);
  state->objects.push_back(object);
  return made;
}

void CLevelViewScene::SetObjectLife(CMapObject* object, i32 lifetime, i32 timeLeft) {
  if (!object) return;
  // The cast is unchecked, so the object has to be one that AddObject returned; null is ignored
  // above.
  auto* viewed = static_cast<CViewedObject*>(object);
  viewed->lifetime = lifetime;
  viewed->timeLeft = timeLeft;
}

u32 CLevelViewScene::DrawOnFog(bool capture, const std::function<u32()>& draw) {
  if (!state->device) return 0;
  CColor fog;
  // The environment's colour parts are scaled by 255 for the clear colour: 0.5 becomes 127.5.
  fog.red = environmentState.fogColor[0] * 255.0f;
  fog.green = environmentState.fogColor[1] * 255.0f;
  fog.blue = environmentState.fogColor[2] * 255.0f;
  fog.alpha = 255.0f;
  // When the frame cannot begin, the callback does not run and no frame is ended.
  if (!RenderDriver.RenderBeginFrame(&fog, 1)) return 0;
  const u32 drawCalls = draw();
  if (capture) {
    state->pixels.assign(size_t(kViewWidth) * kViewHeight, 0);
    // The corners are inclusive, hence 639 and 479 for 307200 pixels. The read comes before the
    // frame ends, while the back buffer still holds what was drawn.
    RenderDriver.RenderCaptureBackBuffer(0, 0, i32(kViewWidth) - 1, i32(kViewHeight) - 1, state->pixels.data());
  }
  RenderDriver.RenderEndFrame(state->window != 0 ? 1 : 0);
  return drawCalls;
}

// A draw with capture off leaves these pixels alone, so the image can be older than the last
// frame.
testing_support::RgbImage CLevelViewScene::Capture() const {
  return testing_support::ImageOfPixels(state->pixels, kViewWidth, kViewHeight);
}

}  // namespace level_view
