// The demo's music from its description (data/demo/music.txt): each track's melody
// synthesised in code and encoded by libtwolame into a Layer II stream under Music\ (or at the
// path a track's name gives, as the intro's sound track Video\intro0).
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
// How long the track of that name (as music.txt names it) plays, in seconds; false with the
// reason in error.
bool DemoTrackSeconds(const std::string& source, const std::string& name, double& seconds, std::string& error);
// The seconds between the drum's strikes of that track, from its start on every beat; 0 for a
// track without a drum. False with the reason in error.
bool DemoTrackDrumBeat(const std::string& source, const std::string& name, double& beatSeconds, std::string& error);

}  // namespace demo_data
