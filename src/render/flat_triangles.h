// Flat-coloured screen triangles without a texture, depth-tested and unculled: the pictures
// the developer tools draw straight onto the device. Main thread, inside a frame.
#pragma once

#include <vector>

#include "render/screen_vertex.h"

// Three vertices a triangle, each in its diffuse colour; nothing for an empty list. The draw
// calls made, 0 or 1.
u32 DrawFlatTriangles(const std::vector<ScreenVertex>& vertices);
