// The input system on the headless window with a clock the test sets, at a mouse scale of 8
// (one count, one pixel): clicks and double clicks by time and distance, the catch-up of a
// release the full buffer lost, the swap switch and a lost device; key repeats by the clock,
// the modifier and held bits, the virtual keys of the keypad and the navigation keys, the
// characters a key typed, a window message between keys, and the keys held at reactivation.
#include "ui/input_system.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "platform/input_devices.h"
#include "platform/keyboard.h"
#include "support/active_window.h"
#include "support/scoped_service.h"

namespace {

using namespace platform;

// Feeds simulated mouse, key and activation events to a headless window, lets the input system's
// Poll hand them on, and compares what reached the dispatcher. The fixture serves a recording
// dispatcher in place of a real one; it sorts key events and mouse events into two separate lists.
// Simulated events wait until a Poll, so a test can set the clock, feed a press and a release at
// different times, and poll once afterwards. Cursor position, key state and the key table are
// globals shared with the input system, so the fixture puts them into a known state around the
// tests.
struct SentMessage {
  u32 message;
  i32 x, y;
  // For the wheel this holds the signed movement as unsigned, so -120 is compared as u32(-120).
  u32 data;
  u32 keyState;
  bool operator==(const SentMessage&) const = default;
};

struct SentKey {
  u32 message;
  // keyWord is packed: the virtual key in the low byte, the typed character from bit 8, and the
  // Alt flags ORed in. 'A' typing "a" gives 0x6141.
  u32 keyCode, keyWord;
  u32 keyState;
  u32 time;  // the clock when it was sent, from the test's start
  bool operator==(const SentKey&) const = default;
};

// Keys and mouse messages go to different lists, so the order between a key and a click cannot be
// checked from them.
class CRecordingDispatch : public IInputDispatch {
 public:
  i32 DispatchInputMessage(u32 message, const CInputEvent& event, u32 keyState) override {
    if (message == kInputKeyDown || message == kInputKeyUp) {
      // The fixture's clock starts at 10000, so subtracting it leaves the same milliseconds a test
      // passed to At. The time is that of the dispatch call, read from the clock the test set.
      keys.push_back({message, event.key.keyCode, event.key.keyWord, keyState, GetTickCountMs() - 10000});
      return 1;
    }
    sent.push_back({message, event.mouse.x, event.mouse.y, event.mouse.data, keyState});
    return 1;
  }
  std::vector<SentKey> keys;
  // Reduces the mouse list to its message numbers, for tests where only the sequence matters and
  // not the points or the key state.
  std::vector<u32> Messages() const {
    std::vector<u32> messages;
    for (const SentMessage& m : sent) messages.push_back(m.message);
    return messages;
  }
  std::vector<SentMessage> sent;
};

class InputSystemTest : public testing::Test {
 protected:
  // The cursor starts at 800 counts, which is pixel 100 at scale 8, the same point the simulated
  // mouse is moved to at the end. Later positions are therefore 100 plus the moves: Move(3) reads
  // as 103.
  void SetUp() override {
    InputCursorPos = {800, 800, 0};
    InputKeyState = 0;
    MouseScale = 8.0f;
    SetLockToggles(0);
    inputSystem->InitImeForWindow(window);
    inputSystem->Start();
    inputSystem->SetInputActive(1);
    SimulateMouseMove(window, 100, 100);
  }
  // The scale, the swap switch and the lock toggles are globals, so they go back to their defaults
  // here, or a later test in the same program would inherit them.
  void TearDown() override {
    inputSystem->Stop();
    MouseScale = 1.0f;
    SwapMouseButtons = 0;
    SetLockToggles(0);
  }
  // The key codes a virtual key's key has (Simulate* types the left of a pair).
  static u32 Dik(u32 virtualKey) { return DirectInputKeyCode(KeyFromVirtualKey(virtualKey)); }
  // Sets the clock to an absolute time from the test's start; it does not advance it by ms.
  void At(u32 ms) { SetSimulatedTickCount(10000 + ms); }
  // Moves relative to where the simulated mouse is now, so moves add up over a test. Only x
  // changes.
  void Move(i32 dx) {
    const MouseState mouse = GetMouseState();
    SimulateMouseMove(window, mouse.x + dx, mouse.y);
  }
  // The move happens while the button is down and the clock still stands at downMs. Nothing is
  // polled here, so press, move and release are read together by the caller's next Poll.
  void Click(u32 downMs, i32 moveBetween, u32 upMs) {
    At(downMs);
    SimulateMouseButton(window, kVkLeftButton, true);
    if (moveBetween != 0) Move(moveBetween);
    At(upMs);
    SimulateMouseButton(window, kVkLeftButton, false);
  }

