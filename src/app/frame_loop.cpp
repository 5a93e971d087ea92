// The frame body runs under the frame semaphore, so it never overlaps a batch of logic passes.
#include "app/frame_loop.h"

#include <random>

#include "app/editor_shell_service.h"

#include "app/campaign_manager.h"
#include "app/frame_readers.h"
#include "app/game_session.h"
#include "app/input_console.h"
#include "app/logic_clock.h"
#include "app/logic_thread.h"
#include "app/loop_timing.h"
#include "app/main_window.h"
#include "app/net_console.h"
#include "app/put_off_lines.h"
#include "app/scripted_pointer.h"
#include "app/shutdown_requests.h"
#include "audio/sound_system.h"
#include "hud/interface_manager.h"
#include "mesh/camera.h"
#include "net/net_session.h"
#include "platform/display_loss.h"
#include "platform/window.h"
#include "render/frame_capture.h"
#include "render/render_engine.h"
#include "render_world/frame_interface.h"
#include "ui/input_system.h"
#include "ui/ui_clock.h"

u32 quitAfterFrames = 0;
u32 frameJitterMs = 0;

namespace {

u32 framesDrawn = 0;
u32 loopFrame = 0;  // the frames this run of the loop began

// False when a quit message was taken.
bool DrainMessages() {
  platform::WindowMessage message;
  while (platform::PeekMessage(&message, true)) {
    if (message.message == platform::kMessageQuit) return false;
    NoteLoopMessage(message.message);
    platform::DispatchMessage(message);
  }
  return true;
}

// A captured frame stands for 50 ms, one step of the interface clock: slides, blinking signs
// and the message log keep the film's pace however long a frame took to draw.
bool StepInterfaceClock(CLoopTiming& timing, u64* lastUiStep) {
  const u64 now = ReadLoopClock();
  if (frameCaptureState.capturing == 0) return AdvanceUiStep(timing, now, lastUiStep);
  timing.uiStepCounter += 1;
  *lastUiStep = now;
  return true;
}

// A frame drawn on a loaded machine: it holds the frame semaphore a while longer, by an amount
// that varies from frame to frame. The draws are the loop's own, never the game's random bank.
void JitterFrame() {
  if (frameJitterMs == 0) return;
  static std::minstd_rand jitter;
  platform::Sleep(u32(jitter() % (frameJitterMs + 1)));
}

// After the frame: a frame that is read keeps the frame rate's pace. One nobody reads follows
// the logic passes while they come (a frame for each pass at most, the rate the game's state
// changes at), and the frame rate's pace otherwise. A captured frame waits for one logic pass,
// unless the game is paused or no logic runs.
void PaceFrame(CLoopTiming& timing, bool read, u32 passesSeen) {
  const bool passesCome = IsLogicThreadRunning() && IsRunSignalled();
  const bool followPasses = timing.catchUpDeadline.load() == 0 || (!read && passesCome);
  if (read || !followPasses) {
    const i64 sleepMs = FrameSleepMs(timing, ReadLoopClock());
    if (sleepMs > 0) {
      platform::Sleep(u32(sleepMs));
    } else if (passesCome && timing.nextTickTime.load() <= LogicClockNow()) {
      // A frame that took its whole interval would take the semaphore back at once: a pass that
      // is due gets it first.
      if (timing.logicPassesDone.load() == passesSeen) WaitForHandOff(PassDoneEvent());
    }
  }
  if (!followPasses) return;
  const u32 guardMs = read ? kHandOffGuardMs : u32(kUiStepMs);
  while (timing.logicPassesDone.load() == passesSeen && IsRunSignalled() && !IsStopSignalled()) {
    WaitForHandOff(PassDoneEvent(), guardMs);
  }
}

}  // namespace

bool RunFrame(u64* lastUiStep) {
  CLoopTiming& timing = loopTiming;
  EndOnShutdownSignal();
  EndOnDisplayLoss();
  RunLinesDueAtFrame(loopFrame++);
  RunLinesPutOffForTheFrame();
  PlayScriptedInput();
  if (!DrainMessages()) return false;

  platform::Semaphore& semaphore = FrameSemaphore();
  semaphore.Wait(platform::kInfinite);
  NoteFrameTaken();
  timing.frameStartTime = ReadLoopClock();
  FrameBegunEvent().Set();
  ApplyFocusSoundPause();
  if (GameSession().gameMode.load() != kGameModeMultiplayer) {
    netSession->NetworkFrameStep();
    NetConsoleFrameStep();
  }
  interfaceService->UpdateInterface(0);
  CampaignRequestsTick();
  EditorRequestsTick();
  cameraSystem->SmoothCameras();
  if (!DrainMessages()) {
    NoteFrameGiven();
    semaphore.Release();
    return false;
  }
  // A lost display is drawn on no more: the frames until the quit only end the game.
  const bool read = IsFrameRead(CurrentFrameReaders());
  if (read && platform::DisplayLossReason() == nullptr) renderEngine->RenderFrame(0);
  JitterFrame();
  ++FrameAnimationCounter;
  if (quitAfterFrames != 0 && ++framesDrawn >= quitAfterFrames) RequestQuit();
  if (StepInterfaceClock(timing, lastUiStep)) UITickCount.fetch_add(1);
  if (IsStopSignalled() || !IsRunSignalled()) soundSystem->UpdateSounds(0);
  // Counted by each finished pass under the semaphore: nextTickTime also moves outside it, when
  // the logic thread starts, and would let a captured frame go on without a pass.
  const u32 passesSeen = timing.logicPassesDone.load();
  NoteFrameGiven();
  semaphore.Release();

  PaceFrame(timing, read, passesSeen);
  if (timing.quitMarker.load() != kQuitMarker) return true;
  platform::PostQuitMessage(0);
  return false;
}

void RunFrameLoop() {
  u64 lastUiStep = 0;
  framesDrawn = 0;
  loopFrame = 0;
  ForgetLoopInput();
  while (RunFrame(&lastUiStep)) {
  }
  // The logic thread's network step uses the session: it ends before the session closes.
  SetLogicThreadRunning(false);
  JoinLogicThread();
  if (GameSession().gameMode.load() == kGameModeMultiplayer) netSession->CloseNetSession();
}
