// Reading the subtitles file, line by line as its sections need.
#include "frontend_screens/subtitles_file.h"

#include <cstdlib>

#include "core/resource_strings.h"
#include "core/stream.h"
#include "core/virtual_file.h"

namespace {

constexpr u32 kSubtitlesFileResource = 0x1A01;  // "subtitles.txt" of the language folder

// The text after a keyword and the one character that separates it.
constexpr i32 kTextValueAt = 5, kPosYValueAt = 5, kCutsceneNameAt = 9;

class CSubtitleLines {
 public:
  explicit CSubtitleLines(CStream& stream) : stream_(stream) {}

  // The next line that holds something, without its leading blanks and trailing controls;
  // false at the end of the stream or on a read error.
  bool Next() {
    while (stream_.IsGood()) {
      line_[0] = 0;
      stream_.ReadLineWide(line_, kSubtitleLineChars);
      if (!stream_.IsGood() && line_[0] == 0) return false;
      i32 length = 0;
      while (line_[length] != 0) ++length;
      while (length > 0 && line_[length - 1] <= 32) line_[--length] = 0;
      at_ = 0;
      while (line_[at_] == u' ' || line_[at_] == u'\t') ++at_;
      length_ = length - at_;
      if (length_ <= 0) continue;
      if (length_ >= 2 && line_[at_] == u'/' && line_[at_ + 1] == u'/') continue;
      return true;
    }
    return false;
  }

  bool Is(const char* keyword) const {
    i32 i = 0;
    for (; keyword[i] != 0; ++i) {
      if (i >= length_) return false;
      const char16_t c = Text()[i];
      const char16_t lower = c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
      const char want = keyword[i] >= 'A' && keyword[i] <= 'Z' ? char(keyword[i] - 'A' + 'a') : keyword[i];
      if (lower != char16_t(u8(want))) return false;
    }
    return true;
  }
  bool IsOnly(char16_t c) const { return length_ == 1 && Text()[0] == c; }

  // What follows the keyword and its separator, from that character of the line on.
  const char16_t* From(i32 at) const { return at <= length_ ? Text() + at : Text() + length_; }
  const char16_t* Text() const { return line_ + at_; }

 private:
  CStream& stream_;
  char16_t line_[kSubtitleLineChars] = {};
  i32 at_ = 0;
  i32 length_ = 0;
};

// As "%f" reads a number: blanks skipped, then as much of a number as there is.
bool ReadNumber(const char16_t* text, float& value) {
  char narrow[kSubtitleLineChars];
  i32 n = 0;
  for (; text[n] != 0 && n < kSubtitleLineChars - 1; ++n) narrow[n] = text[n] < 128 ? char(text[n]) : '?';
  narrow[n] = 0;
  char* end = nullptr;
  value = std::strtof(narrow, &end);
  return end != narrow;
}

// Between the first double quote and the last one; none, or only one, gives an empty text.
CWideString QuotedText(const char16_t* text) {
  const char16_t* first = nullptr;
  const char16_t* last = nullptr;
  for (const char16_t* c = text; *c != 0; ++c) {
    if (*c != u'"') continue;
    if (first == nullptr) first = c;
    else last = c;
  }
  if (first == nullptr || last == nullptr) return CWideString();
  return CWideString(first + 1, i32(last - first - 1));
}

bool NamesTheVideo(const CSubtitleLines& lines, const CNarrowString& videoName) {
  if (!lines.Is("cutscene")) return false;
  const CNarrowString name = CWideString(lines.From(kCutsceneNameAt)).ToNarrow();
  return name == videoName;
}

}  // namespace

i32 ReadSubtitles(CStream& stream, const CNarrowString& videoName, CSubtitleArray& subtitles) {
  subtitles.clear();
  CSubtitleLines lines(stream);
  do {
    if (!lines.Next()) return 0;
  } while (!NamesTheVideo(lines, videoName));
  if (!lines.Next() || !lines.IsOnly(u'{')) return 0;
  float posY = 0.95f;
  while (lines.Next()) {
    if (lines.IsOnly(u'}')) return 1;
    float number = 0;
    if (lines.Is("text") && ReadNumber(lines.From(kTextValueAt), number)) {
      subtitles.push_back({QuotedText(lines.From(kTextValueAt)), number, posY});
    } else if (lines.Is("posy") && ReadNumber(lines.From(kPosYValueAt), number)) {
      posY = number;
    } else {
      break;
    }
  }
  subtitles.clear();
  return 0;
}

i32 LoadSubtitles(const CNarrowString& videoName, CSubtitleArray& subtitles) {
  subtitles.clear();
  CNarrowString name;
  MakeResourcePath(name, kSubtitlesFileResource, nullptr);
  // Read as bytes: the wide line reader drops the carriage returns itself, and text mode's
  // byte pairs would take a 0x0D byte out of the middle of a character.
  CVirtualFile file;
  if (!file.Open(name.Text(), kModeRead)) return 0;
  return ReadSubtitles(file, videoName, subtitles);
}
