// The speed operations over the shell's one tick-rate path.
#include "hud/game_speed.h"

#include "gamedata/session_state.h"
#include "hud/interface_manager.h"

namespace {

u32 Faster(u32 rate) { return rate + kGameSpeedStep < kFastestGameSpeed ? rate + kGameSpeedStep : kFastestGameSpeed; }
// A rate below 10 (an unbounded stored one included) never steps below the slowest.
u32 Slower(u32 rate) {
  return rate >= kSlowestGameSpeed + kGameSpeedStep ? rate - kGameSpeedStep : kSlowestGameSpeed;
}
u32 Bounded(u32 rate) {
  return rate < kSlowestGameSpeed ? kSlowestGameSpeed : rate > kFastestGameSpeed ? kFastestGameSpeed : rate;
}

// Outside a multiplayer game: the new rate, also the user's.
u32 LocalChange(u32 (*change)(u32), u32 given) {
  if (sessionState->GameMode() != kGameModeMultiplayer)
    interfaceShell->SetTickRate(change(given), 0);
  return interfaceShell->TickRate();
}

u32 SessionChange(u32 rate) {
  interfaceShell->SetTickRate(rate, 1);
  return interfaceShell->TickRate();
}

u32 Default(u32) { return kDefaultGameSpeed; }

}  // namespace

u32 IncreaseGameSpeed() { return LocalChange(Faster, interfaceShell->TickRate()); }
u32 DecreaseGameSpeed() { return LocalChange(Slower, interfaceShell->TickRate()); }
u32 DefaultGameSpeed() { return LocalChange(Default, 0); }
u32 SetGameSpeed(u32 rate) { return LocalChange(Bounded, rate); }
u32 SessionIncreaseGameSpeed() { return SessionChange(Faster(interfaceShell->TickRate())); }
u32 SessionDecreaseGameSpeed() { return SessionChange(Slower(interfaceShell->TickRate())); }
u32 SessionDefaultGameSpeed() { return SessionChange(kDefaultGameSpeed); }
