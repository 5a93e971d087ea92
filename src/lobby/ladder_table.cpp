// PVClient::ParseLadderLine: the rest of a ladder line into the ten rows of ladderRows.
#include <cstdio>
#include <string>

#include "lobby/lobby_client.h"
#include "lobby/lobby_date_text.h"
#include "lobby/lobby_line_syntax.h"

namespace {

// Turns one ladder line into table rows. The leading index must name a known ladder; after it come
// groups of nine tokens, one per player, until an empty name ends the line. CopyCut shortens each
// text to its fixed field and closes it with a zero, so a 256-character field keeps at most 255.
template <size_t N>
void CopyCut(char16_t (&field)[N], const CWideString& text) {
  const i32 length = text.Length() < i32(N) - 1 ? text.Length() : i32(N) - 1;
  for (i32 i = 0; i < length; ++i) field[i] = text.Text()[i];
  field[length] = 0;
}

}  // namespace

i32 PVClient::ParseLadderLine(const char16_t* text) {
  CWideString line(text != nullptr ? text : u"");
  const i32 index = LobbyTokenToInt(NextLobbyToken(line, 0));
  // A bad index returns before the rows are touched, so the earlier table stays.
  if (index < 0 || index >= ladderNames.GetSize() || ladderNames[index].IsEmpty()) return 0;
  // Blanking the names is enough to mark rows unused; their old counts stay, so readers must check
  // the name first.
  for (LadderRow& row : ladderRows) {
    row.name[0] = 0;
    row.lastPlayed[0] = 0;
  }
  // Rows after the tenth are read into a row nobody keeps.
  LadderRow spare;
  for (i32 rowIndex = 0;; ++rowIndex) {
    const CWideString name = NextLobbyToken(line, 0);
    if (name.IsEmpty()) return 1;
    LadderRow& row = rowIndex < kLadderRows ? ladderRows[rowIndex] : spare;
    CopyCut(row.name, name);
    CopyCut(row.lastPlayed, LobbyDateText(NextLobbyToken(line, 0)));
    row.victories = u32(LobbyTokenToInt(NextLobbyToken(line, 0)));
    row.defeats = u32(LobbyTokenToInt(NextLobbyToken(line, 0)));
    row.disconnects = u32(LobbyTokenToInt(NextLobbyToken(line, 0)));
    const i32 points = LobbyTokenToInt(NextLobbyToken(line, 0));
    // A negative number would turn into a huge u32, so it is stored as 0.
    row.points = points < 0 ? 0 : u32(points);
    row.otherValue = u32(LobbyTokenToInt(NextLobbyToken(line, 0)));
    // The last two tokens of the group are dropped, but they must be read or the next name would
    // be taken from the wrong place.
    NextLobbyToken(line, 0);
    NextLobbyToken(line, 0);
  }
}
