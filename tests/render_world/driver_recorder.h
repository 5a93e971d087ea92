// Replaces the render-function table's drawing slots with recorders for one test and puts the
// table back afterwards: which images were bound, and the corners of every quad, sprite and
// screen triangle drawn.
#pragma once

#include <string>
#include <vector>

#include "render/render_driver.h"

namespace render_world_test {

// Swaps chosen slots of the global RenderDriver table for lambdas that capture nothing and so find
// their recorder through one static pointer. A bind or unbind changes bound, and a later draw
// copies that into its DrawnShape, which ties the shape to its image. Because the table and the
// pointer are shared, only one recorder may live at a time, and code under test must draw within
// its lifetime. Slots that are not replaced keep their earlier functions.
struct DrawnShape {
  std::string kind;     // "quad", "sprite", "triangle"
  float x[3] = {}, y[3] = {}, z = 0.0f;  // quads and sprites: x0, x1 and y0, y1
  float u[3] = {}, v[3] = {};
  u32 colour = 0;
  const CTextureImage* image = nullptr;  // bound when drawn
};

class DriverRecorder {
 public:
  // The table is copied in the initialiser, before the body overwrites any slot; a later copy
  // would save the recorders themselves.
  DriverRecorder() : saved_(RenderDriver) {
    current() = this;
    RenderDriver.RenderBindTexture = [](CTextureImage* image, u32) {
      current()->bound = image;
      current()->binds.push_back(image);
    };
    // Clears the current image but adds nothing to binds, which lists bind calls only, repeats
    // included.
    RenderDriver.RenderUnbindTexture = [](void*) { current()->bound = nullptr; };
    RenderDriver.RenderDrawQuad = [](float x0, float x1, float y0, float y1, float u0, float u1, float v0, float v1,
                                     u32 colour, float z) { current()->Rect("quad", x0, x1, y0, y1, u0, u1, v0, v1, colour, z); };
    RenderDriver.RenderDrawSprite = [](float x0, float x1, float y0, float y1, float u0, float u1, float v0, float v1,
                                       u32 colour, float z) { current()->Rect("sprite", x0, x1, y0, y1, u0, u1, v0, v1, colour, z); };
    // Both triangle slots drop their per-corner pointer arguments, so a recorded triangle keeps
    // colour 0.
    RenderDriver.RenderDrawTriangleRgba = [](const float* p0, const CColor*, float u0, float v0, const float* p1,
                                             const CColor*, float u1, float v1, const float* p2, const CColor*,
                                             float u2, float v2) { current()->Triangle(p0, p1, p2, u0, v0, u1, v1, u2, v2); };
    RenderDriver.RenderDrawTriangle = [](const float* p0, const float*, float u0, float v0, const float* p1,
                                         const float*, float u1, float v1, const float* p2, const float*, float u2,
                                         float v2) { current()->Triangle(p0, p1, p2, u0, v0, u1, v1, u2, v2); };
    // Keeps just the rectangle; the pixel buffer is left unwritten.
    RenderDriver.RenderCaptureBackBuffer = [](i32 left, i32 top, i32 right, i32 bottom, u32*) {
      current()->captures.push_back({left, top, right, bottom});
    };
  }
  ~DriverRecorder() {
    RenderDriver = saved_;
    current() = nullptr;
  }
  // A copy's destructor would put the table back and clear the pointer while the first recorder
  // was still in use.
  DriverRecorder(const DriverRecorder&) = delete;
  DriverRecorder& operator=(const DriverRecorder&) = delete;

  std::vector<DrawnShape> shapes;
  std::vector<const CTextureImage*> binds;
  std::vector<std::vector<i32>> captures;
  const CTextureImage* bound = nullptr;

 private:
  static DriverRecorder*& current() {
    static DriverRecorder* recorder = nullptr;
    return recorder;
  }
  // Fills two entries of each array; the third stays 0.
  void Rect(const char* kind, float x0, float x1, float y0, float y1, float u0, float u1, float v0, float v1,
            u32 colour, float z) {
    DrawnShape s;
    s.kind = kind;
    s.x[0] = x0, s.x[1] = x1, s.y[0] = y0, s.y[1] = y1;
    s.u[0] = u0, s.u[1] = u1, s.v[0] = v0, s.v[1] = v1;
    s.colour = colour, s.z = z, s.image = bound;
    shapes.push_back(s);
  }
  void Triangle(const float* p0, const float* p1, const float* p2, float u0, float v0, float u1, float v1, float u2,
                float v2) {
    DrawnShape s;
    s.kind = "triangle";
    const float* p[3] = {p0, p1, p2};
    for (int k = 0; k < 3; ++k) s.x[k] = p[k][0], s.y[k] = p[k][1];
    // Depth comes from the first corner alone, so a tilted triangle's other depths are lost.
    s.z = p0[2];
    s.u[0] = u0, s.u[1] = u1, s.u[2] = u2, s.v[0] = v0, s.v[1] = v1, s.v[2] = v2;
    s.image = bound;
    shapes.push_back(s);
  }

  CRenderDriver saved_;
};

}  // namespace render_world_test
