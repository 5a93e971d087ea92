// The desktop clipboard, shaped after the calls text fields make: open it, empty it, put
// narrow text (system code page bytes) on it, read it back as wide or narrow text, close it.
// On the SDL2 back end it is the desktop's clipboard (UTF-8 underneath); otherwise an
// in-process store keeps the bytes exactly as written, so tests see them unchanged.
// Main thread only.
#pragma once

#include <string>

#include "platform/types.h"

namespace platform {

// Texts larger than this are refused on writing and cut on reading.
inline constexpr u32 kClipboardTextLimit = 1u << 20;

// False while it is already open.
bool OpenClipboard();
// Both need the clipboard open; false otherwise.
bool EmptyClipboard();
bool SetClipboardNarrowText(const std::string& codePageText);
// Wide text only where the clipboard holds it as such (the desktop's); false otherwise.
bool GetClipboardWideText(std::u16string& out);
// Narrow text in the system code page; false when the clipboard holds no text.
bool GetClipboardNarrowText(std::string& out);
void CloseClipboard();

}  // namespace platform
