// The headless window and message pump: what the program did to a window is recorded,
// simulated input arrives in order with Win32 parameters, and quit, close, activation and
// cross-thread posting follow the Win32 rules.
#include "platform/window.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/display_devices.h"
#include "platform/threads.h"

namespace {

using namespace platform;

// One call of a window procedure, or a quit message that Pump noted with window 0.
struct SeenMessage {
  WindowHandle window;
  u32 message;
  WParam wParam;
  LParam lParam;
};

// The procedures are plain functions with no test object to write to, so they share this log.
// SetUp and Pump empty it.
std::vector<SeenMessage>& Log() {
  static std::vector<SeenMessage> log;
  return log;
}

// Handles the close message itself, so the default handling does not destroy the window.
LResult RecordingProc(WindowHandle window, u32 message, WParam wParam, LParam lParam) {
  Log().push_back({window, message, wParam, lParam});
  return message == kMessageClose ? 0 : DefWindowProc(window, message, wParam, lParam);
}

// Passes the close message on, and the default handling then destroys the window.
LResult ClosingProc(WindowHandle window, u32 message, WParam wParam, LParam lParam) {
  Log().push_back({window, message, wParam, lParam});
  return DefWindowProc(window, message, wParam, lParam);
}

// Answering -1 to the create message refuses the window, so CreateWindow returns 0.
LResult RefusingProc(WindowHandle window, u32 message, WParam wParam, LParam lParam) {
  Log().push_back({window, message, wParam, lParam});
  return message == kMessageCreate ? -1 : 0;
}

class HeadlessWindow : public testing::Test {
 protected:
  // The shutdown comes first so that each test gets a new headless back end. Keys and log are
  // cleared separately because they would otherwise carry over from the test before.
  void SetUp() override {
    ShutdownVideo();
    ASSERT_TRUE(InitVideo(VideoBackEndKind::Headless));
    ReleaseAllKeys();
    Log().clear();
  }
  void TearDown() override { ShutdownVideo(); }

  WindowHandle MakeWindow(WindowProc proc = &RecordingProc, void* param = nullptr) {
    WindowCreateInfo info;
    info.title = "Caf\xE9";
    info.style = kStyleCaption | kStyleClipChildren | kStyleClipSiblings;
    // These are outer sizes: with a caption, the client area is 480 less the caption height.
    info.x = 5, info.y = 5, info.width = 640, info.height = 480;
    info.proc = proc;
    info.createParam = param;
    return CreateWindow(info);
  }

  // Dispatches everything queued; returns what the procedure saw.
  static std::vector<SeenMessage> Pump() {
    // Drops what was sent straight to the procedure before this call. A test that wants those
    // messages must read the log before it pumps.
    Log().clear();
    WindowMessage message;
    while (PeekMessage(&message, true)) {
      // Quit belongs to no window and cannot be dispatched, so it is logged by hand, and the loop
      // goes on to whatever is still queued.
      if (message.message == kMessageQuit) {
        Log().push_back({0, kMessageQuit, message.wParam, 0});
        continue;
      }
      DispatchMessage(message);
    }
    // Returned as a copy, so a later Pump or clear does not change what the caller holds.
    return Log();
  }

