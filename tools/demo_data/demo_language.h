// The demo's language tables: each "language/NAME.txt" of data/demo/ becomes
// "Language\NAME.lan", one key and its text a line (split at the first tab, the text UTF-8).
#pragma once

#include <string>
#include <vector>

#include "demo_data/demo_file.h"

namespace demo_data {

inline constexpr const char* kDemoLanguageFile = "Language\\English.lan";

inline constexpr const char* kDemoSubtitlesFile = "Language\\subtitles.txt";

// The cut-scenes' subtitles, data/demo/subtitles.txt written as the game reads it: UTF-16
// little-endian after a byte-order mark; false when the source is not UTF-8.
bool BuildSubtitlesFile(const std::string& source, std::vector<DemoFile>& files, std::string& error);

// Appends the tables to files; false with "language/NAME.txt: line N: why" in error.
bool BuildLanguageFiles(const std::string& source, std::vector<DemoFile>& files, std::string& error);

}  // namespace demo_data
