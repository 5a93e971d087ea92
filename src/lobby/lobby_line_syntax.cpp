// The lobby's token syntax, both directions.
#include "lobby/lobby_line_syntax.h"

namespace {

// Splits received lines into tokens and quotes outgoing arguments, with %XX escapes linking the
// two directions. NextLobbyToken shortens the caller's line as it goes, so tokens must be taken in
// order; only quoted ones pass through UnescapeLobbyText. Nothing is remembered between calls.
bool IsLineSpace(char16_t c) { return c == u' ' || c == u'\f' || c == u'\n' || c == u'\t'; }

// Form feed is missing here: it is trimmed at a token's edges but does not end an unquoted token.
bool EndsUnquoted(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }

void DropLeadingSpace(CWideString& line) {
  i32 at = 0;
  while (at < line.Length() && IsLineSpace(line[at])) ++at;
  if (at != 0) line = line.SubstringFrom(at);
}

u32 DigitValue(char16_t c) {
  if (c <= u'9') return u32(c) - u32(u'0');
  const char16_t lower = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
  return u32(lower) - u32(u'a') + 10;
}

}  // namespace

CWideString NextLobbyToken(CWideString& line, i32 rest) {
  DropLeadingSpace(line);
  if (line.IsEmpty()) return CWideString();
  if (line[0] == u'"') {
    i32 close = 1;
    while (close < line.Length() && line[close] != u'"') ++close;
    // Without a closing quote, close equals the length and the token is everything after the
    // opening quote: "ab with no end gives ab and empties the line.
    const CWideString token = line.Substring(1, close - 1);
    line = close < line.Length() ? line.SubstringFrom(close + 1) : CWideString();
    DropLeadingSpace(line);
    return UnescapeLobbyText(token);
  }
  if (rest == 0) {
    i32 end = 0;
    while (end < line.Length() && !EndsUnquoted(line[end])) ++end;
    const CWideString token = line.Substring(0, end);
    line = line.SubstringFrom(end);
    DropLeadingSpace(line);
    return token;
  }
  i32 end = line.Length();
  while (end > 0 && IsLineSpace(line[end - 1])) --end;
  const CWideString token = line.Substring(0, end);
  line = CWideString();
  return token;
}

CWideString UnescapeLobbyText(const CWideString& text) {
  CWideString out;
  const char16_t* chars = text.Text();
  const i32 length = text.Length();
  i32 copied = 0;
  for (i32 at = 0; at < length; ++at) {
    // Fewer than three characters left means an incomplete escape, which stays in the pending run
    // and is copied literally.
    if (chars[at] != u'%' || length - at < 3) continue;
    out.Append(chars + copied, at - copied);
    // For a%22b this is 16 * 2 + 2 = 34, the double quote, so the result is a"b.
    const char16_t decoded = char16_t(16 * DigitValue(chars[at + 1]) + DigitValue(chars[at + 2]));
    if (decoded != 0) out.AppendChar(decoded);
    // Skips both digits, so a decoded '%' is never read as the start of another escape.
    at += 2;
    copied = at + 1;
  }
  out.Append(chars + copied, length - copied);
  return out;
}

i32 LobbyTokenToInt(const CWideString& token) {
  if (token.Length() > 19) return 0;
  const char16_t* c = token.Text();
  while (*c == u' ' || (*c >= u'\t' && *c <= u'\r')) ++c;
  bool negative = false;
  if (*c == u'+' || *c == u'-') negative = *c++ == u'-';
  u32 value = 0;
  // Unsigned arithmetic wraps without undefined behaviour; 4294967295 fills all 32 bits and
  // returns as -1.
  for (; *c >= u'0' && *c <= u'9'; ++c) value = value * 10 + u32(*c - u'0');
  return i32(negative ? 0u - value : value);
}

bool IsLobbyWord(const CWideString& word, const char* expected) {
  i32 at = 0;
  for (; expected[at] != 0; ++at) {
    if (at >= word.Length()) return false;
    char16_t c = word[at];
    if (c >= u'A' && c <= u'Z') c = char16_t(c + (u'a' - u'A'));
    if (c != char16_t(u8(expected[at]))) return false;
  }
  // Rejects a longer word that merely starts with expected, such as "joined" against "join".
  return at == word.Length();
}

void AppendLobbyQuoted(CNarrowString& line, const char* text) {
  line += '"';
  for (const char* c = text; *c != 0; ++c) {
    if (*c == '"') {
      line += "%22";
    } else if (*c == '%') {
      line += "%25";
    } else {
      line += *c;
    }
  }
  line += '"';
}

void AppendLobbyArgument(CNarrowString& line, const char* text) {
  line += ' ';
  AppendLobbyQuoted(line, text);
}

void AppendLobbyArgument(CNarrowString& line, const CWideString& text) {
  AppendLobbyArgument(line, text.ToNarrow().Text());
}
