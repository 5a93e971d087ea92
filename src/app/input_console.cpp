// The console's simulated user: PressKey, HoldKey, ReleaseKey, TypeText, ClickAt, MoveTo,
// DragFrame, HoldButton, ReleaseButton, TurnWheel, WaitFrames, WaitTicks, AfterInput, the
// controls addressed by dialog and id (ClickControl, ChooseItem, OpenList, TypeInto) and
// WaitTrace, played by the frame loop; and LocateControl, which tells a hand outside the game
// (xdotool) where a control is.
#include "app/input_console.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

#include "app/control_locator.h"
#include "app/logic_thread.h"
#include "app/main_window.h"
#include "app/scripted_pointer.h"
#include "core/console.h"
#include "core/console_entry.h"
#include "core/console_variables.h"
#include "core/trace_log.h"
#include "objects/object_services.h"
#include "platform/clock.h"
#include "platform/input_devices.h"
#include "platform/keyboard.h"
#include "platform/window.h"
#include "ui/input_system.h"

namespace {

constexpr u32 kLeftButtonKey = 0x01, kRightButtonKey = 0x02;
// A whole editing session, each click with its waits, fits.
constexpr i32 kMaxQueuedActions = 1024;
// How long the scripted hand holds a click's button. The press and the release are played in
// frames of their own, and a slow frame (a loaded machine) would otherwise stretch the hold past
// what the input system still takes for a click.
constexpr u32 kClickHoldMs = 50;
// A click straight after a click on the same place is the second half of a double click: it is
// stamped this long after the first one's release, as a hand gives it, however slow the three
// frames the two take between them were.
constexpr u32 kDoubleClickGapMs = 100;
// How long a control's dialog may take to come and settle before the script gives up on it: a
// guard for a loaded machine, not a pace; a script waits on trace lines for that.
constexpr u32 kAimGuardMs = 30000;
// A row of kAim: the drop button of a closed drop-down combo box, nothing for other controls.
constexpr i32 kOpenListRow = kAimAtListOpener;
// How near the cursor must come to a located control's point, in pixels, to count as there: the
// mouse's counts land on whole eighths of a pixel.
constexpr i32 kArrivalPixels = 2;

enum class ActionKind : u8 {
  kKey, kKeyDown, kKeyUp, kText, kClick, kPress, kMove, kPointerAt, kRelease, kWheel, kWait, kWaitTicks, kLine, kAim, kWaitTrace,
  kLocate, kAwaitPointer, kAwaitRelease
};

struct CScriptedAction {
  ActionKind kind = ActionKind::kWait;
  i32 a = 0, b = 0;
  u32 button = 0;  // kAim: how many actions after it press where it aims; kWaitTicks: 1 once begun (at tick b);
                   // kLocate, kAwaitPointer: the control's id
  CNarrowString line;  // kLine's console line, kText's text, kAim's and kLocate's dialog, kWaitTrace's pattern
  // The first action of a command's steps: a WaitTrace after the command counts the lines from
  // when its first step played (a click's press may bring the line before its release does).
  bool startsCommand = true;
  // kPress and kClick of a click that follows a click on the same place at once.
  bool secondHalf = false;
};

// A ring of the actions still to play.
CScriptedAction queued[kMaxQueuedActions] = {};
i32 firstQueued = 0, queuedCount = 0;
i32 waitFrames = 0;
u32 pressedAtMs = 0;  // when the scripted hand's last press went down, as stamped
u32 releasedAtMs = 0;  // when its last click's button came up, as stamped
u32 aimStartedMs = 0;  // when the aim at the head was first tried (0: not yet)
// The left button's presses and releases when the pointer came to a located control, and whether
// the press since then was traced.
u32 pressesAtArrival = 0, releasesAtArrival = 0;
bool arrivalPressTraced = false;
i32 heldAtX = 0, heldAtY = 0;  // where the cursor was last traced with that press held

// The pattern of the WaitTrace at the head. It is met by a line written since the command before
// it began to play (since the start of the run for a first one), so that a line that command
// caused at once, or a line a command of the script wrote as it ran, is not missed: the recent
// lines are kept for that. The watcher runs on every writer's thread.
constexpr size_t kRecentTraceLines = 512;
struct CWatchedLine {
  u64 number;
  std::string text;
};
std::mutex traceWaitLock;
std::deque<CWatchedLine> recentLines;
u64 linesWritten = 0, linesAtLastPlay = 0;
std::string armedPattern;
bool armed = false, armedSeen = false;

// The console's echo of the WaitTrace line itself holds its pattern but is not the line awaited.
constexpr char kWaitTraceEcho[] = "WaitTrace(";

void WatchTrace(const char* message) {
  if (std::strncmp(message, kWaitTraceEcho, sizeof kWaitTraceEcho - 1) == 0) return;
  std::lock_guard<std::mutex> hold(traceWaitLock);
  recentLines.push_back({++linesWritten, message});
  if (recentLines.size() > kRecentTraceLines) recentLines.pop_front();
  if (armed && !armedSeen && std::strstr(message, armedPattern.c_str()) != nullptr) armedSeen = true;
}

void ArmTraceWait(const char* pattern) {
  std::lock_guard<std::mutex> hold(traceWaitLock);
  armedPattern = pattern;
  armed = true;
  armedSeen = false;
  for (const CWatchedLine& line : recentLines)
    if (line.number > linesAtLastPlay && line.text.find(armedPattern) != std::string::npos) armedSeen = true;
}

bool ArmedTraceSeen() {
  std::lock_guard<std::mutex> hold(traceWaitLock);
  return armedSeen;
}

void MarkActionPlayed(bool disarm) {
  std::lock_guard<std::mutex> hold(traceWaitLock);
  linesAtLastPlay = linesWritten;
  if (disarm) armed = armedSeen = false;
}

i32 Queue(const CScriptedAction& action, bool startsCommand = true) {
  if (queuedCount >= kMaxQueuedActions) return 0;
  CScriptedAction& slot = queued[(firstQueued + queuedCount++) % kMaxQueuedActions];
  slot = action;
  slot.startsCommand = startsCommand;
  if (queuedCount == 1 && action.kind == ActionKind::kWaitTrace) ArmTraceWait(action.line.Text());
  return 1;
}

// The head leaves the queue; a WaitTrace that becomes the head is armed before the action just
// taken plays, counting lines from the start of that action's command.
CScriptedAction PopHead() {
  const CScriptedAction action = queued[firstQueued];
  firstQueued = (firstQueued + 1) % kMaxQueuedActions;
  --queuedCount;
  aimStartedMs = 0;
  if (action.startsCommand) MarkActionPlayed(action.kind == ActionKind::kWaitTrace);
  if (queuedCount > 0 && queued[firstQueued].kind == ActionKind::kWaitTrace) ArmTraceWait(queued[firstQueued].line.Text());
  return action;
}

CScriptedAction& QueuedAt(i32 offset) { return queued[(firstQueued + offset) % kMaxQueuedActions]; }

// An action carrying the rest of the command's line, its leading blanks skipped; an empty rest
// queues nothing.
i32 QueueLineAction(ActionKind kind, const char* argument) {
  if (!argument) return 0;
  while (*argument == ' ') ++argument;
  if (*argument == 0) return 0;
  CScriptedAction action{kind, 0, 0, 0, {}};
  action.line = argument;
  return Queue(action);
}

i32 PressKeyCommand(i32 key) { return Queue({ActionKind::kKey, key, 0, 0, {}}); }

// "x,y" with the left button, "x,y,r" with the right one, in screen pixels.
bool ReadButtonPixel(const char* argument, i32* x, i32* y, u32* key) {
  char button = 'l';
  if (!argument || std::sscanf(argument, " %d , %d , %c", x, y, &button) < 2) return false;
  *key = button == 'r' ? kRightButtonKey : kLeftButtonKey;
  return true;
}

// The cursor moved to the pixel, the button pressed there, then the step that follows the press.
// secondHalf: the press is a double click's second.
i32 PressThen(i32 x, i32 y, u32 key, const CScriptedAction& then, bool secondHalf = false) {
  if (queuedCount + 3 > kMaxQueuedActions) return 0;
  Queue({ActionKind::kMove, x, y, 0, {}});
  CScriptedAction press{ActionKind::kPress, x, y, key, {}};
  press.secondHalf = secondHalf;
  Queue(press, false);
  return Queue(then, false);
}

// "x,y" a left click, "x,y,r" a right one, in screen pixels. The game picks what lies under the
// cursor as it draws a frame, so the cursor moves there a frame before the button goes down, and
// the windows take the press and the release in frames of their own, as a hand gives them.
i32 ClickAtCommand(const char* argument) {
  i32 x = 0, y = 0;
  u32 key = 0;
  if (!ReadButtonPixel(argument, &x, &y, &key)) return 0;
  const CScriptedAction* before = queuedCount > 0 ? &QueuedAt(queuedCount - 1) : nullptr;
  const bool secondHalf = before && before->kind == ActionKind::kClick && before->a == x && before->b == y &&
                          before->button == key;
  CScriptedAction release{ActionKind::kClick, x, y, key, {}};
  release.secondHalf = secondHalf;
  return PressThen(x, y, key, release, secondHalf);
}

// "x1,y1,x2,y2": the left button pressed at the first point and the mouse moved a pixel (the
// drag's start), then moved to the second point and a pixel on, released there: a frame drawn
// around units, a slider's knob pulled. "x1,y1,x2,y2,r" drags with the right button (the view
// turned). Each step takes a frame, as the cell under the cursor is the last frame's.
i32 DragFrameCommand(const char* argument) {
  i32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  char button = 'l';
  if (!argument || std::sscanf(argument, " %d , %d , %d , %d , %c", &x1, &y1, &x2, &y2, &button) < 4) return 0;
  const u32 key = button == 'r' ? kRightButtonKey : kLeftButtonKey;
  if (queuedCount + 6 > kMaxQueuedActions) return 0;
  Queue({ActionKind::kMove, x1, y1, 0, {}});
  Queue({ActionKind::kPress, x1, y1, key, {}}, false);
  Queue({ActionKind::kMove, x1 + 1, y1 + 1, 0, {}}, false);
  Queue({ActionKind::kMove, x2, y2, 0, {}}, false);
  Queue({ActionKind::kMove, x2 + 1, y2 + 1, 0, {}}, false);
  return Queue({ActionKind::kRelease, x2 + 1, y2 + 1, key, {}}, false);
}

// "x,y" the left button, "x,y,r" the right one, pressed at the pixel and the pointer moved a
// pixel on (the drag's start); the button stays down until ReleaseButton, so that what a drag
// shows while it lasts (the selection frame) can be looked at, the pointer moved by MoveTo.
i32 HoldButtonCommand(const char* argument) {
  i32 x = 0, y = 0;
  u32 key = 0;
  if (!ReadButtonPixel(argument, &x, &y, &key)) return 0;
  return PressThen(x, y, key, {ActionKind::kPointerAt, x + 1, y + 1, 0, {}});
}

// "x,y[,r]": the held button released at the pixel.
i32 ReleaseButtonCommand(const char* argument) {
  i32 x = 0, y = 0;
  u32 key = 0;
  if (!ReadButtonPixel(argument, &x, &y, &key)) return 0;
  return Queue({ActionKind::kRelease, x, y, key, {}});
}

// "x,y": the pointer moved to the pixel with no button down, where a hand rests it (over a
// place whose marks follow the pointer, or on the screen's edge, which scrolls the view).
i32 MoveToCommand(const char* argument) {
  i32 x = 0, y = 0;
  if (!argument || std::sscanf(argument, " %d , %d", &x, &y) != 2) return 0;
  return Queue({ActionKind::kPointerAt, x, y, 0, {}});
}

// A key held down until ReleaseKey lets it go: a modifier over the next key or click, or a key
// whose command acts for as long as it is held.
i32 HoldKeyCommand(i32 key) { return Queue({ActionKind::kKeyDown, key, 0, 0, {}}); }
i32 ReleaseKeyCommand(i32 key) { return Queue({ActionKind::kKeyUp, key, 0, 0, {}}); }

// "N": the mouse wheel turned N notches where the pointer is, away from the player when
// positive, towards the player when negative; a notch a frame, as a finger turns it.
i32 TurnWheelCommand(i32 notches) {
  const i32 count = notches < 0 ? -notches : notches;
  if (count == 0 || queuedCount + count > kMaxQueuedActions) return 0;
  for (i32 k = 0; k < count; ++k) Queue({ActionKind::kWheel, notches < 0 ? -1 : 1, 0, 0, {}}, k == 0);
  return 1;
}

// The rest of the line as typed text, in the code page as the console holds it: it reaches the
// focused field as a keyboard's text does, each character with a key pressed for it.
i32 TypeTextCommand(const char* argument) {
  return QueueLineAction(ActionKind::kText, argument);
}

// A control named "DIALOG ID" and the rest of the line: the dialog by its template's name or
// number, the id in decimal or 0x hex. False when the words are not there.
bool ReadControl(const char* argument, CNarrowString* dialog, i32* id, const char** rest) {
  if (!argument) return false;
  char name[64] = {};
  i32 read = 0;
  if (std::sscanf(argument, " %63s %i%n", name, id, &read) < 2) return false;
  *dialog = name;
  if (rest != nullptr) *rest = argument + read;
  return true;
}

// The hand aims at the control (and row), then moves there, presses and releases, a frame each.
i32 QueueControlClick(const CNarrowString& dialog, i32 id, i32 row, bool startsCommand) {
  if (queuedCount + 4 > kMaxQueuedActions) return 0;
  CScriptedAction aim{ActionKind::kAim, id, row, 3, {}};
  aim.line = dialog;
  Queue(aim, startsCommand);
  Queue({ActionKind::kMove, 0, 0, 0, {}}, false);
  Queue({ActionKind::kPress, 0, 0, kLeftButtonKey, {}}, false);
  return Queue({ActionKind::kClick, 0, 0, kLeftButtonKey, {}}, false);
}

// "DIALOG ID [ROW]": once the control (its row, or with row -2 a drop-down's button) stands on
// the screen, its place is traced with the mouse's motion that takes the cursor there, in the
// counts a relative mouse reports ("Located control ID of DIALOG at X, Y: the mouse DX, DY counts
// away"); then the steps after it wait until the cursor has come there ("Pointer at control ID
// of DIALOG") and the left button has gone down ("Mouse pressed at X, Y on control ID of DIALOG")
// and up ("Mouse released at X, Y after control ID of DIALOG"), wherever the release comes (a
// drag's, whose moves while held are traced: "Mouse held at X, Y"). The game's own hand stays still meanwhile:
// another hand moves and clicks.
i32 LocateControlCommand(const char* argument) {
  CNarrowString dialog;
  i32 id = 0, row = -1;
  const char* rest = nullptr;
  if (!ReadControl(argument, &dialog, &id, &rest)) return 0;
  if (std::sscanf(rest, " %i", &row) == 1 && row < kOpenListRow) return 0;
  if (queuedCount + 4 > kMaxQueuedActions) return 0;
  CScriptedAction aim{ActionKind::kAim, id, row, 3, {}};
  aim.line = dialog;
  Queue(aim);
  CScriptedAction locate{ActionKind::kLocate, 0, 0, u32(id), {}};
  locate.line = dialog;
  Queue(locate, false);
  locate.kind = ActionKind::kAwaitPointer;
  Queue(locate, false);
  locate.kind = ActionKind::kAwaitRelease;
  return Queue(locate, false);
}

// "DIALOG ID": a left click on the control's middle once its dialog stands on the screen.
i32 ClickControlCommand(const char* argument) {
  CNarrowString dialog;
  i32 id = 0;
  return ReadControl(argument, &dialog, &id, nullptr) ? QueueControlClick(dialog, id, -1, true) : 0;
}

// "DIALOG ID ROW": the row of a list box clicked, or of a combo box, whose list a click on its
// drop button opens first when it is closed.
i32 ChooseItemCommand(const char* argument) {
  CNarrowString dialog;
  i32 id = 0, row = -1;
  const char* rest = nullptr;
  if (!ReadControl(argument, &dialog, &id, &rest) || std::sscanf(rest, " %i", &row) != 1 || row < 0) return 0;
  if (queuedCount + 8 > kMaxQueuedActions) return 0;
  QueueControlClick(dialog, id, kOpenListRow, true);
  return QueueControlClick(dialog, id, row, false);
}

// "DIALOG ID": the drop button of a closed drop-down combo box clicked, its list left open.
i32 OpenListCommand(const char* argument) {
  CNarrowString dialog;
  i32 id = 0;
  return ReadControl(argument, &dialog, &id, nullptr) ? QueueControlClick(dialog, id, kOpenListRow, true) : 0;
}

// "DIALOG ID TEXT": the control clicked, which takes the keyboard's focus, and the text typed.
i32 TypeIntoCommand(const char* argument) {
  CNarrowString dialog;
  i32 id = 0;
  const char* rest = nullptr;
  if (!ReadControl(argument, &dialog, &id, &rest)) return 0;
  if (*rest == ' ') ++rest;
  if (*rest == 0 || queuedCount + 5 > kMaxQueuedActions) return 0;
  QueueControlClick(dialog, id, -1, true);
  CScriptedAction text{ActionKind::kText, 0, 0, 0, {}};
  text.line = rest;
  return Queue(text, false);
}

// "PATTERN": the actions after it wait until a trace line holding the pattern is written, from
// when the command before it began to play on.
i32 WaitTraceCommand(const char* argument) {
  return QueueLineAction(ActionKind::kWaitTrace, argument);
}

i32 WaitFramesCommand(i32 frames) { return Queue({ActionKind::kWait, frames, 0, 0, {}}); }

// "N": the actions after it wait until the game has gone N ticks on from when the wait began,
// where a hand waits on the game's time (two clicks apart by more than a double click's).
i32 WaitTicksCommand(i32 ticks) { return Queue({ActionKind::kWaitTicks, ticks, 0, 0, {}}); }

// A console line run in its turn among the actions, on the frame thread outside the frame's
// hold: RunTicks after a click runs once the click has reached the game.
i32 AfterInputCommand(const char* argument) {
  return QueueLineAction(ActionKind::kLine, argument);
}

// The game's cursor follows the mouse's motion, as a relative device reports it: the window's
// pointer moves by what takes the cursor to the pixel (x, y).
void MoveCursorTo(i32 x, i32 y) {
  platform::MouseState mouse = platform::GetMouseState();
  if (mouse.window != mainWindow) {
    // The first move into the window reports no motion.
    platform::SimulateMouseMove(mainWindow, mouse.x, mouse.y);
    mouse = platform::GetMouseState();
  }
  const float scale = MouseScale * MouseSensitivity;
  if (scale <= 0.0f) return;
  const i32 dx = i32(std::lround(float(x * 8 + 4 - InputCursorPos.x) / scale));
  const i32 dy = i32(std::lround(float(y * 8 + 4 - InputCursorPos.y) / scale));
  platform::SimulateMouseMove(mainWindow, mouse.x + dx, mouse.y + dy);
}

// The key a hand presses for a character: its own for letters, digits and the space bar, the
// semicolon key for every other sign; the character rides on the key's down record, as a
// keyboard's text follows its key.
u32 KeyForCharacter(char16_t c) {
  if (c >= u'a' && c <= u'z') return u32(c - u'a' + u'A');
  if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u' ') return u32(c);
  return platform::kVkOemSemicolon;
}