  static std::vector<u32> Messages(const std::vector<SeenMessage>& seen) {
    std::vector<u32> messages;
    for (const SeenMessage& s : seen) messages.push_back(s.message);
    return messages;
  }
};

TEST_F(HeadlessWindow, CreationShowTitleAndPlacementAreRecorded) {
  // Only the address counts: it must come back unchanged as the lParam of the create message.
  int param = 0;
  const WindowHandle window = MakeWindow(&RecordingProc, &param);
  ASSERT_NE(window, 0u);
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].message, kMessageCreate);
  EXPECT_EQ(Log()[0].lParam, reinterpret_cast<LParam>(&param));

  EXPECT_EQ(GetWindowTitle(window), "Caf\xE9");
  EXPECT_EQ(GetWindowTitleWide(window), u"Caf\u00E9");
  ASSERT_TRUE(SetWindowTitleWide(window, u"Orvanta \u20AC"));
  EXPECT_EQ(GetWindowTitle(window), "Orvanta \x80");  // the euro sign in Windows-1252

  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(GetActiveWindow(), 0u);
  // The result tells whether the window was visible before the call: false the first time, true
  // the second.
  EXPECT_FALSE(ShowWindow(window, kShowNormal));
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_TRUE(ShowWindow(window, kShowNormal));
  EXPECT_EQ(GetActiveWindow(), window);
  EXPECT_EQ(GetWindowStyle(window) & kStyleVisible, static_cast<u32>(kStyleVisible));
  EXPECT_TRUE(SetForegroundWindow(window));

  // Activation is posted; the paint comes when nothing else is queued.
  const std::vector<SeenMessage> shown = Pump();
  // The second ShowWindow and SetForegroundWindow add no further activation, because the window
  // was active already.
  ASSERT_EQ(Messages(shown), (std::vector<u32>{kMessageActivate, kMessagePaint}));
  EXPECT_EQ(LowWord(shown[0].wParam), kActivateActive);

  Rect outer, client;
  ASSERT_TRUE(GetWindowRect(window, &outer));
  // Left and top 5 plus 640 and 480 give 645 and 485. The client rectangle starts at 0,0 and loses
  // the caption height and no side borders.
  EXPECT_EQ(outer, (Rect{5, 5, 645, 485}));
  ASSERT_TRUE(GetClientRect(window, &client));
  EXPECT_EQ(client, (Rect{0, 0, 640, 480 - CaptionHeight()}));

  Log().clear();
  // Adding the caption height makes the client area exactly 480 high. The position stays the same,
  // so a size message comes without a move message.
  ASSERT_TRUE(MoveWindow(window, 5, 5, 640, 480 + CaptionHeight(), false));
  ASSERT_TRUE(GetClientRect(window, &client));
  EXPECT_EQ(client, (Rect{0, 0, 640, 480}));
  ASSERT_EQ(Messages(Log()), (std::vector<u32>{kMessageSize}));  // sent at once, not moved
  EXPECT_EQ(LowWord(Log()[0].lParam), 640u);
  EXPECT_EQ(HighWord(Log()[0].lParam), 480u);
  EXPECT_TRUE(Pump().empty());  // no repaint asked

  // Now the position changes and the size does not. The message carries the client area's corner,
  // so y is 7 plus the caption height, and x must be read as signed to give -3.
  ASSERT_TRUE(MoveWindow(window, -3, 7, 640, 480 + CaptionHeight(), true));
  ASSERT_EQ(Messages(Log()), (std::vector<u32>{kMessageMove}));
  EXPECT_EQ(SignedLowWord(Log()[0].lParam), -3);
  EXPECT_EQ(SignedHighWord(Log()[0].lParam), 7 + CaptionHeight());
  EXPECT_EQ(Messages(Pump()), (std::vector<u32>{kMessagePaint}));

  // A popup has no caption, so the client area grows to the full outer height without the window
  // being resized.
  ASSERT_TRUE(SetWindowStyle(window, kStylePopup));
  ASSERT_TRUE(GetClientRect(window, &client));
  EXPECT_EQ(client.bottom, 480 + CaptionHeight());
  // The opposite direction, from client to outer rectangle: the caption is added above, so top
  // becomes negative while the other edges stay.
  EXPECT_EQ(AdjustWindowRect({0, 0, 640, 480}, kStyleCaption), (Rect{0, -CaptionHeight(), 640, 480}));
  EXPECT_EQ(AdjustWindowRect({0, 0, 640, 480}, kStylePopup), (Rect{0, 0, 640, 480}));

  EXPECT_TRUE(ShowWindow(window, kShowHide));
  EXPECT_FALSE(IsWindowVisible(window));
}

