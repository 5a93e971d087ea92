// The effect text's tokens: names, numbers, punctuation and raw assembly blocks, each with the
// line and column (1-based) where it starts. Comments and blanks separate tokens.
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

namespace platform::gfx {

enum class EffectTokenKind : u8 { End, Name, Number, Punct, Bad };

struct EffectToken {
  EffectTokenKind kind = EffectTokenKind::End;
  std::string_view text;
  double number = 0.0;
  bool integer = false;  // written without a point or exponent (hex included)
  bool outOfRange = false;  // a Bad number too large for a float or a 32-bit word
  u32 line = 1, column = 1;
};

class EffectLexer {
 public:
  explicit EffectLexer(std::string_view text) : text_(text) {}

  // The next token; Bad for a character no token starts with, or an unclosed comment.
  EffectToken Next();
  EffectToken Peek();
  // Text up to the '}' that closes a block whose '{' was just read, skipping comments in it;
  // false when the text ends first. Leaves the lexer after the '}'.
  bool RawBlock(std::string_view* raw, u32* line, u32* column);

 private:
  void SkipBlanks(bool* unclosedComment);
  // One character on; a line break starts the next line.
  void Advance() {
    if (text_[at_] == '\n') {
      ++line_;
      lineStart_ = at_ + 1;
    }
    ++at_;
  }
  u32 Column() const { return static_cast<u32>(at_ - lineStart_ + 1); }

  std::string_view text_;
  size_t at_ = 0;
  size_t lineStart_ = 0;  // where the current line begins: columns count from there
  u32 line_ = 1;
  u32 commentLine_ = 1, commentColumn_ = 1;  // where the latest block comment opened
  bool peeked_ = false;
  EffectToken peek_;
};

}  // namespace platform::gfx
