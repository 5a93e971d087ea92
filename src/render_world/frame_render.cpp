// The game frame over the views, the interface and the overlays, and its time ring.
#include "render_world/frame_render.h"

#include <algorithm>

#include "core/cpu_clock.h"
#include "core/processor.h"
#include "core/random.h"
#include "gamedata/session_state.h"
#include "mesh/camera.h"
#include "mesh/drawing_state.h"
#include "mesh/mesh.h"
#include "platform/keyboard.h"
#include "render/color_values.h"
#include "render/debug_text.h"
#include "render/engine_settings.h"
#include "render/engine_setup.h"
#include "render/frame_capture.h"
#include "render/render_device.h"
#include "render/render_driver.h"
#include "render/render_engine.h"
#include "render/render_state.h"
#include "render/render_state_slots.h"
#include "render/shader_effects.h"
#include "render/texture_calibration.h"
#include "render/transparency_queue.h"
#include "render_world/day_cycle.h"
#include "render_world/effect_layers.h"
#include "render_world/engine_core_console.h"
#include "render_world/engine_switches.h"
#include "render_world/frame_interface.h"
#include "render_world/engine_statistics.h"
#include "render_world/shadow_passes.h"
#include "render_world/front_end_colours.h"
#include "render_world/level_environment.h"
#include "render_world/object_passes.h"
#include "render_world/player_banners.h"
#include "render_world/screen_overlays.h"
#include "render_world/selection_markers.h"
#include "render_world/software_cursor.h"
#include "render_world/visible_objects.h"
#include "terrain/render_options.h"
#include "terrain/terrain_core.h"
#include "terrain/terrain_decals.h"
#include "terrain/visible_cells.h"
#include "ui/input_system.h"

// Draws one frame and adapts the terrain's view distance to the time frames take. RenderFrame
// takes the clear colour from the first selectable view, begins the scene, draws the secondary
// views and then the main view, lays the interface and overlays over them and presents. Passes run
// through the FrameSteps table while most device state goes straight to RenderDriver, so the state
// calls between the steps belong to the order. The pick travels as one counted reference from the
// visible-object pass through markers and cursor to PickedObject.
u64 (*FrameClock)() = ReadTimeStampCounter;
// At most three of the four entries are in use, so equal indexes mean an empty ring. After three
// frames write is 3 and read 0; the adaptation compares entries 0 to 2 and moves read to 1.
float FrameTimes[4] = {};
u32 FrameTimeWrite = 0;
u32 FrameTimeRead = 0;
i32 CameraShakeRequest = 0;
i32 MainViewIndex = 0;

// The lambdas capture nothing, so they convert to plain function pointers. Those on frameInterface
// look the slot up when the step runs, so an interface installed later is the one asked.
CFrameSteps DefaultFrameSteps() {
  CFrameSteps steps;
  steps.setViewport = RenderSetViewport;
  steps.updateEnvironment = UpdateEnvironment;
  steps.loadMesh = CMesh::GetByName;
  steps.prepareTerrainView = CTerrainX::PrepareFrame;
  steps.collectVisibleObjects = CollectVisibleObjects;
  steps.drawTerrainPass = CTerrainX::Draw;
  steps.drawEffectLayers = DrawEffectLayers;
  steps.drawVisibleObjects = DrawVisibleObjects;
  steps.drawQueuedTerrainBatches = CTerrainX::DrawEffectQuads;
  steps.clearQueuedTerrainBatches = CTerrainX::ResetEffectQuads;
  steps.drawTerrainView = [] { CTerrainX::DrawCellMarkers(frameInterface->IsEdgeGridKeyHeld()); };
  steps.setCullMode = [](u32 mode) { RenderSetCullMode(mode); };
  steps.drawObjectLights = DrawObjectLights;
  steps.drawTransparencyList = [] { TransparencyQueue.Draw(); };
  steps.clearTransparencyList = [] { TransparencyQueue.Clear(); };
  steps.drawGroundShadows = DrawGroundShadows;
  steps.drawScreenShadows = DrawScreenShadows;
  steps.drawQueuedLitBatches = CTerrainX::DrawOverlayBatches;
  steps.clearQueuedLitBatches = CTerrainX::ResetOverlayBatches;
  steps.drawTransparentObjects = DrawTransparentObjects;
  steps.drawSelectionMarkers = DrawSelectionMarkers;
  steps.drawRainDrops = CTerrainX::RenderRain;
  steps.drawSnowflakes = CTerrainX::RenderSnow;
  steps.drawInterface = [] { frameInterface->DrawInterface(); };
  steps.adjustViewDistance = CTerrainX::AdjustViewDistance;
  return steps;
}

