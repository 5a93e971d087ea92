// What the interface framework asks of the in-game interface above it: whether a game's
// interface exists, and the calls its dialogs make on the game (pause, hiding the game views,
// closing the chat window, the interface options, the game mode, the end of the skins its
// windows are made of). The in-game interface serves it; without a game the defaults answer as
// the front end needs.
#pragma once

#include "core/service.h"
#include "platform/types.h"

class IUiGame {
 public:
  virtual ~IUiGame() = default;
  virtual bool HasGameInterface() { return false; }
  // 1 pauses the game for a pausing dialog, 0 resumes it.
  virtual void PauseGame(i32) {}
  virtual bool IsGamePaused() { return false; }
  virtual void HideGameViews(i32) {}
  virtual void CloseChatWindow() {}
  // The low two bits: the screen edge the interface bar takes (0 top, 1 bottom, 2 left, 3 right).
  virtual u32 InterfaceOptions() { return 0; }
  // 4 (the front end) without a game.
  virtual u32 GameMode() { return 4; }
  // The game's count of logic ticks; 0 without a game.
  virtual u32 TickCounter() { return 0; }
  // The skin set is about to be freed: windows kept outside the window stack to be shown again,
  // and whatever reaches them, let go of the skins they were made of.
  virtual void ForgetSkinSet() {}
};
extern CServiceSlot<IUiGame> uiGame;