TEST_F(HeadlessWindow, APaintedPictureIsKeptWithTheWindowAndTheLastOneWins) {
  const WindowHandle window = MakeWindow();
  ASSERT_NE(window, 0u);
  std::vector<u32> pixels;
  i32 width = 0, height = 0;
  EXPECT_FALSE(GetWindowPixels(window, &pixels, &width, &height)) << "nothing painted yet";
  const u32 first[6] = {1, 2, 3, 4, 5, 6};
  // The next three calls are refused in turn for a zero width, for a height out of range and for
  // an unknown window. The array holds just six values, so a size must be refused before pixels
  // are read.
  EXPECT_FALSE(PaintWindowPixels(window, first, 0, 2));
  EXPECT_FALSE(PaintWindowPixels(window, first, 3, 16385));
  EXPECT_FALSE(PaintWindowPixels(window + 100, first, 3, 2)) << "no such window";
  EXPECT_FALSE(GetWindowPixels(window, &pixels, &width, &height));
  ASSERT_TRUE(PaintWindowPixels(window, first, 3, 2));
  // Smaller than the first picture, so pixels or sizes kept from the old one would show.
  const u32 second[2] = {7, 8};
  ASSERT_TRUE(PaintWindowPixels(window, second, 1, 2));
  ASSERT_TRUE(GetWindowPixels(window, &pixels, &width, &height));
  EXPECT_EQ(pixels, (std::vector<u32>{7, 8}));
  EXPECT_EQ(width, 1);
  EXPECT_EQ(height, 2);
  ASSERT_TRUE(DestroyWindow(window));
  EXPECT_FALSE(GetWindowPixels(window, &pixels, &width, &height));
}

TEST_F(HeadlessWindow, SimulatedInputArrivesInOrderWithWin32Parameters) {
  const WindowHandle window = MakeWindow();
  ShowWindow(window, kShowNormal);
  // Takes the activation and paint out of the queue, so the list below holds the input alone.
  Pump();
  // The motion and wheel totals may already hold values, so the checks at the end compare
  // differences.
  const MouseState before = GetMouseState();

  SimulateKey(window, kVkEscape, true);
  SimulateKey(window, kVkEscape, true);  // auto-repeat
  // The second character lies beyond 16 bits and is sent as two units, D83D and DE00. With the E9
  // before it, the text gives three character messages.
  SimulateText(window, u"\u00E9\U0001F600");
  SimulateMouseMove(window, 10, 20);
  SimulateMouseMove(window, 11, 22);  // replaces the move before it
  SimulateMouseButton(window, kVkLeftButton, true);
  SimulateMouseWheel(window, -kWheelDelta);
  SimulateKey(window, kVkEscape, false);
  SimulateKey(window, kVkRightControl, true);
  SimulateMouseButton(window, kVkLeftButton, false);
  SimulateDeviceChange(window);

  const std::vector<SeenMessage> seen = Pump();
  // Each Escape press brings a key-down and a character, the three text units follow, and the two
  // moves merge into one. The Control press adds no character.
  const std::vector<u32> expected = {
      kMessageKeyDown, kMessageChar,           kMessageKeyDown,      kMessageChar,
      kMessageChar,    kMessageChar,           kMessageChar,         kMessageMouseMove,
      kMessageLeftButtonDown, kMessageMouseWheel, kMessageKeyUp,     kMessageKeyDown,
      kMessageLeftButtonUp,   kMessageDeviceChange};
  ASSERT_EQ(Messages(seen), expected);

  const u64 firstDown = static_cast<u64>(seen[0].lParam);
  EXPECT_EQ(seen[0].wParam, kVkEscape);
  // The low 16 bits hold the repeat count and the next 8 the scan code; bit 30 tells whether the
  // key was already down.
  EXPECT_EQ(firstDown, 0x00010001u);  // repeat 1, scan code 1, no previous state
  EXPECT_EQ(seen[1].wParam, 0x1Bu);
  EXPECT_EQ(static_cast<u64>(seen[2].lParam), 0x40010001u);  // previous state: down
  EXPECT_EQ(seen[4].wParam, 0xE9u);
  EXPECT_EQ(seen[5].wParam, 0xD83Du);
  EXPECT_EQ(seen[6].wParam, 0xDE00u);
  EXPECT_EQ(SignedLowWord(seen[7].lParam), 11);
  EXPECT_EQ(SignedHighWord(seen[7].lParam), 22);
  // The button flag is already set in the message of its own press, and the position is that of
  // the last move.
  EXPECT_EQ(seen[8].wParam, kMouseKeyLeft);
  EXPECT_EQ(seen[8].lParam, MakeLParam(11, 22));
  // The turn is in the high word and signed; the low word holds the buttons, and the left one is
  // still down from the step before.
  EXPECT_EQ(SignedHighWord(seen[9].wParam), -kWheelDelta);
  EXPECT_EQ(LowWord(seen[9].wParam), kMouseKeyLeft);
  // The button message gave client coordinates, while the wheel message adds the window's corner
  // and the caption height.
  EXPECT_EQ(seen[9].lParam, MakeLParam(5 + 11, 5 + CaptionHeight() + 22));  // screen position
  EXPECT_EQ(static_cast<u64>(seen[10].lParam), 0xC0010001u);  // transition and previous state
  EXPECT_EQ(seen[11].wParam, kVkControl);                     // generic key in the message
  // Bit 24 is what still marks this as the right-hand key, since the message names just Control;
  // 1D is the scan code.
  EXPECT_EQ(static_cast<u64>(seen[11].lParam), 0x011D0001u);  // extended right control
  // The left button is no longer among the flags when its release arrives, but Control is still
  // held.
  EXPECT_EQ(seen[12].wParam, kMouseKeyControl);
  EXPECT_EQ(seen[13].wParam, kDeviceNodesChanged);

  const MouseState mouse = GetMouseState();
  EXPECT_EQ(mouse.window, window);
  EXPECT_EQ(mouse.x, 11);
  EXPECT_EQ(mouse.motionX - before.motionX, 1);  // the first move had no earlier position here
  EXPECT_EQ(mouse.wheel - before.wheel, -kWheelDelta);
}

