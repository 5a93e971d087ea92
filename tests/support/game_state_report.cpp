// A loaded game checked against the unsaved one over the same ticks, by the game's state dump.
#include "support/game_state_report.h"

#include "app/game_tick.h"
#include "app/save_game.h"
#include "core/strings.h"
#include "session_fixture/session_fixture.h"

namespace state_report {

// Saves the running game, keeps one dump per tick as it runs on, then loads the save and replays
// the same ticks against those dumps. The save comes first because both runs must start from the
// same state. A failed save or load returns early.
CDeparture RunSavedBesideUnsaved(const char* fileName, u32 ticks, void (*changeAfterLoad)()) {
  CDeparture departure;
  const CWideString description(u"beside");
  if (SaveGame(fileName, &description, 1) != 1) {
    departure.text = "the save failed";
    return departure;
  }
  std::vector<CGameState> unsaved;
  unsaved.reserve(ticks);
  for (u32 k = 0; k < ticks; ++k) {
    GameTick(0);
    unsaved.push_back(CaptureGameState());
  }
  if (session_fixture::Still([&] { return LoadSavedGame(fileName, 0); }) != 1) {
    departure.text = "the load failed";
    return departure;
  }
  departure.saved = true;
  if (changeAfterLoad) changeAfterLoad();
  for (u32 k = 0; k < ticks; ++k) {
    GameTick(0);
    // After the first difference the ticks still run but are no longer dumped, so the earliest
    // departure is the one kept.
    if (departure.tick) continue;
    const CGameState loaded = CaptureGameState();
    std::string text = DescribeFirstDifference(unsaved[k], loaded);
    if (text.empty()) continue;
    departure.tick = loaded.tick;
    departure.text = std::move(text);
  }
  return departure;
}

}  // namespace state_report
