// The demo set's start-up script of a new player and the level editor's palette file.
#include "demo_data/demo_players.h"

namespace demo_data {

bool BuildPlayerFiles(const std::string& source, std::vector<DemoFile>& files, std::string& error) {
  return CopyText(source + "/player_init.con", "Players\\player_init.con", files, error) &&
         CopyText(source + "/editorDef.txt", "Parameters\\editorDef.txt", files, error);
}

}  // namespace demo_data
