// Tokens of the effect text.
#include "platform/gfx_effect_lexer.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace platform::gfx {
namespace {

// Cuts the effect text into tokens on demand, with one token of look-ahead. Next skips blanks and
// comments, then chooses the token's kind from its first characters; Peek stores what Next
// returned, and the following Next hands it back. RawBlock works on characters instead and starts
// at the read position, so it must not follow a Peek. The position, line number and line start are
// shared, so a line break has to be passed with Advance or later columns go wrong.
bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNamePart(char c) { return IsNameStart(c) || IsDigit(c); }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

void EffectLexer::SkipBlanks(bool* unclosedComment) {
  *unclosedComment = false;
  while (at_ < text_.size()) {
    const char c = text_[at_];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
      Advance();
    } else if (c == '/' && at_ + 1 < text_.size() && text_[at_ + 1] == '/') {
      while (at_ < text_.size() && text_[at_] != '\n') ++at_;
    } else if (c == '/' && at_ + 1 < text_.size() && text_[at_ + 1] == '*') {
      // Kept before the opening is consumed, because an unclosed comment is reported where it
      // opened and not at the end of the text.
      commentLine_ = line_;
      commentColumn_ = Column();
      Advance();
      Advance();
      while (at_ < text_.size() && !(text_[at_] == '*' && at_ + 1 < text_.size() && text_[at_ + 1] == '/')) Advance();
      if (at_ >= text_.size()) {
        *unclosedComment = true;
        return;
      }
      Advance();
      Advance();
    } else {
      return;
    }
  }
}

EffectToken EffectLexer::Peek() {
  if (!peeked_) {
    peek_ = Next();
    peeked_ = true;
  }
  return peek_;
}

EffectToken EffectLexer::Next() {
  if (peeked_) {
    peeked_ = false;
    return peek_;
  }
  bool unclosed = false;
  SkipBlanks(&unclosed);
  EffectToken token;
  token.line = line_;
  token.column = Column();
  if (unclosed) {
    token.kind = EffectTokenKind::Bad;
    token.text = "/*";
    token.line = commentLine_;
    token.column = commentColumn_;
    return token;
  }
  if (at_ >= text_.size()) return token;
  const size_t start = at_;
  const char c = text_[at_];
  const bool signedNumber = (c == '-' || c == '+') && at_ + 1 < text_.size() &&
                            (IsDigit(text_[at_ + 1]) || text_[at_ + 1] == '.');
  if (IsNameStart(c)) {
    while (at_ < text_.size() && IsNamePart(text_[at_])) ++at_;
    token.kind = EffectTokenKind::Name;
  } else if (IsDigit(c) || signedNumber || (c == '.' && at_ + 1 < text_.size() && IsDigit(text_[at_ + 1]))) {
    if (signedNumber) Advance();
    token.kind = EffectTokenKind::Number;
    token.integer = true;
    if (text_[at_] == '0' && at_ + 1 < text_.size() && (text_[at_ + 1] == 'x' || text_[at_ + 1] == 'X')) {
      Advance();
      Advance();
      u64 value = 0;
      const size_t digits = at_;
      // Stopping once the value passes 32 bits keeps the u64 from wrapping, however many digits
      // follow. 0x1F gives 1 * 16 + 15 = 31.
      while (at_ < text_.size() && IsHexDigit(text_[at_]) && value <= 0xFFFFFFFFull) {
        const char h = text_[at_];
        value = value * 16 + static_cast<u64>(IsDigit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
        Advance();
      }
      if (at_ == digits || value > 0xFFFFFFFFull) token.kind = EffectTokenKind::Bad;
      token.outOfRange = value > 0xFFFFFFFFull;
      token.number = static_cast<double>(value);
      if (c == '-') token.number = -token.number;
    } else {
      while (at_ < text_.size() && IsDigit(text_[at_])) ++at_;
      if (at_ < text_.size() && text_[at_] == '.') {
        token.integer = false;
        Advance();
        while (at_ < text_.size() && IsDigit(text_[at_])) ++at_;
      }
      if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
        // The exponent counts only if a digit follows: "1e-3" is one number, while "2e" leaves the
        // 'e' behind and becomes Bad below.
        size_t look = at_ + 1;
        if (look < text_.size() && (text_[look] == '-' || text_[look] == '+')) ++look;
        if (look < text_.size() && IsDigit(text_[look])) {
          token.integer = false;
          while (at_ < look) Advance();
          while (at_ < text_.size() && IsDigit(text_[at_])) ++at_;
        }
      }
      // from_chars takes a leading '-' but not a '+', so the plus is stepped over.
      const char* first = text_.data() + start + (c == '+' ? 1 : 0);
      const std::from_chars_result read = std::from_chars(first, text_.data() + at_, token.number);
      // Every number ends up a float or a 32-bit word: anything larger is refused here.
      if (read.ec != std::errc() || !(std::fabs(token.number) <= std::numeric_limits<float>::max())) {
        token.kind = EffectTokenKind::Bad;
        token.outOfRange = true;
      }
      if (at_ < text_.size() && (text_[at_] == 'f' || text_[at_] == 'F')) {
        token.integer = false;
        Advance();
      }
    }
    // A number must not run into a name: "12abc" is Bad rather than 12 and abc.
    if (at_ < text_.size() && IsNamePart(text_[at_])) token.kind = EffectTokenKind::Bad;
  } else {
    // One character is consumed even when it is Bad, so the lexer moves on.
    Advance();
    token.kind = EffectTokenKind::Punct;
    switch (c) {
      case '{': case '}': case '[': case ']': case '(': case ')': case '<': case '>': case '=': case ';':
      case ',': case '|':
        break;
      default:
        token.kind = EffectTokenKind::Bad;
        break;
    }
  }
  // A view into the source text, which must outlive the token.
  token.text = text_.substr(start, at_ - start);
  return token;
}

bool EffectLexer::RawBlock(std::string_view* raw, u32* line, u32* column) {
  // This only drops the stored token; the position, already behind it, is not moved back.
  peeked_ = false;
  *line = line_;
  *column = Column();
  const size_t start = at_;
  while (at_ < text_.size()) {
    const char c = text_[at_];
    if (c == '}') {
      *raw = text_.substr(start, at_ - start);
      Advance();
      return true;
    }
    // A ';' opens a line comment in the assembly, so a '}' after it on that line does not close
    // the block.
    if (c == ';' || (c == '/' && at_ + 1 < text_.size() && text_[at_ + 1] == '/')) {
      while (at_ < text_.size() && text_[at_] != '\n') ++at_;
    } else if (c == '/' && at_ + 1 < text_.size() && text_[at_ + 1] == '*') {
      Advance();
      Advance();
      while (at_ < text_.size() && !(text_[at_] == '*' && at_ + 1 < text_.size() && text_[at_ + 1] == '/')) Advance();
      if (at_ >= text_.size()) return false;
      Advance();
      Advance();
    } else {
      Advance();
    }
  }
  return false;
}

}  // namespace platform::gfx
