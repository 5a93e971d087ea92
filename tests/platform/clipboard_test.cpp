// The clipboard: the in-process store keeps the bytes exactly as written; on the SDL2 back end
// (CI runs it under Xvfb) text set in this process reads back from the desktop, CR LF kept.
#include "platform/clipboard.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/window.h"

namespace clipboard_test {

using namespace platform;

// Writes text as the text fields do: open, empty, set, close.
bool Put(const std::string& text) {
  if (!OpenClipboard()) return false;
  EmptyClipboard();
  const bool set = SetClipboardNarrowText(text);
  CloseClipboard();
  return set;
}

TEST(Clipboard, StoreKeepsTheBytesAndNeedsTheClipboardOpen) {
  ShutdownVideo();
  EXPECT_FALSE(SetClipboardNarrowText("closed")) << "writing needs the clipboard open";
  ASSERT_TRUE(Put("a\r\nb\xE9"));
  ASSERT_TRUE(OpenClipboard());
  EXPECT_FALSE(OpenClipboard()) << "already open";
  std::string narrow;
  std::u16string wide;
  EXPECT_FALSE(GetClipboardWideText(wide)) << "the store holds narrow text only";
  ASSERT_TRUE(GetClipboardNarrowText(narrow));
  EXPECT_EQ(narrow, "a\r\nb\xE9");
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_FALSE(GetClipboardNarrowText(narrow)) << "emptied";
  EXPECT_FALSE(SetClipboardNarrowText(std::string(kClipboardTextLimit + 1, 'x'))) << "over the cap";
  CloseClipboard();
  EXPECT_FALSE(EmptyClipboard()) << "closed again";
}

bool DisplayPresent() {
  const char* x11 = getenv("DISPLAY");
  return x11 != nullptr && *x11 != '\0';
}

TEST(Clipboard, DesktopRoundTripInUtf8) {
  if (!SdlBackEndBuilt()) GTEST_SKIP() << "built without SDL2";
  if (!DisplayPresent()) GTEST_SKIP() << "no display (DISPLAY is unset)";
  ShutdownVideo();
  ASSERT_TRUE(InitVideo(VideoBackEndKind::Sdl));
  ASSERT_TRUE(Put("Orvanta\r\ncaf\xE9"));  // e acute in the system code page
  ASSERT_TRUE(OpenClipboard());
  std::u16string wide;
  std::string narrow;
  ASSERT_TRUE(GetClipboardWideText(wide));
  EXPECT_EQ(wide, u"Orvanta\r\ncaf\u00E9");
  ASSERT_TRUE(GetClipboardNarrowText(narrow));
  EXPECT_EQ(narrow, "Orvanta\r\ncaf\xE9");
  CloseClipboard();
  ShutdownVideo();
}

}  // namespace clipboard_test
