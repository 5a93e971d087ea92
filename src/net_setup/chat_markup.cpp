// The chat's markup rule.
#include "net_setup/chat_markup.h"

#include <string>

CWideString StripChatMarkup(const char16_t* text) {
  // Null reads as an empty text. The lookahead below never passes the terminator, because each &&
  // chain stops at the first character that does not match.
  std::u16string kept;
  bool image = false, span = false;
  for (const char16_t* c = text != nullptr ? text : u""; *c;) {
    if (c[0] == u'<' && c[1] == u'i' && c[2] == u'c' && c[3] == u'o') {
      image = true;
      ++c;
    } else if (c[0] == u'>' && image) {
      image = false;
      ++c;
    } else if (c[0] == u'<' && c[1] == u'p' && c[2] == u'/' && c[3] == u'>') {
      span = false;
      c += 4;
    } else if (c[0] == u'<' && c[1] == u'p' && c[2] != 0 && c[2] != u'/') {
      // From here text is dropped until "<p/>", or to the end of the line when none follows: "a<p
      // 1>b<p/>c" gives "ac", while a "<p" that ends the text is kept.
      span = true;
      ++c;
    } else {
      if (!image && !span) kept += *c;
      ++c;
    }
  }
  return CWideString(kept.c_str());
}

CWideString CleanChatLine(const char16_t* text) {
  CWideString line = StripChatMarkup(text);
  // Each pass that changes the line shortens it, so this ends.
  for (CWideString next = StripChatMarkup(line.Text()); !(next == line); next = StripChatMarkup(line.Text())) line = next;
  if (line.Length() > kChatLineLimit) line = line.Head(kChatLineLimit);
  return line;
}