TEST_F(HeadlessWindow, AltMakesSystemKeysAndTheAsyncStateFollowsTheKeys) {
  const WindowHandle window = MakeWindow();
  SimulateKey(window, kVkMenu, true);
  SimulateKey(window, 'X', true);
  SimulateKey(window, 'X', false);
  SimulateKey(window, kVkMenu, false);
  // F10 gives a system message without Alt. The Return after it comes as a normal key with its
  // character, so the system state did not stick.
  SimulateKey(window, kVkF10, true);
  SimulateKey(window, kVkReturn, true);
  const std::vector<SeenMessage> seen = Pump();
  EXPECT_EQ(Messages(seen), (std::vector<u32>{kMessageSysKeyDown, kMessageSysKeyDown, kMessageSysKeyUp,
                                              kMessageSysKeyUp, kMessageSysKeyDown, kMessageKeyDown,
                                              kMessageChar}));
  EXPECT_EQ(static_cast<u64>(seen[1].lParam) >> 29 & 1, 1u);  // context code: Alt held

  // 0x8000 means held now, and the low bit means pressed since the last query. Reading clears the
  // low bit, so the same key gives 8001 and then 8000.
  EXPECT_EQ(static_cast<u16>(GetAsyncKeyState(kVkReturn)), 0x8001u);
  EXPECT_EQ(static_cast<u16>(GetAsyncKeyState(kVkReturn)), 0x8000u);
  EXPECT_EQ(static_cast<u16>(GetAsyncKeyState('X')), 0x0001u);  // pressed and released since
  EXPECT_EQ(GetAsyncKeyState('X'), 0);
  // The right key also counts as the general Shift but not as the left one.
  SimulateKey(window, kVkRightShift, true);
  EXPECT_TRUE(IsKeyDown(kVkShift));
  EXPECT_FALSE(IsKeyDown(kVkLeftShift));
  EXPECT_NE(GetAsyncKeyState(kVkShift) & 0x8000, 0);
  // The window must be active before it can lose activation. The held keys are then dropped,
  // because their key-up would not be seen here.
  ShowWindow(window, kShowNormal);
  SimulateActivation(0);  // the key-up goes to another program
  EXPECT_FALSE(IsKeyDown(kVkShift));
  EXPECT_FALSE(IsKeyDown(kVkReturn));
}

