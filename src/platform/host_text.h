// Text conversions at the host's interfaces (window titles, text input, message boxes): UTF-8
// <-> UTF-16, where each bad byte or lone surrogate becomes U+FFFD, and whole strings to and
// from the system code page.
#pragma once

#include <string>

namespace platform {

std::string Utf16ToUtf8(const std::u16string& text);
std::u16string Utf8ToUtf16(const std::string& text);

std::u16string WideFromCodePage(const char* text);  // null gives an empty text
std::string CodePageFromWide(const std::u16string& text);

}  // namespace platform
