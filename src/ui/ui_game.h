// What the interface framework asks of the in-game interface above it: whether a game's
// interface exists, and the calls its dialogs make on the game (pause, hiding the game views,
// closing the chat window, the interface options, the game mode). The in-game interface
// serves it; without a game the defaults answer as the front end needs.
#pragma once

#include "core/service.h"
#include "platform/types.h"

class IUiGame {
 public:
  virtual ~IUiGame() = default;
  virtual bool HasGameInterface() { return false; }
  // 1 pauses the game for a pausing dialog, 0 resumes it.
  virtual void PauseGame(i32) {}
  virtual void HideGameViews(i32) {}
  virtual void CloseChatWindow() {}
  virtual u32 InterfaceOptions() { return 0; }
  virtual u32 GameMode() { return 0; }
};
extern CServiceSlot<IUiGame> uiGame;