void TypeCharacters(const CWideString& text) {
  for (i32 i = 0; i < text.Length(); ++i) {
    const char16_t one[2] = {text.Text()[i], 0};
    const u32 key = KeyForCharacter(one[0]);
    platform::SimulateKey(mainWindow, key, true);
    platform::SimulateText(mainWindow, one);
    platform::SimulateKey(mainWindow, key, false);
  }
}

// How long ago the moment was (0 for one still to come), as an input record's age stamps it.
u32 AgeOfMoment(u32 moment) {
  const u32 age = platform::GetTickCountMs() - moment;
  return age < 0x80000000u ? age : 0;
}

void Play(const CScriptedAction& action) {
  switch (action.kind) {
    case ActionKind::kKey:
      platform::SimulateKey(mainWindow, u32(action.a), true);
      platform::SimulateKey(mainWindow, u32(action.a), false);
      WriteTraceLog("Key 0x%X pressed\n", u32(action.a));
      break;
    case ActionKind::kKeyDown:
      platform::SimulateKey(mainWindow, u32(action.a), true);
      WriteTraceLog("Key 0x%X held\n", u32(action.a));
      break;
    case ActionKind::kKeyUp:
      platform::SimulateKey(mainWindow, u32(action.a), false);
      WriteTraceLog("Key 0x%X released\n", u32(action.a));
      break;
    case ActionKind::kText:
      TypeCharacters(action.line.ToWide());
      WriteTraceLog("Typed %s\n", action.line.Text());
      break;
    case ActionKind::kClick: {
      MoveCursorTo(action.a, action.b);
      // The release is stamped as the hand made it, however long the frames between took.
      const u32 age = AgeOfMoment(pressedAtMs + kClickHoldMs);
      const platform::CFedInputAge stamped(age);
      platform::SimulateMouseButton(mainWindow, action.button, false);
      releasedAtMs = platform::GetTickCountMs() - age;
      WriteTraceLog("Clicked at %d, %d\n", action.a, action.b);
      break;
    }
    case ActionKind::kPress: {
      MoveCursorTo(action.a, action.b);
      const u32 age = action.secondHalf ? AgeOfMoment(releasedAtMs + kDoubleClickGapMs) : 0;
      const platform::CFedInputAge stamped(age);
      platform::SimulateMouseButton(mainWindow, action.button, true);
      pressedAtMs = platform::GetTickCountMs() - age;
      break;
    }
    case ActionKind::kMove:
      MoveCursorTo(action.a, action.b);
      break;
    case ActionKind::kPointerAt:
      MoveCursorTo(action.a, action.b);
      WriteTraceLog("Pointer moved to %d, %d\n", action.a, action.b);
      break;
    case ActionKind::kWheel:
      platform::SimulateMouseWheel(mainWindow, action.a * platform::kWheelDelta);
      WriteTraceLog("Wheel turned %s\n", action.a < 0 ? "towards the player" : "away from the player");
      break;
    case ActionKind::kRelease:
      MoveCursorTo(action.a, action.b);
      platform::SimulateMouseButton(mainWindow, action.button, false);
      WriteTraceLog("Dragged to %d, %d\n", action.a, action.b);
      break;
    case ActionKind::kWait:
      waitFrames = action.a;
      break;
    case ActionKind::kLine: {
      CLinesFrameHold hold;
      ConsoleExecuteLine(action.line.Text(), false);
      break;
    }
    case ActionKind::kLocate: {
      const float scale = MouseScale * MouseSensitivity;
      WriteTraceLog("Located control %u of %s at %d, %d: the mouse %d, %d counts away\n", action.button, action.line.Text(),
                    action.a, action.b, CountsToPixel(InputCursorPos.x, action.a, scale),
                    CountsToPixel(InputCursorPos.y, action.b, scale));
      break;
    }
    case ActionKind::kAim:
    case ActionKind::kWaitTrace:
    case ActionKind::kWaitTicks:
    case ActionKind::kAwaitPointer:
    case ActionKind::kAwaitRelease:
      break;
  }
}

