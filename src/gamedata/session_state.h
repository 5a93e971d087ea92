// What the game data and the libraries above it ask of the running session (the shell owns it).
#pragma once

#include "core/service.h"
#include "platform/types.h"

inline constexpr i32 kEditorGameMode = 3;

class ISessionState {
 public:
  virtual ~ISessionState() = default;
  // 0 campaign, 1 single player, 2 multiplayer, 3 editor, 4 front end, 5 start-up.
  virtual i32 GameMode() { return 5; }
  // The session's tick counter.
  virtual u32 GameTick() { return 0; }
  // True while a campaign with its own research rules runs.
  virtual bool IsResearchCampaign() { return false; }
  virtual bool IsMultiplayerGame() { return false; }
};

extern CServiceSlot<ISessionState> sessionState;
