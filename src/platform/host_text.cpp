// UTF conversions: overlong forms, surrogates encoded in UTF-8 and values above U+10FFFF are
// refused byte by byte, as the Unicode standard recommends.
#include "platform/host_text.h"

#include "platform/types.h"
#include "platform/codepage.h"

namespace platform {
namespace {

// Converts text one code point at a time between UTF-8 and UTF-16, and whole strings through the
// system code page. The UTF loops decode and check, put this character in place of bad input, and
// leave the encoding to the Append helpers, which check nothing themselves.
constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (c >> 18));
    *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendUtf16(char32_t c, std::u16string* out) {
  if (c < 0x10000) {
    *out += static_cast<char16_t>(c);
  } else {
    // Leaves 20 bits, ten for each half: 0x1F600 becomes 0xF600, then D83D and DE00.
    c -= 0x10000;
    *out += static_cast<char16_t>(0xD800 | (c >> 10));
    *out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
  }
}

}  // namespace

std::string Utf16ToUtf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // A high surrogate pairs only with a low one right after it; any other surrogate falls to the
    // branch below.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    AppendUtf8(c, &out);
  }
  return out;
}

std::u16string Utf8ToUtf16(const std::string& text) {
  std::u16string out;
  const size_t size = text.size();
  size_t i = 0;
  while (i < size) {
    const u8 lead = static_cast<u8>(text[i]);
    u32 length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    // C0, C1 and F5 upwards can begin no valid sequence, so like stray continuation bytes they
    // leave length at 0.
    if (lead < 0x80) {
      length = 1, c = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, c = lead & 0x07, minimum = 0x10000;
    }
    // Settles that the sequence fits the remaining text before any later byte is read.
    bool valid = length != 0 && length <= size - i;
    for (u32 k = 1; valid && k < length; ++k) {
      const u8 next = static_cast<u8>(text[i + k]);
      if ((next & 0xC0) != 0x80) {
        valid = false;
      } else {
        c = (c << 6) | (next & 0x3F);
      }
    }
    // The minimum catches overlong forms: E0 80 80 decodes to 0, below 0x800.
    if (valid && (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) valid = false;
    if (!valid) {
      out += static_cast<char16_t>(kReplacement);
      // Only one byte is skipped, so good text after a broken sequence survives: E2 82 41 gives
      // two replacements and then "A".
      ++i;
      continue;
    }
    AppendUtf16(c, &out);
    i += length;
  }
  return out;
}

std::u16string WideFromCodePage(const char* text) {
  if (text == nullptr) return {};
  // The first call only measures; the second fills a buffer with one spare character, which is
  // then trimmed.
  const i32 length = NarrowToWide(text, -1, nullptr, 0);
  std::u16string wide(static_cast<size_t>(length) + 1, u'\0');
  NarrowToWide(text, -1, wide.data(), length + 1);
  wide.resize(static_cast<size_t>(length));
  return wide;
}

std::string CodePageFromWide(const std::u16string& text) {
  std::string narrow(text.size() + 1, '\0');
  const i32 written = WideToNarrow(text.c_str(), static_cast<i32>(text.size()), narrow.data(),
                                   static_cast<i32>(narrow.size()));
  narrow.resize(static_cast<size_t>(written));
  return narrow;
}

}  // namespace platform