bool CursorNear(i32 x, i32 y) {
  return std::abs(InputCursorPos.x / 8 - x) <= kArrivalPixels && std::abs(InputCursorPos.y / 8 - y) <= kArrivalPixels;
}

// The aim at the head: its point given to the actions that press there, or, when its control
// cannot be reached (or has nothing to open), those actions dropped, with a trace line saying
// why. It stays at the head while its dialog is still to come.
void SettleAim() {
  const CScriptedAction& aim = queued[firstQueued];
  const CControlAim found = AimAtControl(aim.line.Text(), aim.a, aim.b);
  const i32 dependents = i32(aim.button) < queuedCount - 1 ? i32(aim.button) : queuedCount - 1;
  if (found.state == AimState::kReady) {
    for (i32 k = 1; k <= dependents; ++k) QueuedAt(k).a = found.x, QueuedAt(k).b = found.y;
    if (aim.b >= 0) WriteTraceLog("Aimed at row %d of control %d of %s\n", aim.b, aim.a, aim.line.Text());
    else WriteTraceLog("Aimed at control %d of %s\n", aim.a, aim.line.Text());
    PopHead();
    return;
  }
  if (found.state == AimState::kNotYet) {
    const u32 now = platform::GetTickCountMs();
    if (aimStartedMs == 0) aimStartedMs = now == 0 ? 1 : now;
    if (now - aimStartedMs < kAimGuardMs) return;
    WriteTraceLog("Control %d of %s not shown within %u s\n", aim.a, aim.line.Text(), kAimGuardMs / 1000);
  } else if (found.state == AimState::kMissing) {
    WriteTraceLog("Control %d of %s: %s\n", aim.a, aim.line.Text(), found.why.Text());
  }
  PopHead();
  for (i32 k = 0; k < dependents; ++k) PopHead();
}

}  // namespace

