// Translated sentences of the lobby, their arguments inserted without printf.
#include "lobby/lobby_sentence.h"

#include <cstdio>

#include "core/translation.h"

CWideString LobbySentence(const char* key, std::initializer_list<CWideString> arguments) {
  // A key the tables lack stands for itself but is not stored: keys come from servers too.
  CWideString text;
  if (!GetTranslation(text, key)) text = CNarrowString(key).ToWide();
  CWideString out;
  const CWideString* next = arguments.begin();
  for (i32 i = 0; i < text.Length(); ++i) {
    const char16_t c = text[i];
    if (c != u'%' || i + 1 >= text.Length()) {
      out.AppendChar(c);
      continue;
    }
    const char16_t kind = text[i + 1];
    if (kind == u'%') {
      out.AppendChar(u'%');
      ++i;
    } else if (kind == u's' || kind == u'S' || kind == u'd' || kind == u'u') {
      if (next != arguments.end()) out.Append(*next++);
      ++i;
    } else {
      out.AppendChar(c);
    }
  }
  return out;
}

CWideString LobbyNumberText(u32 value) {
  char digits[16] = {};
  std::snprintf(digits, sizeof digits, "%u", value);
  return CNarrowString(digits).ToWide();
}
