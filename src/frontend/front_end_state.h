// The front end's state word and the closing of its screens that a game's tear-down needs.
#pragma once

#include <atomic>

#include "core/service.h"
#include "core/strings.h"
#include "platform/types.h"

// Low 16 bits: the first screen chosen (0: none yet); they survive the mode change of a load.
// The screen byte selects the loading screen's background.
extern std::atomic<u32> frontEndState;

// The front-end screens a game's tear-down closes. Each closes its screen when open; force
// closes it without its own exit steps. While no one serves them, none is open.
class IFrontEndScreens {
 public:
  virtual ~IFrontEndScreens() = default;
  virtual void CloseStatisticsScreen(i32 force) { (void)force; }
  virtual void CloseMissionScreen(i32 force) { (void)force; }
  virtual void CloseCutscene(i32 flag, i32 force) { (void)flag, (void)force; }
  // The screens a campaign's start asks for; nothing is shown while no screen exists.
  virtual void ShowMissionScreen(const CWideString& title, const CWideString& text,
                                 const CWideString& secondText, const char* picture,
                                 const char* secondPicture, i32 value, i32 secondValue) {
    (void)title, (void)text, (void)secondText, (void)picture, (void)secondPicture, (void)value,
        (void)secondValue;
  }
  virtual void PlayCutscene(const char* name, const CWideString& text, i32 value, i32 a, i32 b,
                            i32 c) {
    (void)name, (void)text, (void)value, (void)a, (void)b, (void)c;
  }
};
extern CServiceSlot<IFrontEndScreens> frontEndScreens;
