// What the game data and the libraries above it ask of the running session (the shell owns it).
#pragma once

#include "core/service.h"
#include "platform/types.h"

inline constexpr i32 kGameModeCampaign = 0;
inline constexpr i32 kGameModeSinglePlayer = 1;  // from the setup screen, and replays
inline constexpr i32 kGameModeMultiplayer = 2;
inline constexpr i32 kGameModeEditor = 3;
inline constexpr i32 kGameModeFrontEnd = 4;
inline constexpr i32 kGameModeStartup = 5;

class ISessionState {
 public:
  virtual ~ISessionState() = default;
  virtual i32 GameMode() { return kGameModeStartup; }
  // The session's tick counter.
  virtual u32 GameTick() { return 0; }
  // True while a campaign with its own research rules runs.
  virtual bool IsResearchCampaign() { return false; }
  virtual bool IsMultiplayerGame() { return false; }
  virtual bool IsGamePaused() { return false; }
  // The race number of player slot n (0..15); 0 for an empty slot.
  virtual i32 PlayerSlotRace(i32 n) { (void)n; return 0; }
};

extern CServiceSlot<ISessionState> sessionState;

// Set once the mission's result message has been shown; no elimination message follows it.
extern bool missionResultShown;
