// The interface manager: the in-game message log, building the interface for the screen and
// the game mode, its per-frame update, the close request and the pause command.
#pragma once

#include "core/service.h"
#include "core/strings.h"
#include "hud/message_log.h"
#include "platform/types.h"

// What the interface asks of the shell above it.
class IInterfaceShell {
 public:
  virtual ~IInterfaceShell() = default;
  virtual void RequestQuit() {}
  // True when the pause state changed.
  virtual bool SetLogicPaused(bool pause) { (void)pause; return false; }
  // The logic tick rate in ticks per second; the console's rate. sessionChange 0 (outside a
  // multiplayer game) also makes it the user's own rate.
  virtual u32 TickRate() { return tickRate_; }
  virtual void SetTickRate(u32 rate, i32 sessionChange) {
    (void)sessionChange;
    tickRate_ = rate;
  }
  // The quick save into the next of its slots and the restart from the start-of-mission save;
  // 1 on success.
  virtual i32 QuickSave() { return 0; }
  virtual i32 RestartMission() { return 0; }
  // A campaign whose script carries content tag 17 (it writes no end-of-mission saves).
  virtual bool IsCampaignTag17() { return false; }
  // A campaign whose script carries content tag 13; like 17 it keeps diplomacy messages off
  // the message log.
  virtual bool IsCampaignTag13() { return false; }

 private:
  u32 tickRate_ = 20;
};
extern CServiceSlot<IInterfaceShell> interfaceShell;

class CGameInterface;
class CStream;

// What the shell asks of the interface. The bodies are the interface itself; the slot lets a
// test watch the shell's calls.
class IInterfaceManager {
 public:
  virtual ~IInterfaceManager() = default;
  // The chosen display mode's size.
  virtual void SetDisplayModeSize(i32 width, i32 height);
  // The process's CInterfaceManager was constructed, or is being destroyed.
  virtual void OnManagerCreated() {}
  virtual void OnManagerDestroyed() {}
  // Builds the interface windows for the screen size with the named interface scheme;
  // with noWindows the size and scheme are taken but no window is made.
  virtual void BuildGameInterface(i32 width, i32 height, const char* schemeName, i32 noWindows);
  // Per frame on the main thread, with input.
  virtual void UpdateInterface(i32 flag);
  // The window's close request: in the front end (mode 4) it closes any network session and
  // quits; in other modes it leaves a quit request that the next front-end build carries out.
  virtual void RequestClose(i32 flag);
  // Views and interface for a game mode; a pending quit request is carried out when the
  // front end (mode 4) is built.
  virtual void CreateGameViews(i32 mode, i32 flag);
  // With a current profile and no first screen chosen yet, the front end starts at screen 1.
  virtual void MarkProfileChosen();
  // The in-game panels for a new interface, and their end after a loading screen. The panels
  // are the game windows BuildGameInterface makes for the mode and read the local interface at
  // every refresh, but the bar takes the interface's menu strip only when it is built: a local
  // interface that comes after the windows (a campaign makes its player's once its game runs)
  // has them built again.
  virtual void RebuildPanels(CGameInterface* gameInterface);
  virtual void DestroyGamePanels() {}
  // The manager's part of a saved game, written last: the cameras and the views' worlds, the
  // shown panels and the mission's locks.
  virtual bool SaveInterfaceState(CStream& stream);
  virtual bool LoadInterfaceState(CStream& stream);
};
extern CServiceSlot<IInterfaceManager> interfaceService;

// Takes the screen size; before the first game mode nothing more. Otherwise ends every window,
// reads the named scheme when its name changed, and builds the front end's screen (mode 4) or
// the game windows; with noWindows no window is made. 0 when a window could not be made.
i32 BuildGameInterface(i32 width, i32 height, const char* schemeName, i32 noWindows);
// The front-end screen code remembered across a game, set back for the return from it: a
// screen other than the first two returns to the screen of its page, an editor to screen 1.
void AdjustScreenCodeAfterGame(bool fromEditor);

i32 GetDisplayModeWidth();
i32 GetDisplayModeHeight();
// The count of interface updates so far.
u32 GetInterfaceUpdateCount();
bool IsQuitRequestPending();
// Pauses or resumes in game modes 0 and 1 only; true when the pause state changed.
bool PauseGame(i32 pause);
// The player's own pause (the Pause key, the console): asked while a window holds the game
// paused around itself, it is kept when that window closes and gives its pause back; true when
// the game is, or stays, as asked.
bool PlayerPauseGame(i32 pause);
bool IsPauseShown();
// A save holds no pause: a load keeps the logic's pause as it was, while the views' rebuild
// forgets the pause the interface showed. The load hands back what IsPauseShown said before it,
// so a game still paused goes on as the one before did (a dialog that pauses only a running
// game around itself leaves it paused); modes 0 and 1 only.
void RestorePauseShown(bool shownBefore);
// The mode the views were last built for (5 until the first build).
i32 GetInterfaceMode();

// The interface state word: the layout, the options and the locks a mission script sets.
extern u32 InterfaceState;
enum InterfaceStateBit : u32 {
  kStateArrangementMask = 0x3,  // the side windows' vertical arrangement (0 or 1)
  kStateMirroredLayout = 0x4,   // the secondary views' column at the left
  kStateBarAtBottom = 0x8,
  kStateLayoutMask = 0xF,
  kStateObjectPanelShown = 0x10,
  kStateMainPanelShown = 0x20,
  kStateMiniMapShown = 0x40,
  kStateSecondaryViews = 0x80,
  kStateCloseRequested = 0x1000,  // the window was closed in a game: the next front-end build quits
  kStateAutoZoom = 0x2000,
  kStateSlideShowing = 0x4000,  // a fading slide of the front end runs
  kStateRightClickSwaps = 0x40000,
  kStateNoRotationAndZoom = 0x8000,
  kStateShowCompass = 0x80000,
  kStateQuitAfterGame = 0x200000,
  kStateInputLocked = 0x800000,
  kStateCameraLocked = 0x1000000,
  kStateViewsHidden = 0xC0000000,  // 1 + the view that was current when the views were hidden
};
inline constexpr u32 kDefaultInterfaceState = 0x80009;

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
