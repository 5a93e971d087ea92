// The server lines that keep records beyond the line: the list of hosted games, the
// confirmations of hosting and joining (each answered by a line of the client), the ladder
// words and the user record of "whois".
#include <cstdio>
#include <cstdlib>

#include "core/translation.h"
#include "lobby/lobby_client.h"
#include "lobby/lobby_date_text.h"
#include "lobby/lobby_line_syntax.h"
#include "platform/guid.h"

namespace {

// Server lines are read token by token: each NextLobbyToken takes one off the front of `line`, so
// the order of calls is the line's format and unused fields must still be read. The game lines
// keep `games` unique by name; SendPlayc copies an entry from it into currentGame, and the
// confirmations complete that record and answer the server. Ladder lines go on to ParseLadderLine,
// and a whois line refills whoisRecord. The On... handlers are told once the records are up to
// date.
LobbyGuid TokenToGuid(const CWideString& token) { return TextToGuid(token.ToNarrow().Text()); }

// Gives the index of the first entry with that name, or -1 when there is none.
i32 FindGame(const CGrowArray<CGameListEntry, CUnsavedRecordTraits<CGameListEntry>>& games,
             const CWideString& name) {
  for (i32 i = 0; i < games.GetSize(); ++i) {
    if (games[i].name == name) return i;
  }
  return -1;
}

// The key's text with its first "%s" replaced by the argument; the translation is data, so it
// is never used as a printf format.
CWideString SentenceAbout(const char* key, const CWideString& argument) {
  const CWideString text = Translate(key);
  // Stopping one short of the end keeps text[i + 1] in range. The return after the first match
  // means a "%s" inside the argument is not expanded; a translation without a placeholder comes
  // back without the argument.
  for (i32 i = 0; i + 1 < text.Length(); ++i) {
    if (text[i] == u'%' && (text[i + 1] == u's' || text[i + 1] == u'S')) {
      CWideString out = text.Substring(0, i);
      out.Append(argument);
      out.Append(text.SubstringFrom(i + 2));
      return out;
    }
  }
  return text;
}

// "%d" and "%u" on a token: false, value untouched, when it holds no number.
bool ReadSigned(const CWideString& token, i32* value) {
  int read = 0;
  // sscanf needs only a leading number, so "12abc" reads as 12; an empty token fails and leaves
  // the caller's default in place.
  if (std::sscanf(token.ToNarrow().Text(), "%d", &read) != 1) return false;
  *value = read;
  return true;
}

bool ReadUnsigned(const CWideString& token, u32* value) {
  unsigned read = 0;
  if (std::sscanf(token.ToNarrow().Text(), "%u", &read) != 1) return false;
  *value = read;
  return true;
}

}  // namespace

i32 PVClient::ParseGameAdded(CWideString& line) {
  const CWideString name = NextLobbyToken(line, 0);
  NextLobbyToken(line, 0);
  NextLobbyToken(line, 0);
  const u32 address = u32(LobbyTokenToInt(NextLobbyToken(line, 0)));
  const LobbyGuid guid = TokenToGuid(NextLobbyToken(line, 0));
  // A known name keeps its first address and guid, and a full list drops the newcomer. Either way
  // the line counts as handled, but OnGameAdded is not called.
  if (FindGame(games, name) >= 0 || games.GetSize() >= kMaxLobbyGames) return 1;
  CGameListEntry entry;
  entry.name = name;
  entry.guid = guid;
  entry.hostAddress = address;
  games.Add(entry);
  OnGameAdded(name.Text());
  return 1;
}

i32 PVClient::ParseGameRemoved(CWideString& line) {
  const CWideString name = NextLobbyToken(line, 0);
  const i32 found = FindGame(games, name);
  if (found < 0) return 1;
  // Removed before the handler is told, so a handler that walks the list no longer meets the game.
  games.RemoveAt(found);
  OnGameRemoved(name.Text());
  return 1;
}

i32 PVClient::ParseHostConfirmation(CWideString& line) {
  const CWideString first = NextLobbyToken(line, 0);
  const CWideString second = NextLobbyToken(line, 0);
  LobbyGuid fresh;
  // If no guid can be made the null one is used, and the answer is sent all the same.
  if (!platform::NewGuid(fresh.bytes)) fresh = LobbyGuid{};
  // Kept as well as sent, because AppendCurrentGameArguments puts this guid into the later game
  // lines.
  currentGame.guid = fresh;
  CNarrowString answer("/plays");
  AppendLobbyArgument(answer, first);
  AppendLobbyArgument(answer, second);
  AppendLobbyArgument(answer, GuidToText(fresh).Text());
  AppendText(answer);
  OnHostGameResult(0);
  return SendTextQueue();
}

