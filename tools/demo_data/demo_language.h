// The demo's language tables: each "language/NAME.txt" of data/demo/ becomes
// "Language\NAME.lan", one key and its text a line (split at the first tab, the text UTF-8).
#pragma once

#include <string>
#include <vector>

#include "demo_data/demo_file.h"

namespace demo_data {

inline constexpr const char* kDemoLanguageFile = "Language\\English.lan";

// Appends the tables to files; false with "language/NAME.txt: line N: why" in error.
bool BuildLanguageFiles(const std::string& source, std::vector<DemoFile>& files, std::string& error);

}  // namespace demo_data
