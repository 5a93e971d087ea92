// What the player natives show on the local in-game interface: the mission-end box, the box
// that tells of another player's elimination, and the camera of the player it shows. The
// defaults are "no local interface": nothing is shown, nothing moves.
#pragma once

#include "core/service.h"
#include "core/strings.h"
#include "platform/types.h"

class IPlayerScreens {
 public:
  virtual ~IPlayerScreens() = default;

  // The mission-end message box, shown at most once per game.
  virtual void ShowMissionResultMessage(const CWideString& text) { (void)text; }
  // Whether the mission-end box has been shown: later eliminations show nothing.
  virtual bool MissionEndShown() { return false; }
  virtual void ShowMessageBox(const CWideString& text) { (void)text; }
  // world is the player's index in the world table, -1 when it is not there.
  virtual void SetCamera(i32 x, i32 y, i32 z, i32 heading, i32 angle, i32 display, i32 world) {
    (void)x, (void)y, (void)z, (void)heading, (void)angle, (void)display, (void)world;
  }
  virtual void MoveCamera(i32 x, i32 y, i32 z, i32 heading, i32 angle, i32 display, i32 world,
                          i32 ticks, i32 turn) {
    (void)x, (void)y, (void)z, (void)heading, (void)angle, (void)display, (void)world;
    (void)ticks, (void)turn;
  }
};
extern CServiceSlot<IPlayerScreens> playerScreens;