CFrameSteps FrameSteps = DefaultFrameSteps();

namespace {

// In seconds. Between 12 and 18 frames a second the view distance is left alone, so it does not
// swing around a single threshold.
constexpr float kSlowFrame = 1.0f / 12.0f;
constexpr float kFastFrame = 1.0f / 18.0f;
constexpr float kShakeScale = 1.0f / 2304.0f;
// Red sits in byte 0, so these are red, green, blue and grey, each with an alpha of 0x40, about a
// quarter.
constexpr u32 kViewTints[4] = {0x400000FF, 0x4000FF00, 0x40FF0000, 0x40404040};

platform::WindowHandle frameWindow = 0;

// Runs once for the scene and again for each view drawn, so a frame with two views moves the stamp
// by three. It tells views apart, not just frames.
void AdvanceSceneStamp() {
  ++SceneStamp;
  RenderFrameNumber = SceneStamp;
}

// Views 0, 1, ... with the main view left out and drawn last.
template <typename Visit>
void ForEachViewInOrder(i32 mainView, Visit visit) {
  const i32 count = ViewTable.GetSize();
  i32 position = 0;
  for (i32 view = 0; view < count; ++view)
    if (view != mainView) visit(view, position++);
  // With three views and mainView 0 the calls are (1, 0), (2, 1), (0, 2). A mainView of -1 matches
  // no index, so the loop visits every view and this call is skipped.
  if (mainView >= 0 && mainView < count) visit(mainView, position);
}

i32 MainView() { return MainViewIndex >= 0 && MainViewIndex < ViewTable.GetSize() ? MainViewIndex : -1; }

bool FogIsBackground() { return GetFogDetail() == 2; }

// Frames a capture writes are not timed: the view distance holds while a capture runs, so what
// it writes does not follow the machine's speed.
void RecordFrameTime(u64 start) {
  // The write index then stays put, leaving fewer than three entries to compare, and
  // AdaptViewDistance returns early.
  if (frameCaptureState.capturing != 0) return;
  if (processorInfo.clock.load() == 0) MeasureCpuClock();
  const u64 ticks = FrameClock() - start;
  // The clock rate counts thousands of ticks a second: at 3000000, a frame of 150000000 ticks
  // gives 0.05 seconds.
  FrameTimes[FrameTimeWrite] = float(double(ticks) / (double(processorInfo.clock.load()) * 1000.0));
  FrameTimeWrite = (FrameTimeWrite + 1) % 4;
}

// The fastest of the last three frames decides, so that one stall does not shorten the view.
// Before three frames were timed nothing changes.
void AdaptViewDistance() {
  if ((FrameTimeWrite - FrameTimeRead + 4) % 4 != 3) return;
  float t = FrameTimes[FrameTimeRead];
  for (u32 k = 1; k < 3; ++k) t = std::min(t, FrameTimes[(FrameTimeRead + k) % 4]);
  // The oldest entry goes before the front-end check. If it stayed, a fourth write would bring the
  // indexes level and the full ring would count as empty.
  FrameTimeRead = (FrameTimeRead + 1) % 4;
  if (sessionState->GameMode() == kGameModeFrontEnd) return;
  if (t > kSlowFrame) {
    // Slower frames cut more: 0.1 seconds takes off 2.5, which ten fast frames win back in steps
    // of 0.25.
    FrameSteps.adjustViewDistance(t * -25.0f);
  } else if (t < kFastFrame && VisibleCells.viewReach == 0) {
    FrameSteps.adjustViewDistance(0.25f);
  }
}

void FillViewBackground(const CCameraView& view) {
  float rgb[3] = {0.0f, 0.0f, 0.0f};
  if (FogIsBackground())
    for (i32 c = 0; c < 3; ++c) rgb[c] = environmentState.fogColor[c];
  u32 colour = 0xFF000000u;
  // The fog colour comes from the level's files: a value out of range (or not a number) would
  // make the conversion undefined, so each channel is held to a byte first.
  for (i32 c = 0; c < 3; ++c) {
    const float scaled = rgb[c] * ColorFullValue;
    // A NaN fails the comparison and becomes 0, as does -5; 300 becomes 255.
    const float channel = scaled >= 0.0f ? std::min(scaled, 255.0f) : 0.0f;
    colour |= u32(i32(channel)) << (8 * c);
  }
  // Depth-tested, so that it spares the rectangles the earlier views protected: filled with the
  // test off, the main view's background would wipe every secondary view drawn before it.
  RenderDriver.RenderUnbindTexture(nullptr);
  RenderDriver.RenderSetDepthFunc(1);
  RenderDriver.RenderDrawQuad(float(view.left), float(view.right), float(view.top), float(view.bottom), 0, 0, 0, 0,
                              colour, depthMapping.farDepth - 0.001f);
}

void ShakeMainCamera(i32 mainView) {
  CCamera* main = ViewCamera(mainView);
  if (!main) return;
  if (main->shake > 0.0f && !sessionState->IsGamePaused() && main->moving == 0) {
    CCamera::MarkViewChanged(mainView);
    const u32 r1 = CrtRand();
    const u32 r2 = CrtRand();
    const float shake = main->shake;
    // The random part runs from -127 to 128, so a shake of 2 moves each axis by at most 256/2304,
    // about 0.11.
    CCamera::SetViewPosition(CurrentCamera.x + float(128 - i32(r2 % 256)) * shake * kShakeScale,
                             CurrentCamera.y + float(128 - i32(r1 % 256)) * shake * kShakeScale, -1.0f, -1.0f, -1.0f,
                             -1, 1);
  }
  // Stored only after the older value was used, so a request acts on the next call. Clearing it
  // lets the shake end unless the effect pass asks again.
  main->shake = float(CameraShakeRequest);
  CameraShakeRequest = 0;
}

void DrawSky(const float eye[3]) {
  if (!SkyMesh && !SkyMeshName.IsEmpty()) {
    // The sky is drawn from the next call on. If the load gives no mesh, the next call asks for it
    // again.
    SkyMesh.Attach(FrameSteps.loadMesh(SkyMeshName.Text(), -1));
    return;
  }
  if (!SkyMesh) return;
  CurrentWorldMatrix = CMatrix{};
  // A quarter turn about z: the mesh's x axis goes to -y and its y axis to x. Row 3 puts the mesh
  // at the eye, so the camera cannot get nearer to the sky.
  CurrentWorldMatrix.m[0][1] = -1.0f;
  CurrentWorldMatrix.m[1][0] = 1.0f;
  CurrentWorldMatrix.m[2][2] = 1.0f;
  for (i32 c = 0; c < 3; ++c) CurrentWorldMatrix.m[3][c] = eye[c];
  CurrentWorldMatrix.m[3][3] = 1.0f;
  ObjectDirection = 0;
  ObjectPitch = 0;
  ObjectBarrelAngle = 0;
  SkyMesh->Render(SkyMesh.Get(), nullptr, 0, 0, 1);
}

void DrawWorldPasses(CRefPtr<CGeneric>* picked) {
  const CFrameSteps& s = FrameSteps;
  s.prepareTerrainView();
  s.collectVisibleObjects(sessionState->GameMode() == kGameModeEditor, 0);
  s.drawTerrainPass(kTerrainDrawGround | kTerrainDrawUnderwater);
  RenderDriver.RenderSetFog(0);
  s.drawEffectLayers(0, 3);
  s.drawVisibleObjects(picked);
  s.drawQueuedTerrainBatches();
  // This queue and the transparency list are both drawn twice in a view. Without the clear, the
  // first batches would come out again in the second round below.
  s.clearQueuedTerrainBatches();
  // Water follows the visible objects, so what stands in it is already in the image.
  s.drawTerrainPass(kTerrainDrawWater);
  s.drawTerrainView();
  s.setCullMode(1);
  s.drawObjectLights();
  s.drawTransparencyList();
  s.clearTransparencyList();
  RenderDriver.RenderSetFog(1);
  // On only for the two shadow passes; it has to be 0 again before the queued lit batches are
  // drawn.
  DecalSwitches.overlayRedraw = 1;
  if (GroundShadows) s.drawGroundShadows();
  if (ScreenShadows) s.drawScreenShadows();
  DecalSwitches.overlayRedraw = 0;
  s.drawQueuedLitBatches();
  s.clearQueuedLitBatches();
  s.setCullMode(1);
  RenderPassFlags |= kPassTrees;
  RenderDriver.RenderSetFog(0);
  s.drawTransparentObjects();
  RenderDriver.RenderSetFog(1);
  RenderPassFlags &= ~kPassTrees;
  RenderDriver.RenderSetFog(0);
  RenderDriver.RenderSetFog(0);
  s.drawEffectLayers(3, 4);
  s.drawEffectLayers(4, 8);
  s.drawEffectLayers(8, 12);
  s.drawQueuedTerrainBatches();
  s.clearQueuedTerrainBatches();
  RenderDriver.RenderSetFog(0);
  s.drawTransparencyList();
  s.clearTransparencyList();
  s.drawSelectionMarkers(picked->Get());
  s.drawRainDrops();
  s.drawSnowflakes();
}

// Writes a near depth of 0.001 over the whole rectangle while the colour, with alpha 0, leaves the
// image as it is. The test is off so that the quad reaches every pixel, and on again afterwards,
// so the depth-tested drawing of later views fails here.
void ProtectSecondaryView(const CCameraView& view) {
  RenderDriver.RenderUnbindTexture(nullptr);
  RenderDriver.RenderSetAlphaBlend();
  RenderDriver.RenderSetDepthFunc(0);
  RenderDriver.RenderSetDepthWrite(1);
  RenderDriver.RenderDrawSprite(float(view.left), float(view.right), float(view.top), float(view.bottom), 0, 0, 0, 0,
                                0, 0.001f);
  RenderDriver.RenderSetDepthFunc(1);
  RenderDriver.RenderDisableBlend();
}

// The colour follows the drawing position, not the view's index, and a fifth view gets none. The
// depth of 0.0005 lies in front of the 0.001 that ProtectSecondaryView leaves, or the tint would
// fail the depth test in secondary views.
void TintView(const CCameraView& view, i32 position) {
  RenderDriver.RenderUnbindTexture(nullptr);
  RenderDriver.RenderSetAlphaBlend();
  if (position < 4)
    RenderDriver.RenderDrawQuad(float(view.left), float(view.right), float(view.top), float(view.bottom), 0, 0, 0,
                                0, kViewTints[position], 0.0005f);
}

void DrawView(i32 view, i32 mainView, bool& first, CRefPtr<CGeneric>* picked) {
  ViewTextureCount = 0;
  AdvanceSceneStamp();
  FrameSteps.updateEnvironment();
  const CCameraView& rect = CurrentView;
  // The cursor position counts eighths of a pixel: 800 is pixel 100. Right and bottom edges are
  // exclusive, so two adjoining views never both claim the cursor.
  const i32 cx = InputCursorPos.x / 8, cy = InputCursorPos.y / 8;
  if (cx >= rect.left && cx < rect.right && cy >= rect.top && cy < rect.bottom) {
    CTerrainX::BeginCursorPick();
    CursorInView = 1;
  } else {
    CursorInView = 0;
    CTerrainX::EndCursorPick();
  }
  const i32 area[4] = {rect.left, rect.top, rect.right, rect.bottom};
  FrameSteps.setViewport(area, 0.0f, 1.0f);
  float fog[3];
  for (i32 c = 0; c < 3; ++c) fog[c] = environmentState.fogColor[c] * ColorFullValue;
  RenderDriver.RenderSetFogColor(fog);
  ShakeMainCamera(mainView);
  // The first view drawn needs no fill: BackgroundColour walks the views in the same order, so
  // RenderBeginFrame already got this view's colour.
  if (!first) FillViewBackground(rect);
  first = false;
  FrameSteps.clearTransparencyList();
  RenderPassFlags |= kPassSky;
  float eye[3];
  CCamera::GetEyePosition(eye[0], eye[1], eye[2]);
  // Without depth writes the sky, although centred on the eye, hides nothing that is drawn after
  // it.
  RenderDriver.RenderSetDepthWrite(0);
  RenderDriver.RenderSetTextureAddress(0);
  DrawSky(eye);
  RenderDriver.RenderSetTextureAddress(1);
  RenderDriver.RenderSetDepthWrite(1);
  RenderPassFlags &= ~kPassSky;
  DrawWorldPasses(picked);
  // The lists belong to one view and are emptied only after its last pass; the next view collects
  // its own.
  EmptyVisibleObjectLists();
  RenderDriver.RenderSetFog(0);
  if (view != mainView) ProtectSecondaryView(rect);
}

void DrawViews(CRefPtr<CGeneric>* picked) {
  const i32 mainView = MainView();
  bool first = true;
  ForEachViewInOrder(mainView, [&](i32 view, i32 position) {
    if (CCamera::SelectView(view) != 1) return;
    DrawView(view, mainView, first, picked);
    if (TintViews) TintView(CurrentView, position);
  });
  RenderDriver.RenderSetDepthFunc(1);
  RenderDriver.RenderDisableBlend();
  CCamera::SelectView(mainView);
  const i32 full[4] = {0, 0, i32(deviceScreen.width), i32(deviceScreen.height)};
  FrameSteps.setViewport(full, 0.0f, 1.0f);
}

// The first selectable view's fog, when the game draws views over a fog background.
CColor BackgroundColour() {
  CColor background{0.0f, 0.0f, 0.0f, 1.0f};
  const i32 mainView = MainView();
  bool found = false;
  ForEachViewInOrder(mainView, [&](i32 view, i32) {
    // The walk cannot be broken off, so later visits return before SelectView. That leaves the
    // found view selected for updateEnvironment below.
    if (found || CCamera::SelectView(view) != 1) return;
    found = true;
  });
  if (!found) return background;
  FrameSteps.updateEnvironment();
  if (sessionState->GameMode() < kGameModeFrontEnd && mainView >= 0 && FogIsBackground()) {
    background.red = environmentState.fogColor[0];
    background.green = environmentState.fogColor[1];
    background.blue = environmentState.fogColor[2];
  }
  CCamera::SelectView(mainView);
  return background;
}

void DrawTextureStress() {
  for (i32 i = 0; i < TextureStressCount; ++i) {
    CTextureRef texture;
    texture.Attach(CTexture::Create(64, 64, 1, 0, nullptr, -1));
    if (texture) texture->Bind(0);
  }
}

void PrintCursorCell() {
  const CCursorCell& cell = CTerrainX::CursorCell();
  if (platform::IsKeyDown(platform::kVkShift))
    DebugTextPrintAt(3, 8, "X,Y=0x%X,0x%X      ", cell.x, cell.y);
  else
    DebugTextPrintAt(3, 8, "X,Y=%d,%d      ", cell.x, cell.y);
  DebugTextPrintAt(30, 35, "NumEffectChanges=%d", i32(ShaderEffectChangeCount));
  DrawDebugText();
  FrameSteps.setCullMode(1);
}

void DrawDebugTextures() {
  if (DebugTexture) {
    DebugTexture->Bind(0);
    RenderDriver.RenderSetAlphaBlend();
    RenderDriver.RenderDrawSprite(float(DebugTextureRect[0]), float(DebugTextureRect[2]), float(DebugTextureRect[1]),
                                  float(DebugTextureRect[3]), 0, 1.0f, 0, 1.0f, 0xFFFFFFFF, 0.001f);
  }
  if (!ShowTextureName.IsEmpty()) {
    CTextureRef texture;
    texture.Attach(CTexture::GetByName(ShowTextureName.Text(), 1, nullptr));
    if (texture) {
      texture->Bind(0);
      RenderDriver.RenderSetFiltering(0);
      RenderDriver.RenderDrawSprite(0, 256, 0, 256, 0, 1.0f, 0, 1.0f, 0xFFFFFFFF, 0.001f);
      RenderDriver.RenderSetFiltering(1);
    }
  }
  if (ShowTexelTest) DrawTexelTestPattern();
  if (ShowBannerTexture && PlayerBannerTexture) {
    const float a = textureAdjust.xyLeft[1], b = textureAdjust.xyRight[1];
    const float c = textureAdjust.uvLeft[1], d = textureAdjust.uvRight[1];
    const float depth = deviceCaps.alwaysDepthAvailable ? 0.001f : 0.5f;
    for (u32 k = 0; k < 16; ++k) {
      PlayerBannerTexture->Bind(k * 4096);
      // Tiles of 32 pixels on a grid of 64, four to a row: k = 5 gives x = 64 and y = 64, so its
      // tile starts at 164, 164 before the adjustment.
      const float x = float(64 * (k % 4)), y = float(64 * (k / 4));
      RenderDriver.RenderDrawQuad(100 + x + a, 132 + x + b, 100 + y + a, 132 + y + b, c, 1 + d, c, 1 + d, 0xFFFFFFFF,
                                  depth);
    }
  }
}

void DrawInterfaceAndOverlays(CRefPtr<CGeneric>& picked) {
  DrawTextureStress();
  ViewTextureCount = 0;
  RenderPassFlags |= kPassNoFog;
  FrameSteps.drawInterface();
  RenderPassFlags &= ~kPassNoFog;
  PrintCursorCell();
  if (SoftwareCursor) DrawSoftwareCursor(picked.Get());
  // Assigned even when nothing was picked, so a pick from an earlier frame does not linger.
  PickedObject = picked;
  DrawStartupLogos();
  DrawDebugTextures();
}

bool DrawDialogFrame(u64 start) {
  AdvanceSceneStamp();
  const CColor keep{0.0f, 0.0f, 0.0f, 0.0f};
  // The 0, where RenderFrame passes 1, keeps the last image under the interface.
  if (RenderDriver.RenderBeginFrame(&keep, 0) == 0) {
    RecordFrameTime(start);
    return false;
  }
  FrameSteps.drawInterface();
  if (RenderDriver.RenderFlushVertexBatch) RenderDriver.RenderFlushVertexBatch();
  // Timed before the frame is ended, so waiting for the display does not count as drawing time.
  RecordFrameTime(start);
  RenderDriver.RenderEndFrame(1);
  RenderDriver.RenderClearBatchCache();
  CaptureAviFrame();
  NoteFramePresented();
  return true;
}

}  // namespace

