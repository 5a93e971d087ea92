// Date tokens of the lobby's lines as display text.
#include "lobby/lobby_date_text.h"

#include <cstdlib>
#include <string>

#include "platform/locale_text.h"

// Converts a date token through double and Unix seconds to local text, giving empty text when
// either conversion fails.
CWideString LobbyDateText(const CWideString& token) {
  const CNarrowString narrow = token.ToNarrow();
  char* end = nullptr;
  const double date = std::strtod(narrow.Text(), &end);
  // Only a missing number fails: "25569x" still reads as 25569, Unix second 0.
  if (end == narrow.Text()) return CWideString();
  i64 seconds = 0;
  if (!platform::OleDateToUnixSeconds(date, &seconds)) return CWideString();
  const std::string text = platform::FormatLocalShortDateTime(seconds);
  return CNarrowString(text.c_str()).ToWide();
}
