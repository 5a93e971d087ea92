// The autosave: the games that refuse it, its period, and the save through the autosave writer
// that the saved-game module serves.
#include "app/autosave.h"

#include "app/game_session.h"
#include "core/console_variables.h"
#include "hud/game_interface.h"
#include "players/player.h"

i32 useAutosave = 1;
i32 autosaveTime = 5;
CServiceSlot<IAutosaveWriter> autosaveWriter("autosave writer");

u32 GetAutosavePeriod(u32 rate) {
  if (useAutosave == 0 || autosaveTime == 0) return 0;
  // With the default 5 minutes, a rate of 20 ticks per second gives 6000 ticks.
  return rate * u32(autosaveTime) * 60u;
}

i32 Autosave() {
  const CGameSession& session = GameSession();
  i32 mode = session.gameMode;
  if (mode == kGameModeMultiplayer || mode == kGameModeEditor) return 0;
  const CGameInterface* local = session.localGameInterface;
  // Without a local interface, a player or a computer player there is nothing to hold the save
  // back, and it goes ahead.
  if (mode == kGameModeSinglePlayer && local && local->player) {
    const CComputerPlayer* computer = local->player->GetAIPlayer();
    if (computer && (computer->featureWord & kAIInGameBit) == 0) return 0;
  }
  return autosaveWriter->WriteAutosave();
}

namespace {

// The rows are bound to the variables themselves, so a value set in the console counts from the
// next GetAutosavePeriod call.
constexpr CConsoleVariableRow kAutosaveVariables[] = {
    {"UseAutosave", useAutosave, "1 saves a single-player game by itself every AutosaveTime"},
    {"AutosaveTime", autosaveTime, "the minutes of play between two autosaves; 0 makes none"},
};

}  // namespace

i32 RegisterSaveConsoleEntries() {
  const i32 count = RegisterConsoleVariables(kAutosaveVariables);
  // When either variable is not registered, the function stops here and does not try the
  // time-of-day command.
  if (count < 2) return count;
  CConsoleEntry timeOfDay;
  timeOfDay.InitIntCommand("TimeOfDay", [](i32 value) { GameSession().SetTimeOfDay(value); })
      .SetRange(0, 255)
      .SetDescription("sets the time of day of the current world, 0 to 255");
  return count + timeOfDay.Register();
}
