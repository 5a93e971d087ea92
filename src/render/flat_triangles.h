// Flat-coloured screen triangles without a texture, depth-tested and unculled: the pictures
// the developer tools draw straight onto the device. Main thread, inside a frame.
#pragma once

#include <vector>

#include "platform/window.h"
#include "render/screen_vertex.h"

// Three vertices a triangle, each in its diffuse colour; nothing for an empty list. The draw
// calls made, 0 or 1.
u32 DrawFlatTriangles(const std::vector<ScreenVertex>& vertices);

// Creates the device for a display of one 32-bit mode of width x height on window (0:
// offscreen) through the current gfxSystemFactory; 1 when it exists afterwards.
u32 CreateRenderDeviceOfSize(u32 width, u32 height, platform::WindowHandle window);
