// The key table (HID usage -> virtual key and set-1 scan code) and the shared key and mouse
// state, written by the thread that pumps device events and read by any thread.
#include "platform/keyboard.h"

#include <mutex>

#include "platform/input_devices.h"

namespace platform {
namespace {

// Translates between key numberings through one table and keeps the shared record of held keys,
// lock toggles and mouse state. Lookups scan the table from the top and take the first match, so
// row order matters wherever a code repeats. The Note calls write the record and the queries read
// it, all under one mutex. Shift, Control and Alt are held under their left and right codes, and a
// query for the generic code combines the two.
struct KeyEntry {
  u8 usage = 0;
  u8 virtualKey = 0;
  u8 scanCode = 0;
  bool extended = false;
};

// Duplicates are settled by order: the main Return (usage 40) precedes the keypad's (88), so
// KeyFromVirtualKey(kVkReturn) gives the non-extended key. The extended flag separates keys
// sharing a scan code, such as Home and keypad 7, both 0x47.
constexpr KeyEntry kKeys[] = {
    {4, 'A', 0x1E, false},  {5, 'B', 0x30, false},  {6, 'C', 0x2E, false},  {7, 'D', 0x20, false},
    {8, 'E', 0x12, false},  {9, 'F', 0x21, false},  {10, 'G', 0x22, false}, {11, 'H', 0x23, false},
    {12, 'I', 0x17, false}, {13, 'J', 0x24, false}, {14, 'K', 0x25, false}, {15, 'L', 0x26, false},
    {16, 'M', 0x32, false}, {17, 'N', 0x31, false}, {18, 'O', 0x18, false}, {19, 'P', 0x19, false},
    {20, 'Q', 0x10, false}, {21, 'R', 0x13, false}, {22, 'S', 0x1F, false}, {23, 'T', 0x14, false},
    {24, 'U', 0x16, false}, {25, 'V', 0x2F, false}, {26, 'W', 0x11, false}, {27, 'X', 0x2D, false},
    {28, 'Y', 0x15, false}, {29, 'Z', 0x2C, false}, {30, '1', 0x02, false}, {31, '2', 0x03, false},
    {32, '3', 0x04, false}, {33, '4', 0x05, false}, {34, '5', 0x06, false}, {35, '6', 0x07, false},
    {36, '7', 0x08, false}, {37, '8', 0x09, false}, {38, '9', 0x0A, false}, {39, '0', 0x0B, false},
    {40, kVkReturn, 0x1C, false},
    {41, kVkEscape, 0x01, false},
    {42, kVkBack, 0x0E, false},
    {43, kVkTab, 0x0F, false},
    {44, kVkSpace, 0x39, false},
    {45, kVkOemMinus, 0x0C, false},
    {46, kVkOemPlus, 0x0D, false},
    {47, kVkOemOpenBracket, 0x1A, false},
    {48, kVkOemCloseBracket, 0x1B, false},
    {49, kVkOemBackslash, 0x2B, false},
    {50, kVkOemBackslash, 0x2B, false},
    {51, kVkOemSemicolon, 0x27, false},
    {52, kVkOemQuote, 0x28, false},
    {53, kVkOemTilde, 0x29, false},
    {54, kVkOemComma, 0x33, false},
    {55, kVkOemPeriod, 0x34, false},
    {56, kVkOemSlash, 0x35, false},
    {57, kVkCapital, 0x3A, false},
    {58, kVkF1, 0x3B, false},      {59, kVkF1 + 1, 0x3C, false},  {60, kVkF1 + 2, 0x3D, false},
    {61, kVkF1 + 3, 0x3E, false},  {62, kVkF1 + 4, 0x3F, false},  {63, kVkF1 + 5, 0x40, false},
    {64, kVkF1 + 6, 0x41, false},  {65, kVkF1 + 7, 0x42, false},  {66, kVkF1 + 8, 0x43, false},
    {67, kVkF1 + 9, 0x44, false},  {68, kVkF1 + 10, 0x57, false}, {69, kVkF1 + 11, 0x58, false},
    {70, kVkSnapshot, 0x37, true},
    {71, kVkScroll, 0x46, false},
    {72, kVkPause, 0x45, false},
    {73, kVkInsert, 0x52, true},
    {74, kVkHome, 0x47, true},
    {75, kVkPrior, 0x49, true},
    {76, kVkDelete, 0x53, true},
    {77, kVkEnd, 0x4F, true},
    {78, kVkNext, 0x51, true},
    {79, kVkRight, 0x4D, true},
    {80, kVkLeft, 0x4B, true},
    {81, kVkDown, 0x50, true},
    {82, kVkUp, 0x48, true},
    {83, kVkNumLock, 0x45, true},
    {84, kVkDivide, 0x35, true},
    {85, kVkMultiply, 0x37, false},
    {86, kVkSubtract, 0x4A, false},
    {87, kVkAdd, 0x4E, false},
    {88, kVkReturn, 0x1C, true},
    {89, kVkNumpad0 + 1, 0x4F, false}, {90, kVkNumpad0 + 2, 0x50, false},
    {91, kVkNumpad0 + 3, 0x51, false}, {92, kVkNumpad0 + 4, 0x4B, false},
    {93, kVkNumpad0 + 5, 0x4C, false}, {94, kVkNumpad0 + 6, 0x4D, false},
    {95, kVkNumpad0 + 7, 0x47, false}, {96, kVkNumpad0 + 8, 0x48, false},
    {97, kVkNumpad0 + 9, 0x49, false}, {98, kVkNumpad0, 0x52, false},
    {99, kVkDecimal, 0x53, false},
    {100, kVkOem102, 0x56, false},
    {101, kVkApps, 0x5D, true},
    {104, kVkF1 + 12, 0x64, false}, {105, kVkF1 + 13, 0x65, false}, {106, kVkF1 + 14, 0x66, false},
    {107, kVkF1 + 15, 0x67, false}, {108, kVkF1 + 16, 0x68, false}, {109, kVkF1 + 17, 0x69, false},
    {110, kVkF1 + 18, 0x6A, false}, {111, kVkF1 + 19, 0x6B, false}, {112, kVkF1 + 20, 0x6C, false},
    {113, kVkF1 + 21, 0x6D, false}, {114, kVkF1 + 22, 0x6E, false}, {115, kVkF1 + 23, 0x76, false},
    {224, kVkLeftControl, 0x1D, false},
    {225, kVkLeftShift, 0x2A, false},
    {226, kVkLeftMenu, 0x38, false},
    {227, kVkLeftWin, 0x5B, true},
    {228, kVkRightControl, 0x1D, true},
    {229, kVkRightShift, 0x36, false},
    {230, kVkRightMenu, 0x38, true},
    {231, kVkRightWin, 0x5C, true},
};

KeyCode ToKeyCode(const KeyEntry& entry) { return {entry.virtualKey, entry.scanCode, entry.extended}; }

struct InputState {
  std::mutex lock;
  u32 lockToggles = 0;
  // Indexed by virtual key, mouse buttons included.
  bool down[256] = {};
  // Latches a press until GetAsyncKeyState reports it, so a key tapped and released between two
  // queries is not missed.
  bool pressedSinceQuery[256] = {};
  MouseState mouse;
};

InputState& State() {
  static InputState state;
  return state;
}

// An answer of 0 tells NoteKeyTransition that the key is no mouse button and the button mask stays
// as it is.
u32 MouseFlagOf(u32 virtualKey) {
  switch (virtualKey) {
    case kVkLeftButton: return kMouseKeyLeft;
    case kVkRightButton: return kMouseKeyRight;
    case kVkMiddleButton: return kMouseKeyMiddle;
    default: return 0;
  }
}

// The generic key stands for both of its sides.
bool SidesOf(u32 virtualKey, u32* left, u32* right) {
  // On false the outputs are left untouched; callers rely on this by filling them with the key
  // itself beforehand.
  switch (virtualKey) {
    case kVkShift: *left = kVkLeftShift, *right = kVkRightShift; return true;
    case kVkControl: *left = kVkLeftControl, *right = kVkRightControl; return true;
    case kVkMenu: *left = kVkLeftMenu, *right = kVkRightMenu; return true;
    default: return false;
  }
}

}  // namespace

KeyCode KeyFromHidUsage(u32 usage) {
  for (const KeyEntry& entry : kKeys) {
    if (entry.usage == usage) return ToKeyCode(entry);
  }
  return {};
}

KeyCode KeyFromVirtualKey(u32 virtualKey) {
  u32 left = 0, right = 0;
  // The table lists only the sided keys, so a generic one is looked up as its left side: kVkShift
  // finds the left Shift, scan code 0x2A.
  if (SidesOf(virtualKey, &left, &right)) virtualKey = left;
  for (const KeyEntry& entry : kKeys) {
    if (entry.virtualKey == virtualKey) return ToKeyCode(entry);
  }
  // A key outside the table, such as a mouse button, keeps its virtual key with scan code 0, which
  // DirectInputKeyCode turns into 0.
  return {virtualKey, 0, false};
}

u32 DirectInputKeyCode(const KeyCode& key) {
  // These two must bypass the formula below. The table marks Num Lock as extended and Pause as
  // not, which would give 0xC5 and 0x45, the wrong way round for DirectInput.
  if (key.virtualKey == kVkNumLock) return 0x45;
  if (key.virtualKey == kVkPause) return 0xC5;
  // The extended flag becomes the top bit: right Control, 0x1D extended, gives 0x9D, while left
  // Control stays 0x1D.
  return key.scanCode == 0 ? 0 : (u32(key.scanCode) & 0x7F) | (key.extended ? 0x80u : 0u);
}

u32 VirtualKeyFromScanCode(u32 scanCode) {
  // Without Num Lock the keypad acts as the navigation keys (its 5 as Clear).
  static constexpr u8 kKeypad[] = {kVkHome, kVkUp,  kVkPrior, kVkSubtract, kVkLeft, 0x0C, kVkRight,
                                   kVkAdd,  kVkEnd, kVkDown,  kVkNext,     kVkInsert, kVkDelete};
  // Catches the non-extended block before the table could answer with keypad digits: 0x4B is index
  // 4, kVkLeft. The extended 0x14B is out of this range and reaches kVkLeft through the table.
  if (scanCode >= 0x47 && scanCode <= 0x53) return kKeypad[scanCode - 0x47];
  // Here 0x45 without the extended bit is Num Lock and 0x145 is Pause, the reverse of the table's
  // flags, so both must be answered before the search.
  if (scanCode == 0x45) return kVkNumLock;
  if (scanCode == 0x145) return kVkPause;
  const bool extended = (scanCode & 0x100) != 0;
  for (const KeyEntry& entry : kKeys) {
    // Sides are folded together in the answer: 0x36, the right Shift, comes back as kVkShift.
    if (entry.scanCode == (scanCode & 0xFF) && entry.extended == extended) return GenericVirtualKey(entry.virtualKey);
  }
  return 0;
}

u32 GenericVirtualKey(u32 virtualKey) {
  switch (virtualKey) {
    case kVkLeftShift: case kVkRightShift: return kVkShift;
    case kVkLeftControl: case kVkRightControl: return kVkControl;
    case kVkLeftMenu: case kVkRightMenu: return kVkMenu;
    default: return virtualKey;
  }
}

// The top bit says the key is held, the lowest that it went down since the last query. Asking
// consumes the second: a held key first gives 0x8001, then 0x8000 until it is pressed anew. The
// result is signed, so a held key reads as negative.
i16 GetAsyncKeyState(u32 virtualKey) {
  if (virtualKey > 0xFF) return 0;
  InputState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  u32 keys[2] = {virtualKey, virtualKey};
  // A generic key fills in both sides, so the loop gathers and clears the latches of each. For
  // another key both entries are the same, and the second pass adds nothing.
  SidesOf(virtualKey, &keys[0], &keys[1]);
  u16 result = 0;
  for (u32 key : keys) {
    if (state.down[key]) result |= 0x8000;
    if (state.pressedSinceQuery[key]) result |= 0x0001;
    state.pressedSinceQuery[key] = false;
  }
  return static_cast<i16>(result);
}

// Unlike GetAsyncKeyState this leaves the latches alone, so it can be asked freely without hiding
// a press from that query.
bool IsKeyDown(u32 virtualKey) {
  if (virtualKey > 0xFF) return false;
  InputState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  u32 left = virtualKey, right = virtualKey;
  SidesOf(virtualKey, &left, &right);
  return state.down[left] || state.down[right];
}

MouseState GetMouseState() {
  InputState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.mouse;
}

u32 GetLockToggles() {
  InputState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.lockToggles;
}

void SetLockToggles(u32 toggles) {
  InputState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  // Bits other than the three locks are dropped.
  state.lockToggles = toggles & (kLockNum | kLockCaps | kLockScroll);
}

// Shift, Control and Alt must arrive as their left or right code: queries for the generic key look
// only at the two sides, so a state stored under kVkShift itself would not be seen.
void NoteKeyTransition(u32 virtualKey, bool down) {
  // Larger values would index past the 256-entry arrays.
  if (virtualKey == 0 || virtualKey > 0xFF) return;
  InputState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  // Only a change from up to down counts, so a held key that repeats does not toggle again: Caps
  // Lock down, down, up flips its toggle once.
  if (down && !state.down[virtualKey]) {
    state.pressedSinceQuery[virtualKey] = true;
    if (virtualKey == kVkNumLock) state.lockToggles ^= kLockNum;
    if (virtualKey == kVkCapital) state.lockToggles ^= kLockCaps;
    if (virtualKey == kVkScroll) state.lockToggles ^= kLockScroll;
  }
  state.down[virtualKey] = down;
  const u32 flag = MouseFlagOf(virtualKey);
  if (flag != 0) state.mouse.buttons = down ? (state.mouse.buttons | flag) : (state.mouse.buttons & ~flag);
}

void NoteMouseMove(u32 window, i32 x, i32 y, i32 dx, i32 dy) {
  InputState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.mouse.window = window;
  state.mouse.x = x;
  state.mouse.y = y;
  // The position is replaced but motion adds up and reading does not reset it: moves of 3 and -1
  // leave 2 more than before, so a reader has to compare with the total it saw last.
  state.mouse.motionX += dx;
  state.mouse.motionY += dy;
}

void NoteMouseWheel(i32 delta) {
  InputState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.mouse.wheel += delta;
}

// Lock toggles and unreported presses survive; only what is held is forgotten.
void ReleaseAllKeys() {
  {
    InputState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    for (bool& down : state.down) down = false;
    state.mouse.buttons = 0;
  }
  // Called once the lock is released, so this mutex is not held while the keyboard device updates
  // its own state.
  ReleaseKeyboardState();
}

}  // namespace platform
