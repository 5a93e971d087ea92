// Fuzz target for saved games: any bytes as a save file are loaded into a running game on the
// fixture mission (header, decompression, body through the object archive); a load answers
// 1 or refuses with its reason, and a refused one leaves either the game or the front end.
#include <cstddef>
#include <cstdint>

#include "fuzz_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20) || !fuzz_support::EnsureGame()) return 0;
  if (!fuzz_support::WriteGameFile("Save\\fuzz.sav", data, size)) return 0;
  const i32 loaded = session_fixture::Still([] { return LoadSavedGame("Save\\fuzz.sav", 0); });
  if (loaded == 0 && *LastLoadFailure().Text() == '\0') __builtin_trap();
  if (loaded == 0 && !worlds[0] && GameSession().gameMode.load() != kGameModeFrontEnd)
    __builtin_trap();
  return 0;
}
