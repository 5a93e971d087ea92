// The buffered mouse: records of simulated events with their clock and sequence, the bounded
// buffer that drops the newest, the immediate state, and acquisition lost with the foreground.
// The buffered keyboard: DirectInput key codes, the characters a key typed, the held keys and
// the lock toggles; the US layout's scan codes back to virtual keys.
#include "platform/input_devices.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "support/active_window.h"

namespace {

using namespace platform;

// Drives the buffered mouse and keyboard with simulated window events and reads them back as a
// program would: acquire the device, feed events, then drain the records or take the immediate
// state. The mouse tests share a fixture that holds an active headless window and lets go of the
// mouse after each test, while the keyboard test makes its own window and releases the device by
// hand. Mouse stamps are checked exactly because the tick count is simulated. Scan codes and the
// tick count itself are tested without a window.
class MouseDeviceTest : public testing::Test {
 protected:
  void TearDown() override { UnacquireMouse(); }

  // count goes in as the room in records and comes back as the number written. The read drains the
  // buffer, so a second call is empty until new events come. A read that finds the device lost
  // must also bring count to 0, or the vector would carry records nobody filled.
  std::vector<InputRecord> ReadAll(InputResult* result = nullptr) {
    InputRecord records[kInputBufferRecords];
    u32 count = kInputBufferRecords;
    const InputResult read = ReadMouseRecords(records, &count);
    if (result != nullptr) *result = read;
    return std::vector<InputRecord>(records, records + count);
  }

  testing_support::ActiveHeadlessWindow display{320, 200};
  WindowHandle window = display.window;
};

TEST_F(MouseDeviceTest, RecordsEachChangeWithTimeAndRisingSequence) {
  ASSERT_TRUE(AcquireMouse(window));
  SimulateMouseMove(window, 10, 10);  // the first move in a window carries no motion
  SimulateMouseMove(window, 15, 13);
  SetSimulatedTickCount(1040);
  SimulateMouseButton(window, kVkLeftButton, true);
  SimulateMouseWheel(window, -120);
  SimulateMouseButton(window, kVkRightButton, true);
  SimulateMouseButton(window, kVkLeftButton, false);

  const std::vector<InputRecord> records = ReadAll();
  struct Expected {
    u32 offset, data, time;
  };
  // The move from (10, 10) to (15, 13) splits into an X record of 5 and a Y record of 3, stamped
  // 1000, the count that must be in force before it is set to 1040. A press carries 0x80 and a
  // release 0; the wheel's -120 travels as its unsigned bit pattern.
  const Expected expected[] = {{kMouseOffsetX, 5, 1000},       {kMouseOffsetY, 3, 1000},
                               {kMouseOffsetLeft, 0x80, 1040}, {kMouseOffsetWheel, u32(-120), 1040},
                               {kMouseOffsetRight, 0x80, 1040}, {kMouseOffsetLeft, 0, 1040}};
  ASSERT_EQ(records.size(), std::size(expected));
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].offset, expected[i].offset) << i;
    EXPECT_EQ(records[i].data, expected[i].data) << i;
    EXPECT_EQ(records[i].time, expected[i].time) << i;
    if (i > 0) {
      // Subtracting unsigned and reading the difference as signed keeps the order right across a
      // wrap: 0 after 0xFFFFFFFF gives 1.
      EXPECT_GT(i32(records[i].sequence - records[i - 1].sequence), 0) << i;
    }
  }

  // The immediate state is kept apart from the buffer: the records are already drained, yet the
  // motion and wheel sums are still there to read.
  MouseImmediateState state;
  ASSERT_EQ(ReadMouseState(&state), InputResult::Ok);
  EXPECT_EQ(state.x, 5);
  EXPECT_EQ(state.y, 3);
  EXPECT_EQ(state.wheel, -120);
  EXPECT_EQ(state.buttons[0], 0);
  EXPECT_EQ(state.buttons[1], 0x80);
  ASSERT_EQ(ReadMouseState(&state), InputResult::Ok);
  EXPECT_EQ(state.x, 0) << "axes are the motion since the previous read";
  EXPECT_TRUE(ReadAll().empty());
}