void PlayScriptedInput() {
  if (queuedCount == 0 || !mainWindow || !platform::IsKeyboardAcquired()) return;
  if (waitFrames > 0) {
    --waitFrames;
    return;
  }
  switch (queued[firstQueued].kind) {
    case ActionKind::kAim:
      SettleAim();
      return;
    case ActionKind::kWaitTrace:
      if (!ArmedTraceSeen()) return;
      WriteTraceLog("Waited for %s\n", queued[firstQueued].line.Text());
      PopHead();
      return;
    case ActionKind::kAwaitPointer: {
      const CScriptedAction& arrive = queued[firstQueued];
      const u32 now = platform::GetTickCountMs();
      if (aimStartedMs == 0) aimStartedMs = now == 0 ? 1 : now;
      if (CursorNear(arrive.a, arrive.b)) {
        pressesAtArrival = CInputSystem::GetButtonPressCount(0);
        releasesAtArrival = CInputSystem::GetButtonReleaseCount(0);
        arrivalPressTraced = false;
        WriteTraceLog("Pointer at control %u of %s\n", arrive.button, arrive.line.Text());
        PopHead();
        return;
      }
      if (now - aimStartedMs < kAimGuardMs) return;
      WriteTraceLog("Pointer not at control %u of %s within %u s\n", arrive.button, arrive.line.Text(),
                    kAimGuardMs / 1000);
      PopHead();
      if (queuedCount > 0 && queued[firstQueued].kind == ActionKind::kAwaitRelease) PopHead();
      return;
    }
    case ActionKind::kAwaitRelease: {
      const CScriptedAction& release = queued[firstQueued];
      const u32 now = platform::GetTickCountMs();
      if (aimStartedMs == 0) aimStartedMs = now == 0 ? 1 : now;
      // The press is traced once, so that a hand can drag from it before it lets go.
      if (!arrivalPressTraced && CInputSystem::GetButtonPressCount(0) != pressesAtArrival) {
        arrivalPressTraced = true;
        heldAtX = CInputSystem::GetCursorX();
        heldAtY = CInputSystem::GetCursorY();
        WriteTraceLog("Mouse pressed at %d, %d on control %u of %s\n", heldAtX, heldAtY, release.button,
                      release.line.Text());
      } else if (arrivalPressTraced && CInputSystem::GetButtonReleaseCount(0) == releasesAtArrival &&
                 (CInputSystem::GetCursorX() != heldAtX || CInputSystem::GetCursorY() != heldAtY)) {
        // A drag: each frame that saw the held pointer move, so that a hand lets go where the
        // game has seen it.
        heldAtX = CInputSystem::GetCursorX();
        heldAtY = CInputSystem::GetCursorY();
        WriteTraceLog("Mouse held at %d, %d\n", heldAtX, heldAtY);
      }
      if (CInputSystem::GetButtonReleaseCount(0) != releasesAtArrival) {
        WriteTraceLog("Mouse released at %d, %d after control %u of %s\n", CInputSystem::GetCursorX(),
                      CInputSystem::GetCursorY(), release.button, release.line.Text());
      } else if (now - aimStartedMs < kAimGuardMs) {
        return;
      } else {
        WriteTraceLog("Mouse not released after control %u of %s within %u s\n", release.button, release.line.Text(),
                      kAimGuardMs / 1000);
      }
      PopHead();
      return;
    }
    case ActionKind::kWaitTicks: {
      CScriptedAction& wait = queued[firstQueued];
      const u32 tick = CurrentGameTick();
      if (wait.button == 0) {
        wait.button = 1;
        wait.b = i32(tick);
      }
      if (tick - u32(wait.b) < u32(wait.a)) return;
      WriteTraceLog("Waited %d ticks\n", wait.a);
      PopHead();
      return;
    }
    default:
      Play(PopHead());
  }
}

