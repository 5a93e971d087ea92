// Draws the session fixture's shaped level as the camera of view 0 sees it and writes the
// frame as a PNG. Usage: level_view [keys] [out.png]; keys are pressed in order, one frame
// apart: W A S D scroll, + - zoom, Q E turn, R F tilt, T advances the time of day.
#include <cstdio>
#include <string>

#include "level_view/level_view_scene.h"

int main(int argc, char** argv) {
  const std::string keys = argc > 1 ? argv[1] : "";
  const std::string out = argc > 2 ? argv[2] : "level_view.png";
  level_view::CLevelViewScene scene;
  if (!scene.Start()) {
    std::fprintf(stderr, "level_view: %s\n", scene.FailureReason());
    return 1;
  }
  scene.SetTick(0x1800);
  for (char key : keys) {
    scene.Press(key);
    scene.Smooth(1.0f);
    scene.DrawFrame();
  }
  scene.Smooth(1.0f);
  const level_view::CFrameFigures figures = scene.DrawFrame();
  const testing_support::RgbImage image = scene.Capture();
  if (!testing_support::WritePngFile(out, image)) {
    std::fprintf(stderr, "level_view: %s could not be written\n", out.c_str());
    return 1;
  }
  std::printf("%s: tick %u, %u triangles in %u draw calls\n", out.c_str(), scene.Tick(), figures.triangles,
              figures.drawCalls);
  return 0;
}
