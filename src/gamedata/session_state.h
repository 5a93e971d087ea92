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
  // Bit i: a view may switch to world i; bit 31 for a level outside the world table.
  virtual u32 WorldSwitchMask() { return 0xFFFFFFFFu; }
  // The interface elements the running campaign mission removes or hands to its scripts; 0
  // outside campaigns.
  virtual u32 CampaignInterfaceMask() { return 0; }
  // The race number of player slot n (0..15); 0 for an empty slot.
  virtual i32 PlayerSlotRace(i32 n) { (void)n; return 0; }
  // A mission script's requests to the campaign flow: the end of the mission (carried out at
  // the flow's next step) and a message for the campaign script. Without a campaign flow
  // nothing happens.
  virtual void RequestMissionEnd() {}
  virtual void SendMissionMessage(u32 a, u32 b) { (void)a, (void)b; }
  // The local player's game result for the online lobby (0 defeat, 1 victory, 2 none to
  // send); nothing without a lobby client.
  virtual void SendOnlineGameResult(i32 result) { (void)result; }
  // The picture the mission-end statistics show; ignored until that screen exists.
  virtual void SetStatisticBitmap(const char* name) { (void)name; }
};

extern CServiceSlot<ISessionState> sessionState;

// Set once the mission's result message has been shown; no elimination message follows it.
extern bool missionResultShown;