TEST_F(HeadlessWindow, QuitComesAfterPostedMessagesAndEndsGetMessage) {
  const WindowHandle window = MakeWindow();
  ASSERT_TRUE(PostMessage(window, kMessageUser + 1, 10, 20));
  // Quit is kept back until the queue is empty, so the two messages posted after it are still
  // delivered first.
  PostQuitMessage(3);
  ASSERT_TRUE(PostMessage(window, kMessageUser + 2, 0, 0));
  ASSERT_TRUE(PostMessage(0, kMessageUser + 3, 0, 0));  // a thread message: nobody to dispatch to
  EXPECT_FALSE(PostMessage(window + 100, kMessageUser, 0, 0));

  WindowMessage message;
  // With false the message stays queued, so the GetMessage below returns the same one.
  ASSERT_TRUE(PeekMessage(&message, false));
  EXPECT_EQ(message.message, kMessageUser + 1u);
  ASSERT_TRUE(GetMessage(&message));
  EXPECT_EQ(message.message, kMessageUser + 1u);
  EXPECT_EQ(message.wParam, 10u);
  ASSERT_TRUE(GetMessage(&message));
  EXPECT_EQ(message.message, kMessageUser + 2u);
  ASSERT_TRUE(GetMessage(&message));
  EXPECT_EQ(message.window, 0u);
  // The false result ends a message loop, but the message is still filled in with the exit code.
  // Quit is taken by this, so the peek below finds nothing.
  EXPECT_FALSE(GetMessage(&message));
  EXPECT_EQ(message.message, kMessageQuit);
  EXPECT_EQ(message.wParam, 3u);
  EXPECT_FALSE(PeekMessage(&message, true));
}

TEST_F(HeadlessWindow, CloseRequestReachesTheProcedureAndDefaultHandlingDestroys) {
  const WindowHandle kept = MakeWindow(&RecordingProc);
  const WindowHandle closed = MakeWindow(&ClosingProc);
  ShowWindow(kept, kShowNormal);
  // Shown last, so this window is the active one, and destroying it has to hand activation to the
  // other.
  ShowWindow(closed, kShowNormal);
  Pump();
  SimulateCloseRequest(kept);
  SimulateCloseRequest(closed);
  const std::vector<SeenMessage> seen = Pump();
  // The destroy message is sent while the second close is being handled; the activation of the
  // remaining window follows from the queue.
  ASSERT_EQ(Messages(seen), (std::vector<u32>{kMessageClose, kMessageClose, kMessageDestroy,
                                              kMessageActivate}));
  EXPECT_EQ(seen[0].window, kept);
  EXPECT_EQ(seen[2].window, closed);
  EXPECT_EQ(seen[3].window, kept);  // the remaining window becomes active
  EXPECT_TRUE(IsWindow(kept));
  EXPECT_FALSE(IsWindow(closed));
  EXPECT_EQ(GetActiveWindow(), kept);
  // A destroyed window's handle stays usable in calls but is refused: false, or an empty title.
  EXPECT_FALSE(DestroyWindow(closed));
  EXPECT_FALSE(SetWindowTitle(closed, "gone"));
  EXPECT_EQ(GetWindowTitle(closed), "");
}

TEST_F(HeadlessWindow, RefusedCreationGivesNoWindow) {
  EXPECT_EQ(MakeWindow(&RefusingProc), 0u);
  // Both messages were sent during creation, so they are in the log without a pump. The destroy
  // message comes even though the caller gets no window.
  EXPECT_EQ(Messages(Log()), (std::vector<u32>{kMessageCreate, kMessageDestroy}));
}

