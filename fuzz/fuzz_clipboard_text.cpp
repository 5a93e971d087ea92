// SPDX-License-Identifier: GPL-3.0-or-later
// The clipboard as another program fills it: the input goes onto the desktop's clipboard as its
// UTF-8 text (SDL2 with its dummy driver keeps the clipboard itself), or, when the first byte
// says so, into the in-process store as code page text; the game's fields then read it back as
// wide and narrow text. Neither passes the size cap, and the narrow text is the wide text
// character for character in the code page.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/clipboard.h"
#include "platform/codepage.h"
#include "platform/video_backend.h"
#include "platform/window.h"

using namespace platform;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kClipboardTextLimit + 16) return 0;
  const bool desktop = (data[0] & 1) == 0;
  if (ActiveVideoBackEnd() != (desktop ? VideoBackEndKind::Sdl : VideoBackEndKind::Headless)) {
    ShutdownVideo();
    // Built without SDL2 the desktop is left out.
    if (!InitVideo(desktop ? VideoBackEndKind::Sdl : VideoBackEndKind::Headless)) return 0;
  }
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (!OpenClipboard()) __builtin_trap();
  EmptyClipboard();
  if (desktop) {
    video::ActiveBackEnd()->SetClipboardText(text);
  } else {
    SetClipboardNarrowText(text);
  }
  std::u16string wide;
  std::string narrow;
  const bool hasWide = GetClipboardWideText(wide);
  const bool hasNarrow = GetClipboardNarrowText(narrow);
  CloseClipboard();
  if (hasWide != desktop || narrow.size() > kClipboardTextLimit || wide.size() > kClipboardTextLimit) __builtin_trap();
  if (hasWide) {
    if (!hasNarrow || narrow.size() != wide.size()) __builtin_trap();
    for (size_t i = 0; i < wide.size(); ++i) {
      if (narrow[i] != WideCharToNarrow(wide[i])) __builtin_trap();
    }
  } else if (hasNarrow != (text.size() <= kClipboardTextLimit) || (hasNarrow && narrow != text)) {
    __builtin_trap();
  }
  return 0;
}
