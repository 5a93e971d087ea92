// Fuzz target for saved games of a whole game: any bytes as a save file are loaded into the
// running demo duel, whose saves hold crewed units, squads, buildings, meshes and scripts. A
// load answers 1 or refuses with its reason, a refused one leaves the game or the front end,
// and the game that follows (a few ticks of a loaded one) ends without touching anything the
// load left half made or already gave back.
#include <cstddef>
#include <cstdint>

#include "app/game_tick.h"
#include "app/save_game.h"
#include "fuzz_demo_game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20) || !fuzz_support::StartDemoGame()) return 0;
  if (fuzz_support::WriteGameFile("Save\\fuzz.sav", data, size)) {
    const i32 loaded = session_fixture::Still([] { return LoadSavedGame("Save\\fuzz.sav", 0); });
    if (loaded == 0 && *LastLoadFailure().Text() == '\0') __builtin_trap();
    if (loaded == 0 && !worlds[0] && GameSession().gameMode.load() != kGameModeFrontEnd)
      __builtin_trap();
    if (loaded == 1) session_fixture::Still([] {
        for (i32 i = 0; i < 3; ++i) GameTick(0);
        return 0;
      });
  }
  fuzz_support::EndDemoGame();
  return 0;
}
