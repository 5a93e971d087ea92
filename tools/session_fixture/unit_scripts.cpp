// The script goes behind a stream header whose id is the unit script key.
#include "session_fixture/unit_scripts.h"

#include <string>

#include "core/virtual_file.h"
#include "gamedata/class_ids.h"
#include "players/record_objects.h"

namespace session_fixture {

bool WriteUnarmedUnitScript(const std::vector<u8>& ubx) {
  for (const i32 human : {0, 1}) {
    u8 key[kUnitScriptKeySize];
    SelectUnitScriptKey(kClassUnit, 0, key, human);
    const std::string name = "Unit" + std::to_string(key[15]) + (human ? "Human" : "Computer");
    CVirtualFile file(("Scripts\\Units\\" + name + ".ubx").c_str(), kModeWrite);
    if (!file.IsOpen()) return false;
    file.WriteStreamHeader(key, name.c_str(), 0, false);
    file.Write(ubx.data(), u32(ubx.size()));
    if (!file.Close()) return false;
  }
  return true;
}

}  // namespace session_fixture
