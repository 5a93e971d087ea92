// The key table: HID usages to Windows virtual keys and set-1 scan codes, and back.
#include "platform/keyboard.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

// Looks keys up by HID usage and by virtual key, reduces sided keys to their generic one, and
// feeds transitions into the key state that the mouse and async queries read. The lookups are
// plain table checks; the key state is shared, so its test releases all keys before and after.
TEST(KeyTable, HidUsagesGiveVirtualKeysAndScanCodes) {
  struct Case {
    u32 usage;
    u32 virtualKey;
    u8 scanCode;
    bool extended;
  };
  // The extended flag separates keys that share a scan code: 0x52 is Numpad 0 without it and
  // Insert with it. Usages 0 and 102 have no key here and give zeros.
  const Case cases[] = {
      {4, 'A', 0x1E, false},          {29, 'Z', 0x2C, false},        {39, '0', 0x0B, false},
      {41, kVkEscape, 0x01, false},   {40, kVkReturn, 0x1C, false},  {88, kVkReturn, 0x1C, true},
      {58, kVkF1, 0x3B, false},       {69, kVkF1 + 11, 0x58, false}, {79, kVkRight, 0x4D, true},
      {98, kVkNumpad0, 0x52, false},  {73, kVkInsert, 0x52, true},   {225, kVkLeftShift, 0x2A, false},
      {229, kVkRightShift, 0x36, false}, {228, kVkRightControl, 0x1D, true},
      {230, kVkRightMenu, 0x38, true}, {53, kVkOemTilde, 0x29, false}, {0, 0, 0, false},
      {102, 0, 0, false},
  };
  for (const Case& c : cases) {
    const KeyCode key = KeyFromHidUsage(c.usage);
    EXPECT_EQ(key.virtualKey, c.virtualKey) << c.usage;
    EXPECT_EQ(key.scanCode, c.scanCode) << c.usage;
    EXPECT_EQ(key.extended, c.extended) << c.usage;
  }
}

TEST(KeyTable, VirtualKeysFindTheirKeyAndGenericSides) {
  // In this direction a generic key stands for its left one, so kVkShift finds scan code 0x2A.
  EXPECT_EQ(KeyFromVirtualKey(kVkShift).virtualKey, static_cast<u32>(kVkLeftShift));
  EXPECT_EQ(KeyFromVirtualKey(kVkShift).scanCode, 0x2A);
  EXPECT_EQ(KeyFromVirtualKey(kVkReturn).extended, false);  // the main Return, not the keypad's
  EXPECT_EQ(KeyFromVirtualKey(0xFE).scanCode, 0);
  EXPECT_EQ(GenericVirtualKey(kVkRightMenu), static_cast<u32>(kVkMenu));
  EXPECT_EQ(GenericVirtualKey(kVkLeftControl), static_cast<u32>(kVkControl));
  EXPECT_EQ(GenericVirtualKey('Q'), static_cast<u32>('Q'));
}

TEST(KeyState, MouseButtonsAreKeysToo) {
  ReleaseAllKeys();
  NoteKeyTransition(kVkRightButton, true);
  EXPECT_EQ(GetMouseState().buttons, static_cast<u32>(kMouseKeyRight));
  // Bit 0x8000 is set while the key is down.
  EXPECT_NE(GetAsyncKeyState(kVkRightButton) & 0x8000, 0);
  NoteKeyTransition(kVkRightButton, false);
  EXPECT_EQ(GetMouseState().buttons, 0u);
  EXPECT_EQ(GetAsyncKeyState(0x1234), 0);
  NoteKeyTransition(0x1234, true);  // ignored, not out of bounds
  ReleaseAllKeys();
}

}  // namespace
