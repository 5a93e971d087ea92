// Language tables from their text sources, through the language file writer.
#include "demo_data/demo_language.h"

#include "demo_data/demo_text.h"
#include "data_writers/lan_writer.h"

namespace demo_data {

namespace {

constexpr const char* kSuffix = ".txt";

// UTF-8 to UTF-16; false on a byte sequence that is not UTF-8.
bool Utf16(const std::string& text, std::u16string& out) {
  out.clear();
  for (size_t i = 0; i < text.size();) {
    const u8 lead = u8(text[i]);
    // The lead byte alone gives the sequence length: 0xC3 shifted right by 5 is 6, so two bytes
    // follow the 110xxxxx form. A continuation byte standing first matches no case and gives 0,
    // which the next line refuses together with a sequence cut short by the end of the text.
    const u32 length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    // The mask keeps the lead's payload bits, 0x1F for two bytes and 0x07 for four. For C3 A9 the
    // lead gives 3, and the loop then makes 3 << 6 | 0x29, which is U+00E9.
    u32 code = length == 1 ? lead : lead & (0x7F >> length);
    for (u32 k = 1; k < length; ++k) {
      const u8 next = u8(text[i + k]);
      if ((next >> 6) != 0x2) return false;
      code = code << 6 | (next & 0x3F);
    }
    // Codes beyond 16 bits become a surrogate pair: U+1F600 less 0x10000 is 0xF600, written as
    // D83D DE00.
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(char16_t(0xD800 + (code >> 10)));
      out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(char16_t(code));
    }
    i += length;
  }
  return true;
}

bool BuildTable(const std::string& text, std::vector<testing_support::LanEntry>& entries, std::string& error) {
  return ReadLines(
      text,
      [&](const std::vector<std::string>& words, const std::string& line, std::string& why) {
        const size_t tab = line.find('\t');
        std::u16string translated;
        // The key has to begin in the first column and end exactly at the tab, so an indented line
        // or a blank before the tab is refused.
        if (tab == std::string::npos || !IsName(words[0]) || line.substr(0, tab) != words[0]) {
          why = "wants a key, a tab and the text";
          return false;
        }
        std::string shown = line.substr(tab + 1);
        if (!shown.empty() && shown.back() == '\r') shown.pop_back();
        // A text of several lines writes its line feeds as "\n".
        for (size_t at = shown.find("\\n"); at != std::string::npos; at = shown.find("\\n", at + 1))
          shown.replace(at, 2, "\n");
        if (!Utf16(shown, translated)) {
          why = "the text is not UTF-8";
          return false;
        }
        entries.push_back({words[0], translated});
        return true;
      },
      error);
}

}  // namespace

// A failure returns at once, and the tables built before it stay in files.
bool BuildLanguageFiles(const std::string& source, std::vector<DemoFile>& files, std::string& error) {
  std::vector<std::string> names;
  if (!ListSourceFolder(source + "/language", names, error)) return false;
  for (const std::string& name : names) {
    // Other files in the folder are passed over without an error, as is a file named only ".txt".
    if (name.size() <= 4 || name.compare(name.size() - 4, 4, kSuffix) != 0) continue;
    std::string text;
    std::vector<testing_support::LanEntry> entries;
    if (!ReadSourceText(source + "/language/" + name, text, error)) return false;
    if (!BuildTable(text, entries, error)) {
      error = "language/" + name + ": " + error;
      return false;
    }
    files.push_back({"Language\\" + name.substr(0, name.size() - 4) + ".lan", testing_support::LanguageFile(entries)});
  }
  return true;
}

bool BuildSubtitlesFile(const std::string& source, std::vector<DemoFile>& files, std::string& error) {
  std::string text;
  std::u16string wide;
  if (!ReadSourceText(source + "/subtitles.txt", text, error)) return false;
  if (!Utf16(text, wide)) {
    error = "subtitles.txt: the text is not UTF-8";
    return false;
  }
  std::vector<u8> bytes = {0xFF, 0xFE};
  for (char16_t c : wide) {
    // Low byte first, as the mark FF FE announces.
    bytes.push_back(u8(c & 0xFF));
    bytes.push_back(u8(c >> 8));
  }
  files.push_back({kDemoSubtitlesFile, bytes});
  return true;
}

}  // namespace demo_data