TEST_F(MouseDeviceTest, AChangeFedLateIsStampedWithItsAgeAndOnlyWhileFedSo) {
  ASSERT_TRUE(AcquireMouse(window));
  SetSimulatedTickCount(1000);
  {
    // The scope limits the age to the press, stamped 1000 - 300 = 700; the release after the brace
    // gets the plain 1000.
    const CFedInputAge late(300);
    SimulateMouseButton(window, kVkLeftButton, true);
  }
  SimulateMouseButton(window, kVkLeftButton, false);
  const std::vector<InputRecord> records = ReadAll();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].time, 700u);
  EXPECT_EQ(records[1].time, 1000u);
}

TEST_F(MouseDeviceTest, AFullBufferDropsTheNewestButTheStateFollows) {
  ASSERT_TRUE(AcquireMouse(window));
  SimulateMouseMove(window, 0, 0);
  // Each step changes x alone and so makes one record. With the press that is 300, which must be
  // more than kInputBufferRecords for the overflow below.
  for (i32 i = 1; i <= 299; ++i) SimulateMouseMove(window, i, 0);
  SimulateMouseButton(window, kVkLeftButton, true);

  InputResult result = InputResult::Ok;
  const std::vector<InputRecord> records = ReadAll(&result);
  EXPECT_EQ(result, InputResult::BufferOverflow);
  ASSERT_EQ(records.size(), kInputBufferRecords);
  EXPECT_EQ(records.back().offset, kMouseOffsetX);
  MouseImmediateState state;
  ASSERT_EQ(ReadMouseState(&state), InputResult::Ok);
  EXPECT_EQ(state.buttons[0], 0x80);
  // All 299 steps are summed, including those that found no room in the buffer.
  EXPECT_EQ(state.x, 299);
  ReadAll(&result);
  EXPECT_EQ(result, InputResult::Ok) << "the overflow is told once";
}

TEST_F(MouseDeviceTest, OnlyTheActiveWindowAcquiresAndLosingTheForegroundLosesTheDevice) {
  InputResult result = InputResult::Ok;
  ReadAll(&result);
  EXPECT_EQ(result, InputResult::NotAcquired);
  EXPECT_FALSE(AcquireMouse(0));

  ASSERT_TRUE(AcquireMouse(window));
  SimulateMouseMove(window, 1, 1);
  SimulateMouseMove(window, 2, 1);
  // Activating window 0 stands for another program taking the foreground. The motion recorded
  // before it is discarded, and the first read afterwards reports InputLost; the next one says
  // NotAcquired.
  SimulateActivation(0);
  SimulateMouseMove(window, 9, 9);
  SimulateMouseButton(window, kVkLeftButton, true);
  EXPECT_TRUE(ReadAll(&result).empty());
  EXPECT_EQ(result, InputResult::InputLost);
  ReadAll(&result);
  EXPECT_EQ(result, InputResult::NotAcquired);
  EXPECT_FALSE(AcquireMouse(window)) << "another program has the foreground";

  SimulateActivation(window);
  ASSERT_TRUE(AcquireMouse(window));
  EXPECT_TRUE(ReadAll(&result).empty()) << "acquiring starts with an empty buffer";
  MouseImmediateState state;
  ASSERT_EQ(ReadMouseState(&state), InputResult::Ok);
  EXPECT_EQ(state.buttons[0], 0x80) << "what is held now, though pressed while lost";
}

