// The input system's mouse half on the headless window with a clock the test sets, at a mouse
// scale of 8 (one count, one pixel): clicks and double clicks by time and distance, the
// catch-up of a release the full buffer lost, the swap switch and a lost device.
#include "ui/input_system.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "support/active_window.h"
#include "support/scoped_service.h"

namespace {

using namespace platform;

struct SentMessage {
  u32 message;
  i32 x, y;
  u32 data;
  u32 keyState;
  bool operator==(const SentMessage&) const = default;
};

class CRecordingDispatch : public IInputDispatch {
 public:
  i32 DispatchInputMessage(u32 message, const CInputEvent& event, u32 keyState) override {
    sent.push_back({message, event.mouse.x, event.mouse.y, event.mouse.data, keyState});
    return 1;
  }
  std::vector<u32> Messages() const {
    std::vector<u32> messages;
    for (const SentMessage& m : sent) messages.push_back(m.message);
    return messages;
  }
  std::vector<SentMessage> sent;
};

class InputSystemTest : public testing::Test {
 protected:
  void SetUp() override {
    InputCursorPos = {800, 800, 0};
    InputKeyState = 0;
    MouseScale = 8.0f;
    inputSystem->InitImeForWindow(window);
    inputSystem->Start();
    inputSystem->SetInputActive(1);
    SimulateMouseMove(window, 100, 100);
  }
  void TearDown() override {
    inputSystem->Stop();
    MouseScale = 1.0f;
    SwapMouseButtons = 0;
  }
  void At(u32 ms) { SetSimulatedTickCount(10000 + ms); }
  void Move(i32 dx) {
    const MouseState mouse = GetMouseState();
    SimulateMouseMove(window, mouse.x + dx, mouse.y);
  }
  void Click(u32 downMs, i32 moveBetween, u32 upMs) {
    At(downMs);
    SimulateMouseButton(window, kVkLeftButton, true);
    if (moveBetween != 0) Move(moveBetween);
    At(upMs);
    SimulateMouseButton(window, kVkLeftButton, false);
  }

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

TEST_F(InputSystemTest, TwoClicksWhoseReleasesAreCloseMakeADoubleClick) {
  struct Case {
    u32 secondUpMs;
    i32 moveBefore;
    bool doubled;
  };
  const Case cases[] = {{400, 0, true}, {401, 0, false}, {400, 2, true}, {300, 3, false}};
  u32 start = 0;
  for (const Case& c : cases) {
    dispatch.sent.clear();
    Click(start, 0, start + 10);
    Move(c.moveBefore);
    Click(start + c.secondUpMs - 10, 0, start + 10 + c.secondUpMs);
    inputSystem->Poll();
    std::vector<u32> expected = {kInputLButtonDown, kInputLButtonUp, kInputLClick,
                                 kInputLButtonDown, kInputLButtonUp, kInputLClick};
    if (c.doubled) expected.push_back(kInputLButtonDblClk);
    EXPECT_EQ(dispatch.Messages(), expected) << c.secondUpMs << " ms, " << c.moveBefore << " px";
    start += 5000;
  }
}

TEST_F(InputSystemTest, MessagesCarryThePixelPositionAndTheKeyState) {
  Move(3);
  At(0);
  SimulateMouseButton(window, kVkRightButton, true);
  SimulateMouseWheel(window, -120);
  inputSystem->Poll();
  ASSERT_EQ(dispatch.sent.size(), 2u);
  EXPECT_EQ(dispatch.sent[0], (SentMessage{kInputRButtonDown, 103, 100, 0x80, kInputRightButton}));
  EXPECT_EQ(dispatch.sent[1], (SentMessage{kInputMouseWheel, 103, 100, u32(-120), kInputRightButton}));
  EXPECT_EQ(InputCursorPos.wheel, -120);
  i32 x = 0, y = 0;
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
  for (i32 i = 0; i < 300; ++i) Move(i % 2 == 0 ? 1 : -1);
  At(50);
  SimulateMouseButton(window, kVkLeftButton, false);
  At(60);
  inputSystem->Poll();
  ASSERT_GE(dispatch.sent.size(), 2u);
  EXPECT_EQ(dispatch.sent.front().message, kInputLButtonDown);
  EXPECT_EQ(dispatch.sent.back().message, kInputLClick) << "the up, stamped now, still within 200 ms";
  EXPECT_EQ(dispatch.sent[dispatch.sent.size() - 2].message, kInputLButtonUp);
  EXPECT_EQ(InputKeyState & kInputLeftButton, 0);
}

TEST_F(InputSystemTest, TheSwapSwitchExchangesLeftAndRight) {
  SwapMouseButtons = 1;
  SimulateMouseButton(window, kVkLeftButton, true);
  inputSystem->Poll();
  EXPECT_EQ(dispatch.Messages(), (std::vector<u32>{kInputRButtonDown}));
  EXPECT_EQ(InputKeyState, kInputRightButton);
}

TEST_F(InputSystemTest, ALostDeviceIsAcquiredAgainAndSeesWhatIsHeld) {
  SimulateActivation(0);
  SimulateMouseButton(window, kVkLeftButton, true);
  EXPECT_EQ(inputSystem->Poll(), 1) << "another program has the foreground";
  EXPECT_TRUE(dispatch.sent.empty());
  SimulateActivation(window);
  EXPECT_EQ(inputSystem->Poll(), 1) << "acquired again; this frame's input is skipped";
  EXPECT_EQ(inputSystem->Poll(), 0);
  EXPECT_TRUE(dispatch.sent.empty()) << "reacquiring reads the state without messages";
  EXPECT_EQ(InputKeyState, kInputLeftButton);
  inputSystem->SetInputActive(0);
  EXPECT_EQ(inputSystem->Poll(), 0);
}

}  // namespace
