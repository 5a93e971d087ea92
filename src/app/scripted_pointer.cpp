// The frame-timed console lines and the console's pointer over the main window's mouse events.
#include "app/scripted_pointer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "app/logic_thread.h"
#include "app/main_window.h"
#include "core/console.h"
#include "core/console_entry.h"
#include "core/console_variables.h"
#include "objects/object_services.h"
#include "platform/keyboard.h"
#include "platform/window.h"
#include "ui/input_system.h"

namespace {

// A line due at a frame of the loop, or (byTick) at the first frame once the game's tick has
// reached the number.
struct CFrameLine {
  u32 frame = 0;
  std::string line;
  bool byTick = false;
};

std::vector<CFrameLine>& FrameLines() {
  static std::vector<CFrameLine> lines;
  return lines;
}

// Where the cursor goes once the interface has read the motion given since its last read:
// two moves before one read start the second from where the first ends.
struct CPointerAim {
  bool pending = false;
  i32 x = 0, y = 0;  // eighths
  i32 seenX = 0, seenY = 0;
};
CPointerAim aim;

i32 PutOffLine(const char* argument, bool byTick) {
  if (argument == nullptr) return 0;
  char* rest = nullptr;
  const long frame = std::strtol(argument, &rest, 10);
  if (rest == argument || frame < 0 || frame > 0x7FFFFFFF) return 0;
  while (*rest == ' ') ++rest;
  std::vector<CFrameLine>& lines = FrameLines();
  if (*rest == '\0' || i32(lines.size()) >= kMaxFrameLines) return 0;
  lines.push_back({u32(frame), rest, byTick});
  return 1;
}

i32 AtFrameCommand(const char* argument) { return PutOffLine(argument, false); }
i32 AtTickCommand(const char* argument) { return PutOffLine(argument, true); }

// The lines due by the frame's number or the game's tick leave the list before any runs: a line
// may give further lines.
void RunDueLines(u32 frame, u32 tick) {
  std::vector<CFrameLine>& lines = FrameLines();
  std::vector<CFrameLine> due;
  for (auto it = lines.begin(); it != lines.end();) {
    if (it->frame <= (it->byTick ? tick : frame)) {
      due.push_back(std::move(*it));
      it = lines.erase(it);
    } else {
      ++it;
    }
  }
  if (due.empty()) return;
  CLinesFrameHold hold;
  for (const CFrameLine& line : due) ConsoleExecuteLine(line.line.c_str(), false);
}

float EighthsPerCount() { return MouseScale * MouseSensitivity; }

i32 PointerMoveCommand(const char* argument) {
  if (argument == nullptr || mainWindow == 0) return 0;
  char* rest = nullptr;
  const long x = std::strtol(argument, &rest, 10);
  if (rest == argument) return 0;
  while (*rest == ' ' || *rest == ',') ++rest;
  char* end = nullptr;
  const long y = std::strtol(rest, &end, 10);
  if (end == rest || x < 0 || y < 0 || x > 0x7FFF || y > 0x7FFF) return 0;
  // The first move into the window only places the pointer there, without motion.
  if (platform::GetMouseState().window != mainWindow) platform::SimulateMouseMove(mainWindow, 0, 0);
  if (!aim.pending || aim.seenX != InputCursorPos.x || aim.seenY != InputCursorPos.y) {
    aim.x = InputCursorPos.x;
    aim.y = InputCursorPos.y;
  }
  const float scale = EighthsPerCount();
  const i32 dx = CountsToPixel(aim.x, i32(x), scale), dy = CountsToPixel(aim.y, i32(y), scale);
  aim.x += i32(float(dx) * MouseScale * MouseSensitivity);
  aim.y += i32(float(dy) * MouseScale * MouseSensitivity);
  aim.seenX = InputCursorPos.x;
  aim.seenY = InputCursorPos.y;
  aim.pending = true;
  const platform::MouseState mouse = platform::GetMouseState();
  platform::SimulateMouseMove(mainWindow, mouse.x + dx, mouse.y + dy);
  return 1;
}

u32 ButtonKey(i32 button) {
  switch (button) {
    case 0: return platform::kVkLeftButton;
    case 1: return platform::kVkRightButton;
    case 2: return platform::kVkMiddleButton;
    default: return 0;
  }
}

i32 PressButton(i32 button, bool down) {
  const u32 key = ButtonKey(button);
  if (key == 0 || mainWindow == 0) return 0;
  platform::SimulateMouseButton(mainWindow, key, down);
  return 1;
}

i32 PointerPressCommand(i32 button) { return PressButton(button, true); }
i32 PointerReleaseCommand(i32 button) { return PressButton(button, false); }
i32 PointerClickCommand(i32 button) { return PressButton(button, true) && PressButton(button, false); }

// A key held down over frames, as a hand holds Ctrl while it presses a digit.
i32 PressKey(i32 key, bool down) {
  if (mainWindow == 0) return 0;
  platform::SimulateKey(mainWindow, u32(key), down);
  return 1;
}
i32 KeyPressCommand(i32 key) { return PressKey(key, true); }
i32 KeyReleaseCommand(i32 key) { return PressKey(key, false); }

}  // namespace

i32 CountsToPixel(i32 cursorEighths, i32 pixel, float scale) {
  if (!(scale > 0.0f)) return 0;
  const i32 wanted = pixel * 8 + 4;
  const i32 guess = i32(std::lround(float(wanted - cursorEighths) / scale));
  i32 best = guess, bestMiss = 0x7FFFFFFF;
  for (i32 counts = guess - 2; counts <= guess + 2; ++counts) {
    const i32 at = cursorEighths + i32(float(counts) * scale);
    const i32 miss = at / 8 == pixel && at >= 0 ? 0 : std::abs(at - wanted);
    if (miss < bestMiss) {
      best = counts;
      bestMiss = miss;
    }
  }
  return best;
}

void RunLinesDueAtFrame(u32 frame) {
  // Outside a game (the front end, the editor) there is no game tick to reach.
  const i32 mode = GameSession().gameMode.load();
  const bool inGame = mode == kGameModeCampaign || mode == kGameModeSinglePlayer || mode == kGameModeMultiplayer;
  RunDueLines(frame, inGame ? CurrentGameTick() : 0);
}

void ClearFrameLines() {
  FrameLines().clear();
  aim = CPointerAim{};
}

bool FrameLinesWaiting() { return !FrameLines().empty(); }

namespace {

// The entries, in their registration order.
constexpr CConsoleVariableRow kScriptedPointerEntries[] = {
    {"AtFrame", AtFrameCommand, "runs a console line at the start of that frame: N line"},
    {"PointerMove", PointerMoveCommand, "moves the pointer to the screen pixel x, y"},
    {"PointerPress", PointerPressCommand,
     "presses mouse button b: 0 left, 1 right, 2 middle", 0, 2},
    {"PointerRelease", PointerReleaseCommand,
     "releases mouse button b: 0 left, 1 right, 2 middle", 0, 2},
    {"PointerClick", PointerClickCommand, "clicks mouse button b: 0 left, 1 right, 2 middle", 0, 2},
    {"KeyPress", KeyPressCommand, "puts the virtual key of that code down", 1, 255},
    {"KeyRelease", KeyReleaseCommand, "lets the virtual key of that code up", 1, 255},
    {"AtTick", AtTickCommand, "runs a console line once a game's tick reaches N: N line"},
};

}  // namespace

i32 RegisterScriptedPointerEntries() {
  return RegisterConsoleVariables(kScriptedPointerEntries);
}
