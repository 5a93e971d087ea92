// Fuzz target for saved games of a whole game: any bytes as a save file are loaded into the
// running game (the demo duel, whose saves hold crewed units, squads, buildings, meshes and
// scripts, or what the last input loaded). A load answers 1 or refuses with its reason, a
// refused one leaves the game or the front end, and what follows (a few ticks of a loaded game,
// the next load's end of it) touches nothing the load left half made or already gave back.
#include <cstddef>
#include <cstdint>

#include "app/game_tick.h"
#include "app/save_game.h"
#include "fuzz_demo_game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20) || (!worlds[0] && !fuzz_support::StartDemoGame())) return 0;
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
  return 0;
}