TEST(KeyboardDevice, KeysRecordTheirCodesAndTheCharactersTheyTyped) {
  testing_support::ActiveHeadlessWindow display{320, 200};
  const WindowHandle window = display.window;
  SetLockToggles(0);
  ASSERT_TRUE(AcquireKeyboard(window));
  SimulateKey(window, 'A', true);
  SimulateText(window, u"a\u00e9x");  // two kept, in the code page
  SimulateKey(window, kVkReturn, true);
  SimulateKey(window, kVkRight, true);
  SimulateText(window, u"z");  // after a key that typed nothing and no other: joins it
  SimulateKey(window, kVkRight, false);
  SimulateText(window, u"q");  // after an up: nobody's
  SimulateKey(window, kVkNumLock, true);
  InputRecord records[kInputBufferRecords];
  u32 count = kInputBufferRecords;
  ASSERT_EQ(ReadKeyboardRecords(records, &count), InputResult::Ok);
  // Three presses, the release of Right and the press of Num Lock make five; text joins a key's
  // record or is dropped, but never makes a record of its own.
  ASSERT_EQ(count, 5u);
  EXPECT_EQ(records[0].offset, 0x1Eu);
  EXPECT_EQ(records[0].data, 0x80u);
  ASSERT_EQ(records[0].typedCount, 2);
  EXPECT_EQ(records[0].typed[0], 'a');
  EXPECT_EQ(records[0].typed[1], 0xE9);
  EXPECT_EQ(records[1].offset, 0x1Cu);
  // Return carries its character 13 although no text event was fed for it.
  EXPECT_EQ(records[1].typed[0], 13);
  EXPECT_EQ(records[2].offset, 0xCDu) << "extended";
  EXPECT_EQ(records[2].typedCount, 1);
  EXPECT_EQ(records[3].data, 0u);
  EXPECT_EQ(records[3].typedCount, 0);
  EXPECT_EQ(records[4].offset, 0x45u);
  EXPECT_GT(records[1].sequence, records[0].sequence);
  u8 state[kKeyCodeCount] = {};
  ASSERT_EQ(ReadKeyboardState(state), InputResult::Ok);
  EXPECT_EQ(state[0x1E], 0x80);
  EXPECT_EQ(state[0xCD], 0);
  EXPECT_EQ(GetLockToggles(), u32(kLockNum));
  SimulateActivation(0);
  EXPECT_EQ(ReadKeyboardRecords(records, &count), InputResult::InputLost);
  SimulateActivation(window);
  // A went down before the loss and no release was fed, yet it reads as up after acquiring again,
  // unlike a mouse button that is still held.
  ASSERT_TRUE(AcquireKeyboard(window));
  ASSERT_EQ(ReadKeyboardState(state), InputResult::Ok);
  EXPECT_EQ(state[0x1E], 0) << "the releases went to another program";
  UnacquireKeyboard();
  // The toggles belong to no window or device, so they are cleared for the tests that follow.
  SetLockToggles(0);
}

TEST(KeyboardLayout, ScanCodesGiveTheirVirtualKeys) {
  // Bit 0x100 marks an extended key. It makes no difference to Left (0x4B and 0x14B) but separates
  // Num Lock (0x45) from Pause (0x145). Both Shift codes give the key without a side, and a code
  // with no key, 0x7F, gives 0.
  const struct {
    u32 scan, virtualKey;
  } cases[] = {{0x1E, 'A'},       {0x1C, kVkReturn}, {0x11C, kVkReturn}, {0x2A, kVkShift}, {0x36, kVkShift},
               {0x11D, kVkControl}, {0x138, kVkMenu}, {0x14B, kVkLeft},  {0x4B, kVkLeft},  {0x47, kVkHome},
               {0x4C, 0x0C},      {0x45, kVkNumLock}, {0x145, kVkPause}, {0x135, kVkDivide}, {0x7F, 0}};
  for (const auto& c : cases) EXPECT_EQ(VirtualKeyFromScanCode(c.scan), c.virtualKey) << std::hex << c.scan;
  // DirectInput's codes carry the extended mark as 0x80 instead: right Control is 0x1D + 0x80 =
  // 0x9D.
  EXPECT_EQ(DirectInputKeyCode(KeyFromVirtualKey(kVkRightControl)), 0x9Du);
  EXPECT_EQ(DirectInputKeyCode(KeyFromVirtualKey(kVkNumLock)), 0x45u);
  EXPECT_EQ(DirectInputKeyCode(KeyFromVirtualKey(kVkPause)), 0xC5u);
}

TEST(TickCount, ASimulatedCountHoldsUntilReleased) {
  SetSimulatedTickCount(0xFFFFFFF0u);
  EXPECT_EQ(GetTickCountMs(), 0xFFFFFFF0u);
  ReleaseSimulatedTickCount();
  const u32 a = GetTickCountMs();
  const u32 b = GetTickCountMs();
  // Unsigned subtraction gives the time passed even if the count wraps between the two reads.
  EXPECT_LE(b - a, 1000u);
}

}  // namespace