i32 PVClient::ParseJoinConfirmation(CWideString& line) {
  // A zero host address means that no join is waiting. The address comes from the list entry
  // copied by SendPlayc, and it is cleared once the join is accepted, so a repeated confirmation
  // is ignored.
  if (currentGame.hostAddress == 0) return 1;
  const LobbyGuid game = TokenToGuid(NextLobbyToken(line, 0));
  NextLobbyToken(line, 0);
  NextLobbyToken(line, 0);
  const CWideString acceptance = NextLobbyToken(line, 0);
  if (game.IsNull()) return OnJoinGameResult(1);
  // Base 0 also takes hexadecimal, so "0x10" is 16. Text that is no number reads as 0 and counts
  // as a refusal, result 2.
  if (std::strtoul(acceptance.ToNarrow().Text(), nullptr, 0) == 0) return OnJoinGameResult(2);
  CNarrowString answer("/playc");
  AppendLobbyArgument(answer, GuidToText(game).Text());
  AppendLobbyArgument(answer, currentGame.name);
  AppendLobbyArgument(answer, GuidToText(currentGame.guid).Text());
  AppendText(answer);
  currentGame.hostAddress = 0;
  OnJoinGameResult(0);
  OnUserEntered(userName.Text(), nullptr, userClass);
  return SendTextQueue();
}

i32 PVClient::ParseLadderWord(const CWideString& word, CWideString& line) {
  if (IsLobbyWord(word, "ladder")) {
    ladderKind = 0;
  } else if (IsLobbyWord(word, "ladderm")) {
    ladderKind = 1;
  } else if (IsLobbyWord(word, "ladderw")) {
    ladderKind = 2;
  } else {
    // Any other word gives 0 with nothing changed, which tells the caller that this was no ladder
    // line.
    return 0;
  }
  ParseLadderLine(line.Text());
  OnLadderReceived();
  return 1;
}

i32 PVClient::ParseWhois(CWideString& line) {
  CWhoisRecord& record = whoisRecord;
  // The lists below are only added to, so the previous user's entries have to go first.
  record.Clear();
  record.name = NextLobbyToken(line, 0);
  ReadSigned(NextLobbyToken(line, 0), &record.selectedEntry);
  NextLobbyToken(line, 0);
  const CWideString status = NextLobbyToken(line, 0);
  record.email = NextLobbyToken(line, 0);
  NextLobbyToken(line, 0);
  record.location = NextLobbyToken(line, 0);
  u32 small = 0;
  // 255 marks an age or gender that the line did not give as a number.
  record.age = ReadUnsigned(NextLobbyToken(line, 0), &small) ? u8(small) : 255;
  record.gender = ReadUnsigned(NextLobbyToken(line, 0), &small) ? u8(small) : 255;
  record.description = NextLobbyToken(line, 0);
  // An index must be good for both lists, so the shorter one sets the limit: sizes 12 and 10 allow
  // 0 to 9.
  const i32 entryLimit =
      nameListA.GetSize() < ladderNames.GetSize() ? nameListA.GetSize() : ladderNames.GetSize();
  while (!line.IsEmpty()) {
    i32 entry = -1;
    const CWideString index = NextLobbyToken(line, 0);
    // The first missing, unreadable or out-of-range index ends the entries; those read before it
    // stay in the record.
    if (index.IsEmpty() || !ReadSigned(index, &entry) || entry < 0 || entry >= entryLimit) break;
    record.entryIndices.Add(entry);
    const CWideString date = LobbyDateText(NextLobbyToken(line, 0));
    // 265 characters are what LadderRow's lastPlayed field of 266 holds beside its zero.
    record.lastPlayed.Add(date.Length() > 265 ? date.Substring(0, 265) : date);
    // The values a short line does not supply repeat the last number read.
    u32 last = 0;
    // `last` carries over from one period to the next. If the line ends after 3 and 5, this period
    // gets 3, 5, 5, 5, 5, 5, 5 and the following ones get 5 throughout.
    for (i32 period = 0; period < kWhoisPeriods; ++period) {
      u32 values[7] = {};
      for (u32& value : values) {
        if (line.IsEmpty()) PVClientTrace("ParseError");
        ReadUnsigned(NextLobbyToken(line, 0), &last);
        value = last;
      }
      // Values 3 and 5 are read to keep the place but not stored. Each entry adds kWhoisPeriods
      // items to every one of these lists, so entry e, period p sits at e * kWhoisPeriods + p.
      record.victories.Add(values[0]);
      record.defeats.Add(values[1]);
      record.disconnects.Add(values[2]);
      record.positions.Add(values[4]);
      record.ranks.Add(values[6]);
    }
  }
  if (status.IsEmpty()) {
    record.status = Translate("translateNotLoggedIn");
  } else {
    // The first character tells the kind of place: # a channel, $ a game, anything else falls to
    // the last key. It is then dropped from the text shown, whichever it was.
    const char* key = status[0] == u'#'   ? "translateOnChannel_s"
                      : status[0] == u'$' ? "translateInGame_s"
                                          : "translatePlaying_s";
    record.status = SentenceAbout(key, status.SubstringFrom(1));
  }
  OnWhoisResult(0);
  return 1;
}