  // Members are built in this order and destroyed in reverse: window is read from display, and
  // served refers to dispatch, so each must follow the one it uses.
  testing_support::ActiveHeadlessWindow display{640, 480, 10000};
  WindowHandle window = display.window;
  CRecordingDispatch dispatch;
  testing_support::ScopedService<IInputDispatch> served{inputDispatch, dispatch};
};

TEST_F(InputSystemTest, APressAndQuickReleaseNearByIsAClick) {
  struct Case {
    i32 move;
    u32 upMs;
    std::vector<u32> messages;
  };
  // Both limits are tested at their edge: one pixel in either direction and exactly 200 ms still
  // click, while two pixels or 201 ms give the down and up without the click.
  const Case cases[] = {
      {1, 200, {kInputLButtonDown, kInputLButtonUp, kInputLClick}},
      {-1, 150, {kInputLButtonDown, kInputLButtonUp, kInputLClick}},
      {2, 100, {kInputLButtonDown, kInputLButtonUp}},
      {0, 201, {kInputLButtonDown, kInputLButtonUp}},
  };
  u32 start = 0;
  for (const Case& c : cases) {
    dispatch.sent.clear();
    Click(start, c.move, start + c.upMs);
    ASSERT_EQ(inputSystem->Poll(), 0);
    EXPECT_EQ(dispatch.Messages(), c.messages) << "move " << c.move << " up after " << c.upMs;
    start += 5000;  // far apart: no double clicks
  }
}

// The double click comes on top of the second click, after its own up and click messages, and does
// not replace them.
TEST_F(InputSystemTest, TwoClicksWhoseReleasesAreCloseMakeADoubleClick) {
  struct Case {
    u32 secondUpMs;
    i32 moveBefore;
    bool doubled;
  };
  // 400 ms and 2 pixels are the last values that double; 401 ms or 3 pixels leave two single
  // clicks.
  const Case cases[] = {{400, 0, true}, {401, 0, false}, {400, 2, true}, {300, 3, false}};
  u32 start = 0;
  for (const Case& c : cases) {
    dispatch.sent.clear();
    Click(start, 0, start + 10);
    Move(c.moveBefore);
    // The first release is at start + 10 and the second at start + 10 + secondUpMs, so secondUpMs
    // is exactly the gap between releases. For 400 the times are 10 and 410, with the second press
    // at 390.
    Click(start + c.secondUpMs - 10, 0, start + 10 + c.secondUpMs);
    inputSystem->Poll();
    std::vector<u32> expected = {kInputLButtonDown, kInputLButtonUp, kInputLClick,
                                 kInputLButtonDown, kInputLButtonUp, kInputLClick};
    if (c.doubled) expected.push_back(kInputLButtonDblClk);
    EXPECT_EQ(dispatch.Messages(), expected) << c.secondUpMs << " ms, " << c.moveBefore << " px";
    start += 5000;
  }
}

// A slow frame hands both clicks over late, the second 600 ms after the first although they were
// 300 ms apart: fed with their ages, they still make a double click.
TEST_F(InputSystemTest, ClicksFedLateWithTheirAgesKeepTheirOwnTimes) {
  At(500);
  {
    // An age of 500 at clock 500 dates both events to 0. Below, 800 at clock 1100 gives 300, so
    // the gap is 300 ms and within the 400 ms limit; by the clock alone it would be 600 and no
    // double click.
    const CFedInputAge late(500);
    SimulateMouseButton(window, kVkLeftButton, true);
    SimulateMouseButton(window, kVkLeftButton, false);
  }
  At(1100);
  {
    const CFedInputAge late(800);
    SimulateMouseButton(window, kVkLeftButton, true);
    SimulateMouseButton(window, kVkLeftButton, false);
  }
  inputSystem->Poll();
  EXPECT_EQ(dispatch.Messages(), (std::vector<u32>{kInputLButtonDown, kInputLButtonUp, kInputLClick, kInputLButtonDown,
                                                   kInputLButtonUp, kInputLClick, kInputLButtonDblClk}));
}

TEST_F(InputSystemTest, MessagesCarryThePixelPositionAndTheKeyState) {
  Move(3);
  At(0);
  SimulateMouseButton(window, kVkRightButton, true);
  SimulateMouseWheel(window, -120);
  inputSystem->Poll();
  // The move by 3 sends no message of its own; it shows only in the x of 103 that both messages
  // carry.
  ASSERT_EQ(dispatch.sent.size(), 2u);
  EXPECT_EQ(dispatch.sent[0], (SentMessage{kInputRButtonDown, 103, 100, 0x80, kInputRightButton}));
  EXPECT_EQ(dispatch.sent[1], (SentMessage{kInputMouseWheel, 103, 100, u32(-120), kInputRightButton}));
  EXPECT_EQ(InputCursorPos.wheel, -120);
  i32 x = 0, y = 0;
  // The drag origin is reported only once the mouse has moved since the press. It then stays at
  // the press point, 103, while the cursor goes on to 107.
  EXPECT_EQ(CInputSystem::GetDragOrigin(kInputRightButton, &x, &y), 0) << "not moved since the press";
  Move(4);
  inputSystem->Poll();
  EXPECT_EQ(CInputSystem::GetDragOrigin(kInputRightButton, &x, &y), 1);
  EXPECT_EQ(x, 103);
  EXPECT_EQ(CInputSystem::GetCursorX(), 107);
}

TEST_F(InputSystemTest, AReleaseTheFullBufferLostArrivesFromTheCatchUp) {
  At(0);
  SimulateMouseButton(window, kVkLeftButton, true);
  // Enough moves to fill the buffer after the press, so the release below finds no room. They
  // alternate by one pixel and an even number of them ends where it began, so distance cannot
  // spoil the click.
  for (i32 i = 0; i < 300; ++i) Move(i % 2 == 0 ? 1 : -1);
  At(50);
  SimulateMouseButton(window, kVkLeftButton, false);
  // The lost release has no time of its own and takes the time of the Poll. At 60 that is 60 ms
  // after the press; a Poll later than 200 would give the up without a click.
  At(60);
  inputSystem->Poll();
  ASSERT_GE(dispatch.sent.size(), 2u);
  EXPECT_EQ(dispatch.sent.front().message, kInputLButtonDown);
  EXPECT_EQ(dispatch.sent.back().message, kInputLClick) << "the up, stamped now, still within 200 ms";
  EXPECT_EQ(dispatch.sent[dispatch.sent.size() - 2].message, kInputLButtonUp);
  EXPECT_EQ(InputKeyState & kInputLeftButton, 0);
}

// The swap applies to the state bits as well as to the message, so code that asks which button is
// held agrees with the messages.
TEST_F(InputSystemTest, TheSwapSwitchExchangesLeftAndRight) {
  SwapMouseButtons = 1;
  SimulateMouseButton(window, kVkLeftButton, true);
  inputSystem->Poll();
  EXPECT_EQ(dispatch.Messages(), (std::vector<u32>{kInputRButtonDown}));
  EXPECT_EQ(InputKeyState, kInputRightButton);
}

TEST_F(InputSystemTest, ALostDeviceIsAcquiredAgainAndSeesWhatIsHeld) {
  // With no active window the device is lost. Poll returns 1 both while it stays lost and in the
  // call that acquires it again, and 0 once input is read normally.
  SimulateActivation(0);
  SimulateMouseButton(window, kVkLeftButton, true);
  EXPECT_EQ(inputSystem->Poll(), 1) << "another program has the foreground";
  EXPECT_TRUE(dispatch.sent.empty());
  SimulateActivation(window);
  EXPECT_EQ(inputSystem->Poll(), 1) << "acquired again; this frame's input is skipped";
  EXPECT_EQ(inputSystem->Poll(), 0);
  EXPECT_TRUE(dispatch.sent.empty()) << "reacquiring reads the state without messages";
  EXPECT_EQ(InputKeyState, kInputLeftButton);
  // Switched off on purpose is not an error: Poll returns 0, not 1.
  inputSystem->SetInputActive(0);
  EXPECT_EQ(inputSystem->Poll(), 0);
}

TEST_F(InputSystemTest, AHeldKeyRepeatsAfter400MsThenEvery150AndALongFrameCatchesUp) {
  At(0);
  SimulateKey(window, 'A', true);
  // Polling every 10 ms lands exactly on each due time: 400, then 550, 700 and 850. The next would
  // be 1000, after the release at 900, so five downs and one up are recorded.
  for (u32 t = 0; t < 900; t += 10) {
    At(t);
    inputSystem->Poll();
  }
  At(900);
  SimulateKey(window, 'A', false);
  inputSystem->Poll();
  std::vector<u32> downs;
  for (const SentKey& key : dispatch.keys) {
    if (key.message == kInputKeyDown) downs.push_back(key.time);
  }
  EXPECT_EQ(downs, (std::vector<u32>{0, 400, 550, 700, 850}));
  ASSERT_EQ(dispatch.keys.size(), 6u);
  EXPECT_EQ(dispatch.keys.back().message, kInputKeyUp);
  EXPECT_EQ(dispatch.keys[0].keyState & kInputRepeat, 0u);
  EXPECT_EQ(dispatch.keys[1].keyState & kInputRepeat, kInputRepeat);
  EXPECT_EQ(dispatch.keys[1].keyCode, 0x1Eu);

  dispatch.keys.clear();
  At(2000);
  SimulateKey(window, 'B', true);
  inputSystem->Poll();
  // One Poll sends every repeat that fell due since the press at 2000: 2400, 2550, 2700, 2850 and
  // 3000. The schedule runs on from the due times, which puts the next at 3150.
  At(3000);
  inputSystem->Poll();
  ASSERT_EQ(dispatch.keys.size(), 6u) << "the press and the five repeats one second missed";
  for (size_t i = 1; i < 6; ++i) EXPECT_EQ(dispatch.keys[i].keyState & kInputRepeat, kInputRepeat);
  At(3100);
  inputSystem->Poll();
  EXPECT_EQ(dispatch.keys.size(), 6u) << "the next is due at 3150";
}

TEST_F(InputSystemTest, EitherShiftsReleaseClearsTheBitAndTheHeldBitFollowsTheKeys) {
  SimulateKey(window, kVkLeftShift, true);
  SimulateKey(window, kVkRightShift, true);
  inputSystem->Poll();
  EXPECT_EQ(InputKeyState & (kInputShift | kInputKeyHeld), kInputShift | kInputKeyHeld);
  SimulateKey(window, kVkRightShift, false);
  inputSystem->Poll();
  // The shift bit is cleared by a release of either key and not worked out from both, while the
  // held bit stays until the last key is up.
  EXPECT_EQ(InputKeyState & kInputShift, 0) << "the left one is still held";
  EXPECT_EQ(InputKeyState & kInputKeyHeld, kInputKeyHeld);
  SimulateKey(window, kVkLeftShift, false);
  inputSystem->Poll();
  EXPECT_EQ(InputKeyState & kInputKeyHeld, 0);
  EXPECT_EQ(dispatch.keys[0].keyState & kInputShift, kInputShift) << "a down carries its own modifier";
}

TEST_F(InputSystemTest, TheKeypadGivesDigitsUnderNumLockAndTheNavigationKeysAreFixed) {
  struct Case {
    bool translate, numLock;
    u32 keyCode;
    u32 virtualKey;
  };
  // The keypad's 7, code 0x47, gives its digit 0x67 only with both translation and Num Lock on,
  // and 0x24 otherwise. Code 0xCB keeps 0x25 even with Num Lock on, and the right-hand 0x9D gives
  // the same 0x11 used for Control in general.
  const Case cases[] = {
      {true, true, 0x47, 0x67},  {true, false, 0x47, 0x24}, {false, true, 0x47, 0x24},
      {true, true, 0x53, 0x6E},  {true, true, 0xCB, 0x25},  {true, false, 0x9C, 0x0D},
      {true, true, 0x1E, 'A'},   {true, true, 0x2A, 0x10},  {true, true, 0x9D, 0x11},
      {true, true, 0x45, 0x90},  {true, true, 0x4C, 0x65},  {true, false, 0x4C, 0x0C},
  };
  const bool saved = TranslateNumKeys;
  for (const Case& c : cases) {
    TranslateNumKeys = c.translate;
    // Bit 0 of a lock key's entry is its toggle; DikToVirtualKey reads Num Lock from there.
    KeyStateTable[0x45] = c.numLock ? 1 : 0;
    EXPECT_EQ(CInputSystem::DikToVirtualKey(c.keyCode), c.virtualKey) << std::hex << c.keyCode;
  }
  TranslateNumKeys = saved;
  // The toggle must start at 0, because the simulated press below flips it and the test expects it
  // on.
  KeyStateTable[0x45] = 0;
  // Num Lock pressed flips its toggle; the keypad's 7 then types its digit.
  TranslateNumKeys = true;
  SimulateKey(window, kVkNumLock, true);
  SimulateKey(window, kVkNumLock, false);
  SimulateKey(window, kVkNumpad0 + 7, true);
  inputSystem->Poll();
  ASSERT_EQ(dispatch.keys.size(), 3u);
  EXPECT_EQ(dispatch.keys[0].keyCode, 0x45u);
  EXPECT_EQ(dispatch.keys[2].keyCode, 0x47u);
  EXPECT_EQ(dispatch.keys[2].keyWord & 0xFF, 0x67u);
  EXPECT_EQ(KeyStateTable[0x45] & 1, 1);
  TranslateNumKeys = saved;
}

TEST_F(InputSystemTest, ACharacterLandsAboveTheVirtualKeyAndAltMakesItASystemCharacter) {
  SimulateKey(window, 'A', true);
  // Text is fed right after the down it belongs to and ends up in that key's word. Enter below
  // gets its character 0x0D without any text being fed.
  SimulateText(window, u"a");
  SimulateKey(window, 'A', false);
  SimulateKey(window, kVkReturn, true);
  SimulateKey(window, kVkMenu, true);
  SimulateKey(window, 'F', true);
  SimulateText(window, u"f");
  inputSystem->Poll();
  ASSERT_EQ(dispatch.keys.size(), 5u);
  EXPECT_EQ(dispatch.keys[0].keyWord, 0x41u | 0x61u << 8);
  EXPECT_EQ(dispatch.keys[1].keyWord, 0x41u) << "an up types nothing";
  EXPECT_EQ(dispatch.keys[2].keyWord, 0x0Du | 0x0Du << 8);
  EXPECT_EQ(dispatch.keys[3].keyWord, 0x12u | kKeyWordAlt) << "Alt itself";
  // Alt held adds the system-character flag to a key that typed something; Alt itself, which types
  // nothing, has only the Alt flag.
  EXPECT_EQ(dispatch.keys[4].keyWord, 0x46u | 0x66u << 8 | kKeyWordAlt | kKeyWordSystemChar);
  EXPECT_EQ(dispatch.keys[4].keyState & kInputAlt, kInputAlt);
}

TEST_F(InputSystemTest, AWindowMessagePostedBetweenKeysStillReachesTheFrameLoop) {
  WindowMessage message;
  // Empties the queue first, so that the message found at the end can only be the one posted here.
  while (PeekMessage(&message, true)) {
  }
  SimulateKey(window, 'A', true);
  PostMessage(window, kMessageUser + 5, 7, 0);
  SimulateKey(window, 'B', true);
  inputSystem->Poll();
  EXPECT_EQ(dispatch.keys.size(), 2u);
  bool found = false;
  while (PeekMessage(&message, true)) found = found || (message.message == kMessageUser + 5 && message.wParam == 7);
  EXPECT_TRUE(found);
}

TEST_F(InputSystemTest, AReactivationShowsTheKeysHeldAndTheLocksWithoutMessages) {
  inputSystem->SetInputActive(0);
  SimulateKey(window, kVkControl, true);
  SimulateKey(window, kVkCapital, true);
  SimulateMouseButton(window, kVkRightButton, true);
  inputSystem->SetInputActive(1);
  // The comparison is exact: Control and the button are shown, but the key-held bit is not set
  // although two keys are down.
  EXPECT_EQ(InputKeyState, kInputControl | kInputRightButton);
  EXPECT_EQ(KeyStateTable[Dik(kVkControl)] & 0x80, 0x80);
  // 0x80 means the key is down and 0x01 that its toggle is on, so Caps Lock held and switched on
  // reads 0x81.
  EXPECT_EQ(KeyStateTable[0x3A], 0x81) << "held, and its toggle on";
  EXPECT_EQ(KeyStateTable[0x45] & 1, 0);
  EXPECT_EQ(inputSystem->Poll(), 0);
  EXPECT_TRUE(dispatch.keys.empty());
  EXPECT_TRUE(dispatch.sent.empty());
}

}  // namespace
