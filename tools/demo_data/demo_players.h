// The players' folder of the demo set (the start-up script every new profile runs) and the
// level editor's palette file with its feature switches.
#pragma once

#include <string>
#include <vector>

#include "demo_data/demo_file.h"

namespace demo_data {

// "Players\player_init.con" from the source folder's player_init.con and
// "Parameters\editorDef.txt" from its editorDef.txt.
bool BuildPlayerFiles(const std::string& source, std::vector<DemoFile>& files, std::string& error);

}  // namespace demo_data
