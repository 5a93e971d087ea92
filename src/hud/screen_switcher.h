// The front end's screen switcher: a screen code names a full-screen background window with
// its picture and the screen above it (a dialog of the program's templates "Dialog%04x", the
// slide-show page, a timed picture, or one of the special screens), each run with the front
// end's shared procedure. The code shown is remembered in frontEndState (its bits 16-23 kept)
// so that the front end comes back to it after a game. Main thread only.
#pragma once

#include "platform/types.h"
#include "ui/dialog.h"

// Screen kinds the switcher treats itself (the low byte of a code).
enum FrontEndScreenKind : u32 {
  kScreenPlayerMenu = 0x00,
  kScreenMainMenu = 0x01,
  kScreenLoad = 0x02,
  kScreenGameSetup = 0x03,
  kScreenNetwork = 0x04,
  kScreenStatistics = 0x09,
  kScreenLobby = 0x0C,
  kScreenLoadFromSetup = 0x10,
  kScreenSlideText = 0x11,
  kScreenCredits = 0x13,
  kScreenSlideShow = 0x14,
  kScreenTimedPicture = 0x30,
};
// A remembered flag: quit instead of showing the network screen.
inline constexpr u32 kQuitInsteadOfNetwork = 0x10000;

// Shows the screen of code (-1: the remembered one, or the quit a game left for the front end);
// 1.
i32 ShowFrontEndScreen(i32 code);
// After a campaign's end or a confirmed exit: the credits when they are configured ("Intro" /
// "ShowOnEnd", default 1) and the video exists, else the exit through the front end's procedure
// (fromMenu: as the exit button of the remembered page; otherwise as the end of window with a).
i32 ShowEndCredits(CDialog* window, i32 a, i32 fromMenu);
// The procedure every front-end window runs: the front end's shared one, through its slot.
i32 FrontEndScreenProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);
// The start time of the timed picture screen (kind 0x30), in milliseconds.
u32 TimedScreenStart();
