// The ladder page of the online lobby.
#include "lobby_selection/ladder_pages.h"

#include <string>

#include "core/trace_log.h"
#include "core/translation.h"
#include "lobby/lobby_client.h"
#include "lobby/lobby_sentence.h"
#include "lobby/lobby_window.h"
#include "ui/control.h"
#include "ui/dialog.h"

namespace {

// The headings after the position, in the order LadderRowsText writes its values: name, points,
// games, victories, defeats, disconnects, last played. Both follow the same tab stops, so a column
// changed here must change there too.
constexpr const char* kHeaderColumns[] = {"translateQLLadderPlayer",    "translateQLLadderPoints",
                                          "translateQLLadderGames",     "translateQLLadderVictories",
                                          "translateQLLadderDefeats",   "translateQLLadderDisconnects",
                                          "translateQLLadderLastPlayed"};

void Append(CWideString& text, const char16_t* part) { text += CWideString(part); }

void AppendNumber(CWideString& text, u32 value) { text += LobbyNumberText(value); }

// The header and the rows are rich text: tab stops and colours, not characters to show.
void SetItem(CDialog* dialog, i32 id, const CWideString& text, bool markup = false) {
  // An id the dialog lacks, or an item of another class, gives null here and is skipped, so the
  // rest of the page is still filled.
  CControl* item = dynamic_cast<CControl*>(dialog->GetItem(id));
  if (item == nullptr) return;
  // The state is only ever turned on: a call without markup leaves an item's earlier state alone.
  if (markup) item->SetStateBits(kControlMarkup, 1);
  item->SetText(text);
}

}  // namespace

CWideString LadderTitleText(const PVClient& client) {
  // Kinds other than 1 and 2, 0 included, get the title of the overall ladder.
  switch (client.ladderKind) {
    case 1:
      return Translate("translateQLStatisticTitleMonth");
    case 2:
      return Translate("translateQLStatisticTitleWeek");
    default:
      return Translate("translateQLStatisticTitleAll");
  }
}

CWideString LadderHeaderText() {
  CWideString text = Translate("translatePVLadderHeaderTabulators");
  text += Translate("translateQLLadderPos");
  // The tab stop after the position is written here, so the loop leaves out the one before its
  // first heading; otherwise the headings would stand one column right of the values.
  Append(text, u" <t+>");
  bool first = true;
  for (const char* key : kHeaderColumns) {
    if (!first) Append(text, u"<t+>");
    first = false;
    text += Translate(key);
  }
  return text;
}

CWideString LadderRowsText(const PVClient& client) {
  CWideString text = Translate("translatePVLadderTabulators");
  Append(text, u"\n");
  for (i32 i = 0; i < kLadderRows; ++i) {
    const LadderRow& row = client.ladderRows[i];
    const CWideString name(row.name);
    // The first empty name ends the list, even if a later row is filled; FillLadderPage counts its
    // rows by the same rule.
    if (name.IsEmpty()) break;
    // The own line stands out wherever it stands, the leader's included.
    const char* colour = name == client.userName ? "translatePVMyLadderColor"
                         : i == 0                 ? "translatePVLiderColor"
                         : i < 5                  ? "translatePVFirstFiveColor"
                                                  : "translatePVTheRestColor";
    // Index 0 gets the leader's colour, 1 to 4 (places 2 to 5) that of the first five, and 5
    // onwards the rest, unless the name is the user's own.
    text += Translate(colour);
    // The sums are of unsigned counts from the server: they wrap rather than overflow.
    const u32 games = row.victories + row.defeats + row.disconnects;
    AppendNumber(text, u32(i + 1));
    Append(text, u". <t+>");
    text += name;
    // With 50 points, 3 victories, 2 defeats and 1 disconnect the columns read 50, 6, 3, 2, 1.
    for (u32 value : {row.points, games, row.victories, row.defeats, row.disconnects}) {
      Append(text, u"<t+>");
      AppendNumber(text, value);
    }
    Append(text, u"<t+>");
    text += CWideString(row.lastPlayed);
    Append(text, u"\n");
  }
  return text;
}

i32 FillLadderPage(const PVClient& client, CDialog* dialog) {
  SetItem(dialog, kLadderTitle, LadderTitleText(client));
  SetItem(dialog, kLadderHeader, LadderHeaderText(), true);
  SetItem(dialog, kLadderRowsText, LadderRowsText(client), true);
  // This count serves the trace line alone. The bound is tested before the name, so a full ladder
  // does not read past the last row.
  i32 rows = 0;
  while (rows < kLadderRows && !CWideString(client.ladderRows[rows].name).IsEmpty()) ++rows;
  WriteTraceLog("Lobby ladder %u shown, rows: %d\n", client.ladderKind, rows);
  return 1;
}

i32 LadderDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  if (message == kDialogCreate) {
    // Without an active lobby window the page opens unfilled.
    if (const CLobbyWindow* window = ActiveLobbyWindow()) FillLadderPage(*window, dialog);
  } else if (message == kDialogCommand && wParam == u32(kLadderClose)) {
    dialog->EndDialog(-1);
  }
  // Both messages handled above still reach the default procedure, and its result is the one
  // returned.
  return CDialog::DefaultProc(dialog, message, wParam, lParam);
}
