// Spoken lines for the demo's voices: the speech synthesiser's words as 16-bit mono samples at
// either output rate, the same bytes on every run.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace demo_data {

// Little-endian 16-bit samples of the text at the rate (22,050 Hz as spoken, 44,100 Hz each
// sample twice); false with the reason when the synthesiser cannot speak.
bool SpeakLine(const std::string& text, u32 rate, std::vector<u8>& samples, std::string& why);

}  // namespace demo_data