TEST_F(HeadlessWindow, ForegroundCanOnlyBeTakenWhileTheProgramHasIt) {
  const WindowHandle main = MakeWindow();
  const WindowHandle other = MakeWindow();
  ShowWindow(main, kShowNormal);
  // Makes the window visible but leaves the activation with the first one.
  ShowWindow(other, kShowNoActivate);
  EXPECT_EQ(GetActiveWindow(), main);
  Pump();

  // Activating window 0 stands for another program coming to the front.
  SimulateActivation(0);
  EXPECT_EQ(GetActiveWindow(), 0u);
  EXPECT_FALSE(SetForegroundWindow(main));
  ShowWindow(other, kShowNormal);  // no activation from the background either
  EXPECT_EQ(GetActiveWindow(), 0u);
  // One deactivation and nothing more: neither the refused call nor the ShowWindow from the
  // background queued an activation.
  std::vector<SeenMessage> seen = Pump();
  ASSERT_EQ(Messages(seen), (std::vector<u32>{kMessageActivate}));
  EXPECT_EQ(seen[0].window, main);
  EXPECT_EQ(LowWord(seen[0].wParam), kActivateInactive);

  SimulateActivation(main);
  EXPECT_TRUE(SetForegroundWindow(other));
  seen = Pump();
  // The first message is from the program's return to the front. Changing windows then sends the
  // old one an inactive message before the new one becomes active, whose lParam names the window
  // it took over from.
  ASSERT_EQ(Messages(seen), (std::vector<u32>{kMessageActivate, kMessageActivate, kMessageActivate}));
  EXPECT_EQ(seen[0].window, main);
  EXPECT_EQ(LowWord(seen[0].wParam), kActivateActive);
  EXPECT_EQ(seen[1].window, main);
  EXPECT_EQ(LowWord(seen[1].wParam), kActivateInactive);
  EXPECT_EQ(seen[2].window, other);
  EXPECT_EQ(static_cast<WindowHandle>(seen[2].lParam), main);
}

// Shared with the posting thread. The plain fields are written there and read by the test after
// Join; the start values are ones a successful run replaces.
struct CrossThread {
  WindowHandle window = 0;
  Event posted{EventReset::Manual, false};
  bool ownQuit = false;
  LResult sendResult = -1;
};

u32 PostFromAnotherThread(void* raw) {
  auto* cross = static_cast<CrossThread*>(raw);
  cross->sendResult = SendMessage(cross->window, kMessageUser + 7, 1, 2);  // posted, not called
  PostQuitMessage(9);  // this thread's own queue
  WindowMessage message;
  // Finding quit with code 9 here shows that each thread has its own queue; the test checks at its
  // end that none reached the window's thread.
  cross->ownQuit = PeekMessage(&message, true) && message.message == kMessageQuit && message.wParam == 9;
  PostMessage(cross->window, kMessageUser + 8, 0, 0);
  cross->posted.Set();
  return 0;
}

TEST_F(HeadlessWindow, OtherThreadsPostToTheWindowsThread) {
  CrossThread cross;
  cross.window = MakeWindow();
  // Removes the create message, so the log ends up with just the two posted ones.
  Log().clear();
  Thread thread;
  ASSERT_TRUE(thread.Start(&PostFromAnotherThread, &cross));
  WindowMessage message;
  ASSERT_TRUE(GetMessage(&message));  // waits until the other thread posted
  DispatchMessage(message);
  ASSERT_TRUE(GetMessage(&message));
  DispatchMessage(message);
  thread.Join();
  EXPECT_TRUE(cross.ownQuit);
  EXPECT_EQ(cross.sendResult, 0);
  // The message passed to SendMessage was queued like a posted one, so it keeps its place ahead of
  // the second.
  EXPECT_EQ(Messages(Log()), (std::vector<u32>{kMessageUser + 7, kMessageUser + 8}));
  EXPECT_FALSE(PeekMessage(&message, true));  // the other thread's quit stayed there
}

TEST_F(HeadlessWindow, PresentsAndDrawnLinesAreCounted) {
  const WindowHandle window = MakeWindow();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(PresentWindow(window));
  EXPECT_EQ(PresentCount(window), 3u);
  // 300 lines go in and the last 256 are kept, so the oldest one left is 300 - 256 = 44.
  for (int i = 0; i < 300; ++i) LogDrawn(window, std::to_string(i).c_str());
  const std::vector<std::string> drawn = DrawnLog(window);
  ASSERT_EQ(drawn.size(), 256u);
  EXPECT_EQ(drawn.front(), "44");
  EXPECT_EQ(drawn.back(), "299");
  EXPECT_FALSE(PresentWindow(window + 100));
}

// Sets or removes an environment variable for one scope and restores the earlier state at its end,
// also when a failed ASSERT leaves the test early.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    const char* old = getenv(name);
    hadOld_ = old != nullptr;
    // Copied at once, because the setenv below may make the pointer from getenv invalid.
    if (hadOld_) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (hadOld_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // The pointer is kept, not the text, so the name must outlive the object; the tests pass
  // literals.
  const char* name_;
  // Tells a variable that was empty from one that was not set, which the saved text alone cannot.
  bool hadOld_ = false;
  std::string old_;
};

