// The demo's music from its description (data/demo/music.txt): each track's melody
// synthesised in code and encoded by libtwolame into a Layer II stream under Music\.
#pragma once

#include <string>
#include <vector>

#include "demo_data/demo_file.h"

namespace demo_data {

inline constexpr const char* kDemoMusicSource = "music.txt";
inline constexpr unsigned kDemoMusicRate = 44100;
inline constexpr unsigned kDemoMusicKbps = 192;
// The pad every track holds, which the smoke run listens for.
inline constexpr double kDemoMusicPadHertz = 261.63;

bool BuildDemoMusic(const std::string& source, std::vector<DemoFile>& files, std::string& error);

}  // namespace demo_data
