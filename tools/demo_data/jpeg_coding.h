// JPEG coding of small pictures for the demo textures, through libjpeg.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace demo_data {

// width x height pixels as 0xRRGGBB, row by row, into a baseline JPEG stream that the game's
// texture reader turns back into those colours (its red and blue components exchanged, as the
// reader expects); false with the library's message in why.
bool EncodeJpeg(const std::vector<u32>& rgb, u32 width, u32 height, std::vector<u8>& out,
                std::string& why);

}  // namespace demo_data
