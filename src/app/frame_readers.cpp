// SPDX-License-Identifier: GPL-3.0-or-later
// What reads a frame: the device, the capture, start-up, and the input at the window.
#include "app/frame_readers.h"

#include "app/game_session.h"
#include "app/input_console.h"
#include "app/scripted_pointer.h"
#include "platform/window.h"
#include "render/frame_capture.h"
#include "render/render_engine.h"
#include "ui/ui_clock.h"
#include "ui/video.h"

namespace {

// Interface steps of 50 ms: a second after the last input the pointer has settled.
constexpr u32 kInputEchoSteps = 20;

bool inputSeen = false;
u32 lastInputStep = 0;

bool IsInputMessage(u32 message) {
  return (message >= platform::kMessageKeyDown && message <= platform::kMessageSysKeyUp) ||
         (message >= platform::kMessageMouseMove && message <= platform::kMessageMouseWheel);
}

}  // namespace

bool IsFrameRead(const CFrameReaders& readers) {
  return readers.deviceShows || readers.captured || readers.videoPlaying || readers.startingUp ||
         readers.inputWaiting || readers.inputRecent;
}

CFrameReaders CurrentFrameReaders() {
  CFrameReaders readers;
  readers.deviceShows = DeviceShowsFrames();
  readers.captured = frameCaptureState.capturing != 0 || frameCaptureState.frameAsked != 0;
  readers.videoPlaying = EndingVideoCount() != 0;
  readers.startingUp = GameSession().gameMode.load() == kGameModeStartup;
  readers.inputWaiting = ScriptedInputWaiting() || FrameLinesWaiting();
  readers.inputRecent = inputSeen && UITickCount.load() - lastInputStep <= kInputEchoSteps;
  return readers;
}

void NoteLoopMessage(u32 message) {
  if (!IsInputMessage(message)) return;
  inputSeen = true;
  lastInputStep = UITickCount.load();
}

void ForgetLoopInput() { inputSeen = false; }
