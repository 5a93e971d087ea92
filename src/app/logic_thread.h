// The logic thread: fixed-step passes at the tick rate beside the frame loop, started and
// stopped with the game mode and paused through the run event; and the frame semaphore that
// keeps a frame and a batch of passes from overlapping.
#pragma once

#include "platform/types.h"
#include "platform/threads.h"

// Held by the main thread for a frame's body and by the logic thread for a batch of passes.
// Whoever takes or gives it back outside a CFrameHold says so with NoteFrameTaken and
// NoteFrameGiven, so that HoldsFrame knows the holder.
platform::Semaphore& FrameSemaphore();
void NoteFrameTaken();
void NoteFrameGiven();
// True on the thread that holds the frame semaphore now for a frame's body, a batch of passes or
// a CFrameHold: a start, load or end there would pull the game from under what is running. Held
// only for console lines (CLinesFrameHold), the frame counts as free.
bool HoldsFrame();
// Holds the frame semaphore for its scope, so no logic pass runs beside what the main thread
// does there. On the thread that holds it already the scope only nests.
class CFrameHold {
 public:
  CFrameHold();
  ~CFrameHold();
  CFrameHold(const CFrameHold&) = delete;
  CFrameHold& operator=(const CFrameHold&) = delete;

 private:
  bool taken = false;
  bool nestedInLines = false;
};
// Holds the frame semaphore around console lines run where no frame's body is under way (the
// start-up scripts, the lines due at a frame's start): a setting they change (a volume, the
// autosave, the interface's layout) is read by the logic thread's passes. Nothing of a frame
// is in use there, so the commands that wait for a free frame run at once.
class CLinesFrameHold {
 public:
  CLinesFrameHold();
  ~CLinesFrameHold();
  CLinesFrameHold(const CLinesFrameHold&) = delete;
  CLinesFrameHold& operator=(const CLinesFrameHold&) = delete;

 private:
  bool taken = false;
};
// Signalled: the logic thread is not running or must end.
platform::Event& StopEvent();
// Signalled: the game is not paused.
platform::Event& RunEvent();
bool IsStopSignalled();
bool IsRunSignalled();
// Set after each batch of passes and at each frame's start, so that a thread waiting for the
// other's step sleeps until it comes instead of spinning. Auto reset: a stale signal only makes
// the waiter look once more.
platform::Event& PassDoneEvent();
platform::Event& FrameBegunEvent();
// Sleeps until handOff is set or the logic thread must end; the time-out lets a change that sets
// nothing (the end of a capture) be seen. A pause sets PassDoneEvent, so a frame waiting for a
// pass sees it at once.
inline constexpr u32 kHandOffGuardMs = 2;
void WaitForHandOff(platform::Event& handOff, u32 guardMs = kHandOffGuardMs);

// 1 when the thread was started or stopped, 0 when it already was in that state. Stopping
// from the logic thread itself only signals it; from another thread it waits for its end.
i32 SetLogicThreadRunning(bool run);
bool IsLogicThreadRunning();
// Waits for a logic thread that was told to stop and has not been waited for.
void JoinLogicThread();
// 1 when the pause state changed; a change restarts the tick timing and pauses the sound.
i32 SetLogicPaused(bool pause);
// Outside mode 2 the run event; in mode 2 the session's pause flag.
bool IsGamePaused();
// A game that stands paused pauses the sound as well (after the engine started anew).
void ApplyGamePauseToSound();
// The thread's body.
u32 LogicThreadProc(void* argument);
