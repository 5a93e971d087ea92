// The level viewer's scene: the session fixture's shaped mission started on a GL device,
// offscreen or on a window, its ground drawn as flat-shaded screen triangles through the camera
// of view 0, lit by the day cycle over the fog colour, in the batch view through the terrain
// batch set, in the terrain view through the terrain's own frame, or through the game's own
// frame over every view. Keys move the camera through its input calls.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/types.h"
#include "platform/window.h"
#include "render/screen_vertex.h"
#include "data_writers/png_image.h"

class CMapObject;
class CMesh;

namespace level_view {

inline constexpr u32 kViewWidth = 640;
inline constexpr u32 kViewHeight = 480;
// Ticks one press of T moves the time of day on: a sixteenth of a day.
inline constexpr u32 kTimeStep = 1024;

struct CFrameFigures {
  u32 drawCalls = 0;
  u32 triangles = 0;
};

class CLevelViewScene {
 public:
  CLevelViewScene();
  ~CLevelViewScene();
  CLevelViewScene(const CLevelViewScene&) = delete;
  CLevelViewScene& operator=(const CLevelViewScene&) = delete;

  // Writes the fixture, starts its mission and makes the device, offscreen for window 0, else
  // on that window's client area (640 x 480), where each frame is presented; false with a reason.
  bool Start(platform::WindowHandle window = 0);
  const char* FailureReason() const { return reason; }

  // The game's tick counter, which sets the time of day.
  void SetTick(u32 tick);
  u32 Tick() const;
  // W A S D scroll, + - zoom, Q E turn, R F tilt, T advances the time; false for other keys.
  bool Press(char key);
  // One frame's smoothing over frameTicks logic ticks.
  void Smooth(float frameTicks);
  // The ground triangles of the view, built on the CPU; no device needed.
  CFrameFigures BuildFrame();
  // The screen triangles the last BuildFrame made, three vertices each.
  const std::vector<ScreenVertex>& BuiltVertices() const;
  // BuildFrame, then clears to the fog colour and draws; the figures of the frame. With
  // capture the back buffer is read back for Capture. On a window the frame is presented.
  CFrameFigures DrawFrame(bool capture = true);
  // The batch view: every cell of world 0 a Terrain-kind cell of the terrain batch set, built
  // on the CPU (no device needed); triangles counts two a cell.
  CFrameFigures BuildBatches();
  // BuildBatches, then clears to the fog colour and draws them, one call a batch.
  CFrameFigures DrawBatchFrame(bool capture = true);
  // The terrain view: the terrain's own frame, its cell batches drawn through the shader path
  // with the fixture's effects over the fog colour; drawCalls counts one a batch.
  CFrameFigures DrawTerrainFrame(bool capture = true);
  // The game's own frame over the terrain view's level: every view of the running game, the
  // main view last over the whole screen, then the interface; drawCalls counts the terrain's
  // batches, triangles stays 0. The frame is presented on a window.
  CFrameFigures DrawGameFrame(bool capture = true);
  // A second view of the game at rect (left, top, right, bottom), its own camera looking at
  // cell (x, y) from the main camera's distance and angles; drawn before the main view.
  void AddSecondaryView(const i32 rect[4], float x, float y);
  // Only view 0 again.
  void RemoveSecondaryViews();
  // The camera of view 0 on the underground layer, or back on the ground.
  void SetUnderground(bool underground);
  // The camera of view 0 looking at cell (x, y) of the level.
  void MoveCamera(float x, float y);
  // A map object of world 0 standing on the ground at cell (x, y), facing direction (256 a
  // turn), drawn with mesh at every distance, timeLeft ticks left of a life of lifetime ticks
  // (what an effect it shows follows); the scene holds it until it ends. Null without a world.
  CMapObject* AddObject(CMesh* mesh, float x, float y, u8 direction, i32 lifetime = 1, i32 timeLeft = 0);
  // The life of an object AddObject made.
  void SetObjectLife(CMapObject* object, i32 lifetime, i32 timeLeft);
  // Moves the water's clock on by ms: the next frame runs the steps due (15 a second).
  void RunWater(u32 ms);
  // The back buffer of the last captured frame.
  testing_support::RgbImage Capture() const;

 private:
  // Clears to the fog colour, draws, captures when asked and ends the frame; draw's calls.
  u32 DrawOnFog(bool capture, const std::function<u32()>& draw);

  struct CState;
  std::unique_ptr<CState> state;
  const char* reason = "";
};

}  // namespace level_view
