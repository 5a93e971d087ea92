// The input method layer: a window's own context and an associated one, the parts of a
// composition read by bytes, candidates picked only while listed, which layouts are input
// methods, and SDL2's text-editing events (under Xvfb) becoming a composition whose edited
// range is the clause being converted, with the text that ends it as its result.
#include "platform/input_method.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "platform/window.h"

#if __has_include(<SDL.h>)
#include <SDL.h>
// The SDL test is compiled only where the SDL2 header is found; the other tests build without it.
#define ORVANTA_TEST_SDL 1
#endif

namespace input_method_test {

using namespace platform;

// Exercises the input method layer in two ways: headless, with simulated compositions, candidates
// and results, and through SDL, with text events pushed into its queue. Windows made here use
// KeepingProc, which adds the messages of interest to the list that Seen returns, so PumpAll has
// to dispatch the queue before that list is compared. The fixture clears the list and resets video
// and the input method before each of its tests, because this state is not tied to one window. The
// layout check needs none of it.
std::vector<u32>& Seen() {
  static std::vector<u32> seen;
  return seen;
}
// Keeps whatever is numbered from kMessageImeStartComposition up, and kMessageChar, which has to
// be named because it is numbered lower. Messages still go on to DefWindowProc, so keeping them
// does not alter their handling.
LResult KeepingProc(WindowHandle window, u32 message, WParam wParam, LParam lParam) {
  if (message >= kMessageImeStartComposition || message == kMessageChar) Seen().push_back(message);
  return DefWindowProc(window, message, wParam, lParam);
}
void PumpAll() {
  WindowMessage message;
  while (PeekMessage(&message, true)) DispatchMessage(message);
}
WindowHandle MakeWindow() {
  WindowCreateInfo info;
  info.title = "ime";
  info.width = 320, info.height = 240;
  info.proc = &KeepingProc;
  return CreateWindow(info);
}
// Asks twice: a null buffer gets the size, then a buffer of that size is filled. Sizes are in
// bytes while the string counts UTF-16 units, so u"ab" is 4 bytes and 2 units. The context must
// exist, since context 0 answers with a negative number.
std::u16string ReadString(InputContext context, u32 part) {
  const i32 bytes = ImmGetCompositionString(context, part, nullptr, 0);
  std::u16string text(size_t(bytes / 2), u'\0');
  EXPECT_EQ(ImmGetCompositionString(context, part, text.data(), u32(bytes)), bytes);
  return text;
}

class InputMethodTest : public testing::Test {
 protected:
  void SetUp() override {
    // Video is shut down first so that each test can choose its own back end, headless or SDL.
    ShutdownVideo();
    ResetInputMethod();
    Seen().clear();
  }
  void TearDown() override {
    ResetInputMethod();
    ShutdownVideo();
  }
};

TEST_F(InputMethodTest, ContextsPartsAndCandidatesFollowTheScript) {
  ASSERT_TRUE(InitVideo(VideoBackEndKind::Headless));
  const WindowHandle window = MakeWindow();
  ASSERT_NE(window, 0u);
  EXPECT_EQ(ImmGetContext(0), 0u) << "no window, no context";
  const InputContext own = ImmGetContext(window);
  ASSERT_NE(own, 0u);
  EXPECT_EQ(ImmGetContext(window), own) << "the window keeps its own";
  const InputContext program = ImmCreateContext();
  // Associating hands back the context it replaces. That one stays valid, with an open status of
  // its own.
  EXPECT_EQ(ImmAssociateContext(window, program), own);
  EXPECT_EQ(ImmGetContext(window), program);
  EXPECT_FALSE(ImmGetOpenStatus(program));
  SimulateImeOpen(window, true);
  EXPECT_TRUE(ImmGetOpenStatus(program)) << "the status of the context the window holds";
  EXPECT_FALSE(ImmGetOpenStatus(own));

  const u8 attributes[] = {kAttrInput, kAttrTargetConverted};
  SimulateImeComposition(window, u"ab", attributes);
  EXPECT_TRUE(IsImeComposing());
  EXPECT_EQ(ReadString(program, kGcsCompStr), u"ab");
  u8 read[4] = {9, 9, 9, 9};
  EXPECT_EQ(ImmGetCompositionString(program, kGcsCompAttr, read, sizeof read), 2);
  EXPECT_EQ(read[1], kAttrTargetConverted);
  EXPECT_EQ(read[2], 9) << "nothing past the attributes";
  char16_t one = 0;
  // The size 2 is in bytes, room for one unit of the two, so half of the 4-byte string is
  // returned.
  EXPECT_EQ(ImmGetCompositionString(program, kGcsCompStr, &one, 2), 2) << "cut to the buffer";
  EXPECT_EQ(ImmGetCompositionString(program, kGcsCompReadStr, nullptr, 0), 0);
  EXPECT_LT(ImmGetCompositionString(0, kGcsCompStr, nullptr, 0), 0);

  CandidateList listed;
  EXPECT_FALSE(ImmGetCandidateList(program, &listed));
  EXPECT_FALSE(ImmNotifyIME(program, kNotifySelectCandidateStr, 0, 0)) << "nothing listed";
  SimulateImeCandidates(window, CandidateList{1, 2, {u"x", u"y", u"z"}});
  ASSERT_TRUE(ImmGetCandidateList(program, &listed));
  EXPECT_EQ(listed.candidates.size(), 3u);
  // Candidates count from 0, so with three listed 2 is the last index and 3 is refused.
  EXPECT_FALSE(ImmNotifyIME(program, kNotifySelectCandidateStr, 0, 3)) << "past the last candidate";
  EXPECT_FALSE(ImmNotifyIME(program, 0x11, 0, 1)) << "another action";
  EXPECT_TRUE(ImmNotifyIME(program, kNotifySelectCandidateStr, 0, 2));
  EXPECT_EQ(LastPickedCandidate(), 2);

  SimulateImeResult(window, u"ok");
  EXPECT_FALSE(IsImeComposing());
  EXPECT_EQ(ReadString(program, kGcsResultStr), u"ok");
  EXPECT_EQ(ImmGetCompositionString(program, kGcsCompStr, nullptr, 0), 0);
  EXPECT_FALSE(ImmGetCandidateList(program, &listed)) << "the result closes the list";
  PumpAll();
  // Opening gives the first notify and the composition gives start and composition. The second
  // notify falls where the candidates are listed and picked, and the result gives the final
  // composition and end.
  EXPECT_EQ(Seen(), (std::vector<u32>{kMessageImeNotify, kMessageImeStartComposition, kMessageImeComposition,
                                      kMessageImeNotify, kMessageImeComposition, kMessageImeEndComposition}));
  DestroyWindow(window);
  EXPECT_EQ(ImmGetContext(window), 0u);
}

TEST(InputMethodLayouts, OnlyLayoutsNumberedAsInputMethodsAreOnes) {
  struct Case {
    KeyboardLayout layout;
    bool ime;
  };
  // The top four bits decide, and they must be exactly 0xE: 0xE0010411 passes, while 0xF0020409
  // fails although its high bits include those of 0xE.
  const Case cases[] = {{0x04090409, false}, {0xE0010411, true}, {0xE0200804, true}, {0xF0020409, false}, {0, false}};
  for (const Case& c : cases) EXPECT_EQ(ImmIsIME(c.layout), c.ime) << std::hex << c.layout;
}

#ifdef ORVANTA_TEST_SDL
bool DisplayPresent() {
  const char* x11 = getenv("DISPLAY");
  return x11 != nullptr && *x11 != '\0';
}

TEST_F(InputMethodTest, SdlTextEditingIsTheCompositionAndItsEndingTextTheResult) {
  if (!SdlBackEndBuilt()) GTEST_SKIP() << "built without SDL2";
  if (!DisplayPresent()) GTEST_SKIP() << "no display (DISPLAY is unset)";
  ASSERT_TRUE(InitVideo(VideoBackEndKind::Sdl));
  const WindowHandle window = MakeWindow();
  ASSERT_NE(window, 0u);
  ShowWindow(window, kShowNormal);
  PumpAll();
  // Messages kept while the window was made and shown would spoil the exact comparison at the end,
  // so the list starts again here.
  Seen().clear();
  SDL_Window* native = SDL_GetWindowFromID(1);
  // The window's SDL id is not known here and need not be 1, so ids up to 15 are tried until one
  // names a window.
  for (u32 id = 1; native == nullptr && id < 16; ++id) native = SDL_GetWindowFromID(id);
  ASSERT_NE(native, nullptr);

  SDL_Event editing{};
  editing.type = SDL_TEXTEDITING;
  editing.edit.windowID = SDL_GetWindowID(native);
  SDL_strlcpy(editing.edit.text, "a\xF0\x9F\x98\x80" "b", sizeof editing.edit.text);  // a, an emoji, b
  // Start and length count characters, not bytes or UTF-16 units. The emoji is one character, four
  // bytes in UTF-8 and two units in UTF-16, so the range 1, 1 marks attributes 1 and 2.
  editing.edit.start = 1, editing.edit.length = 1;
  ASSERT_EQ(SDL_PushEvent(&editing), 1);
  PumpAll();
  const InputContext context = ImmGetContext(window);
  EXPECT_TRUE(ImmGetOpenStatus(context)) << "a composition opens the input method";
  EXPECT_EQ(ReadString(context, kGcsCompStr), u"a\U0001F600b");
  u8 attributes[4] = {};
  ASSERT_EQ(ImmGetCompositionString(context, kGcsCompAttr, attributes, sizeof attributes), 4);
  EXPECT_EQ(attributes[0], kAttrInput);
  EXPECT_EQ(attributes[1], kAttrTargetConverted) << "the edited range, both halves of the pair";
  EXPECT_EQ(attributes[2], kAttrTargetConverted);
  EXPECT_EQ(attributes[3], kAttrInput);

  // No empty editing event is sent first: the text input alone has to end the composition.
  SDL_Event input{};
  input.type = SDL_TEXTINPUT;
  input.text.windowID = SDL_GetWindowID(native);
  SDL_strlcpy(input.text.text, "\xE4\xBB\xAE", sizeof input.text.text);
  ASSERT_EQ(SDL_PushEvent(&input), 1);
  PumpAll();
  EXPECT_EQ(ReadString(context, kGcsResultStr), u"\u4EEE");
  EXPECT_FALSE(IsImeComposing());
  EXPECT_EQ(Seen(), (std::vector<u32>{kMessageImeNotify, kMessageImeStartComposition, kMessageImeComposition,
                                      kMessageImeComposition, kMessageImeEndComposition}))
      << "the result is no typed character";

  SetCompositionRect(window, Rect{10, 20, 60, 40});
  EXPECT_EQ(GetCompositionRect(window), (Rect{10, 20, 60, 40}));
  DestroyWindow(window);
}
#endif

}  // namespace input_method_test