bool ScriptedInputWaiting() { return queuedCount != 0; }

namespace {

// The entries, in their registration order.
constexpr CConsoleVariableRow kInputEntries[] = {
    {"PressKey", PressKeyCommand, "presses and releases the key of that code", 1, 255},
    {"ClickAt", ClickAtCommand, "clicks at x, y (x, y, r with the right button)"},
    {"WaitFrames", WaitFramesCommand, "the input steps after it wait that many frames", 1, 100000},
    {"AfterInput", AfterInputCommand, "runs a console line in its turn among the input steps"},
    {"DragFrame", DragFrameCommand, "drags a frame with the left button: x1, y1, x2, y2"},
    {"TypeText", TypeTextCommand, "types the rest of the line into the focused field"},
    {"ClickControl", ClickControlCommand,
     "clicks the middle of a control once its dialog shows: DIALOG ID"},
    {"ChooseItem", ChooseItemCommand, "clicks a row of a list or combo box: DIALOG ID ROW"},
    {"TypeInto", TypeIntoCommand, "clicks a control and types the text into it: DIALOG ID TEXT"},
    {"WaitTrace", WaitTraceCommand,
     "the input steps after it wait for a trace line holding the text"},
    {"HoldKey", HoldKeyCommand, "presses the key of that code and holds it", 1, 255},
    {"ReleaseKey", ReleaseKeyCommand, "releases the key of that code", 1, 255},
    {"MoveTo", MoveToCommand, "moves the pointer to x, y"},
    {"TurnWheel", TurnWheelCommand,
     "turns the mouse wheel by that many notches, -100 to 100", -100, 100},
    {"WaitTicks", WaitTicksCommand,
     "the input steps after it wait that many game ticks", 1, 100000},
    {"OpenList", OpenListCommand, "opens the drop-down list of a combo box: DIALOG ID"},
    {"HoldButton", HoldButtonCommand, "presses a mouse button at x, y and holds it: x, y[, r]"},
    {"ReleaseButton", ReleaseButtonCommand, "releases a held mouse button at x, y: x, y[, r]"},
    {"LocateControl", LocateControlCommand,
     "traces where a control is, then waits for another hand to click it: DIALOG ID"},
};

}  // namespace

i32 RegisterInputConsoleEntries() {
  SetTraceWatcher(&WatchTrace);
  return RegisterConsoleVariables(kInputEntries);
}