void SetFrameWindow(platform::WindowHandle window) { frameWindow = window; }

bool RenderFrame(i32) {
  if (activeRendererType == 0 || platform::GetActiveWindow() != frameWindow) return false;
  ShaderEffectChangeCount = 0;
  const u64 start = FrameClock();
  if (DialogFrameMode) {
    const bool drawn = DrawDialogFrame(start);
    AdaptViewDistance();
    return drawn;
  }
  const CColor fog = BackgroundColour();
  CalibrateTextureOffsets();
  const float scale = ColorFullValue;
  const CColor background{fog.red * scale, fog.green * scale, fog.blue * scale, 1.0f};
  AdvanceSceneStamp();
  if (RenderDriver.RenderBeginFrame(&background, 1) == 0) {
    RecordFrameTime(start);
    AdaptViewDistance();
    return false;
  }
  if (sessionState->GameMode() == kGameModeStartup) frameEvents->OnSceneBegun();
  NoteSceneBegun();
  UpdateEngineStatistics();
  ReleaseUnusedKeptTextures();
  CursorPosition[0] = float(InputCursorPos.x / 8);
  CursorPosition[1] = float(InputCursorPos.y / 8);
  ApplyFrontEndColours();
  CRefPtr<CGeneric> picked;
  if (sessionState->GameMode() < kGameModeFrontEnd && MainView() >= 0) DrawViews(&picked);
  DrawInterfaceAndOverlays(picked);
  if (RenderDriver.RenderFlushVertexBatch) RenderDriver.RenderFlushVertexBatch();
  RecordFrameTime(start);
  RenderDriver.RenderEndFrame(1);
  RenderDriver.RenderClearBatchCache();
  CaptureAviFrame();
  NoteFramePresented();
  picked.Release();
  // Runs after presenting, so a changed view distance first shows in the next frame.
  AdaptViewDistance();
  return true;
}

void RenderFrameWithDialog(i32 enable, IFrameDialog* dialog) {
  if (enable == 0) {
    SoftwareCursor = 1;
    DialogFrameMode = 0;
    return;
  }
  SoftwareCursor = 0;
  if (DialogFrameMode == 0) {
    // DialogFrameMode is still 0 here, so these are full frames, and with SoftwareCursor off no
    // cursor is frozen into the image. Setting the mode earlier would send them down the dialog
    // path.
    RenderFrame(1);
    RenderFrame(1);
  }
  DialogFrameMode = 1;
  if (dialog) dialog->Show();
  RenderFrame(0);
}