TEST_F(HeadlessWindow, TheHeadlessDisplayHasOneDeviceUnlessToldOtherwise) {
  struct Case {
    const char* setting;
    size_t devices;
    DisplayMode current;
    size_t modes;
  };
  // A size that cannot be read, such as "wide", falls back to the default display, while "none"
  // leaves no device at all.
  const Case cases[] = {
      {nullptr, 1, {1024, 768, 60, 32}, 3},
      {"800x600", 1, {800, 600, 60, 32}, 2},
      {"1300x700", 1, {1300, 700, 60, 32}, 3},
      {"none", 0, {}, 0},
      {"wide", 1, {1024, 768, 60, 32}, 3},
  };
  for (const Case& c : cases) {
    // The back end is already running here, so the setting has to take effect when the devices are
    // listed.
    ScopedEnvironment environment("ORVANTA_HEADLESS_DISPLAY", c.setting);
    const std::vector<DisplayDevice> devices = EnumerateDisplayDevices();
    ASSERT_EQ(devices.size(), c.devices) << (c.setting ? c.setting : "default");
    // Without a device there is no first entry for the checks below to read.
    if (devices.empty()) continue;
    EXPECT_EQ(devices[0].current, c.current);
    EXPECT_EQ(devices[0].modes.size(), c.modes) << (c.setting ? c.setting : "default");
    EXPECT_EQ(devices[0].modes.front(), c.current);
    EXPECT_EQ(devices[0].modes.back(), (DisplayMode{640, 480, 60, 32}));
  }
}

TEST(VideoChoice, EnvironmentAndDisplayDecide) {
  struct Case {
    const char* video;
    const char* display;
    VideoBackEndKind expected;
  };
  // The setting is matched without regard to case and wins over a display. When it is unset or
  // unknown and no display exists, the headless back end is chosen.
  const Case cases[] = {
      {"headless", ":99", VideoBackEndKind::Headless},
      {"HEADLESS", nullptr, VideoBackEndKind::Headless},
      {nullptr, nullptr, VideoBackEndKind::Headless},
      {"banana", nullptr, VideoBackEndKind::Headless},
  };
  for (const Case& c : cases) {
    // The choice is made when video starts, so each row needs a stopped back end.
    ShutdownVideo();
    ScopedEnvironment video("ORVANTA_VIDEO", c.video);
    ScopedEnvironment display("DISPLAY", c.display);
    // Removed in every row, so that a Wayland session on the machine running the tests cannot
    // change the outcome.
    ScopedEnvironment wayland("WAYLAND_DISPLAY", nullptr);
    EXPECT_TRUE(InitVideo());
    EXPECT_EQ(ActiveVideoBackEnd(), c.expected) << (c.video ? c.video : "unset");
    EXPECT_TRUE(InitVideo(c.expected));  // already running
    EXPECT_FALSE(InitVideo(VideoBackEndKind::None));
  }
  ShutdownVideo();
  EXPECT_EQ(ActiveVideoBackEnd(), VideoBackEndKind::None);
}

}  // namespace

namespace {

// Each call moves a counter by one and returns the new value, and the cursor shows while it is 0
// or more. Two hides therefore need two shows: -1, -2, -1, 0.
TEST(Cursor, TheDisplayCounterDecidesWhetherTheCursorShows) {
  ASSERT_TRUE(platform::IsCursorShown());
  EXPECT_EQ(platform::ShowCursor(false), -1);
  EXPECT_FALSE(platform::IsCursorShown());
  EXPECT_EQ(platform::ShowCursor(false), -2);
  EXPECT_EQ(platform::ShowCursor(true), -1);
  EXPECT_FALSE(platform::IsCursorShown());
  EXPECT_EQ(platform::ShowCursor(true), 0);
  EXPECT_TRUE(platform::IsCursorShown());
  // The counter also goes above 0, so one hide after this leaves the cursor visible. The test ends
  // at 0, where it began.
  EXPECT_EQ(platform::ShowCursor(true), 1);
  EXPECT_EQ(platform::ShowCursor(false), 0);
  EXPECT_TRUE(platform::IsCursorShown());
}

}  // namespace
