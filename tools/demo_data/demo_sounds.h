// The demo's waves and wave packs from their description (data/demo/sounds.txt): every wave
// synthesised in code at both output rates, every pack laid out from its entries.
#pragma once

#include <string>
#include <vector>

#include "demo_data/demo_file.h"

namespace demo_data {

inline constexpr const char* kDemoSoundSource = "sounds.txt";

bool BuildDemoSounds(const std::string& source, std::vector<DemoFile>& files, std::string& error);

}  // namespace demo_data
