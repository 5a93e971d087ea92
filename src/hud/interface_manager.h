// The interface manager: the in-game message log, building the interface for the screen and
// the game mode, its per-frame update, the close request and the pause command. The least
// the shell needs until the interface windows arrive.
#pragma once

#include "core/service.h"
#include "core/strings.h"
#include "platform/types.h"

// What the interface asks of the shell above it.
class IInterfaceShell {
 public:
  virtual ~IInterfaceShell() = default;
  virtual void RequestQuit() {}
  // True when the pause state changed.
  virtual bool SetLogicPaused(bool pause) { (void)pause; return false; }
};
extern CServiceSlot<IInterfaceShell> interfaceShell;

// Appends a line to the in-game message log (the console's output listener); each line is
// also written to the trace log.
void ShowGameMessage(const char16_t* text);
// The newest lines kept, oldest first.
inline constexpr i32 kGameMessageLines = 32;
i32 GetGameMessageCount();
const CWideString& GetGameMessage(i32 index);
void ClearGameMessages();

// The chosen display mode's size.
void SetDisplayModeSize(i32 width, i32 height);
i32 GetDisplayModeWidth();
i32 GetDisplayModeHeight();

// One per process, constructed by the shell before the frame loop and destroyed first after
// it; interfaceManager points to it meanwhile.
class CInterfaceManager {
 public:
  CInterfaceManager();
  ~CInterfaceManager();
  CInterfaceManager(const CInterfaceManager&) = delete;
  CInterfaceManager& operator=(const CInterfaceManager&) = delete;
};
extern CInterfaceManager* interfaceManager;

// Builds the interface windows for the screen size with the named interface scheme;
// with noWindows the size and scheme are taken but no window is made.
void BuildGameInterface(i32 width, i32 height, const char* schemeName, i32 noWindows);
// Per frame on the main thread, with input; the count of updates so far.
void UpdateInterface(i32 flag);
u32 GetInterfaceUpdateCount();
// The window's close request: in the front end (mode 4) it closes any network session and
// quits; in other modes it leaves a quit request that the next front-end build carries out.
void RequestClose(i32 flag);
bool IsQuitRequestPending();
// Pauses or resumes in game modes 0 and 1 only; true when the pause state changed.
bool PauseGame(i32 pause);
bool IsPauseShown();
// Views and interface for a game mode; a pending quit request is carried out when the
// front end (mode 4) is built.
void CreateGameViews(i32 mode, i32 flag);
// The mode the views were last built for (5 until the first build).
i32 GetInterfaceMode();
// With a current profile and no first screen chosen yet, the front end starts at screen 1.
void MarkProfileChosen();
