// The marker atlases and the cell marker textures of the demo from data/demo/atlases.txt: the
// selection and unit-type atlases as one image each, texel rectangles painted in colours of
// their own so that a picture shows which part of an atlas was drawn, and the symbol and arrow
// textures as one image per frame. Written as texture files ("Textures\<name>.tex").
#pragma once

#include <string>
#include <vector>

#include "demo_data/demo_textures.h"

namespace demo_data {

// The textures the description holds; false with "line N: why" in error.
bool BuildDemoAtlases(const std::string& description, std::vector<DemoTexture>& textures, std::string& error);

}  // namespace demo_data
