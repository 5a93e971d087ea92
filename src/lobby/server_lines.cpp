// PVClient::ParseServerLine: the dispatch of one received line by its first character and
// word, and the lines about the session, the channels, their users and chat. The lines with
// records of their own (games, ladders, user records) are in game_lines.cpp.
#include <cstdio>

#include "lobby/lobby_client.h"
#include "lobby/lobby_line_syntax.h"

namespace {

// Turns one received line into changes of client state and calls of the event methods.
// ParseServerLine picks the branch by the first character and word, and list lines go on to
// ParseListLine with a flag telling whether a slash stood in front. Both take tokens off the front
// of the same line string, so the order of the reads is the format of the line. Fields are set
// before the event that reports them. A "bin" line differs: it switches loginState, and the bytes
// behind it are then taken as a block, not as lines.
bool BeginsWithLadder(const CWideString& word) {
  const char16_t* text = word.Text();
  for (const char* c = "ladder"; *c != 0; ++c, ++text) {
    // A shorter word fails here at its terminator, so nothing behind it is read.
    if (*text != char16_t(*c)) return false;
  }
  return true;
}

// The rest after the word and the white space behind it, neither tokenized nor unescaped.
const char16_t* RestOfLine(const CWideString& line) { return line.Text(); }

// "%u%u%u%u%u%u%u": the numbers not supplied are 0.
void ReadSevenNumbers(const CWideString& rest, u32 numbers[7]) {
  const CNarrowString narrow = rest.ToNarrow();
  // Zeroed because sscanf stops at the first text that is no number: "5 7" gives 5, 7 and five
  // zeros.
  unsigned read[7] = {};
  std::sscanf(narrow.Text(), "%u%u%u%u%u%u%u", &read[0], &read[1], &read[2], &read[3], &read[4],
              &read[5], &read[6]);
  for (int i = 0; i < 7; ++i) numbers[i] = read[i];
}

}  // namespace

// An empty name marks a slot as free for ParseListLine; the slot's result stays until the slot is
// filled again.
void PVClient::EmptyRoomNames() {
  for (LobbyRoomSlot& slot : roomPlayers) slot.name[0] = 0;
}

i32 PVClient::ParseServerLine(const char16_t* text, u32 flags) {
  if (text == nullptr || text[0] == 0) return 1;
  if (text[0] == u'$' || text[0] == u'&') {
    CWideString line(text + 1);
    return ParseListLine(line, text[0] == u'$', flags);
  }
  if (text[0] == u'/') {
    // Flag 1 makes ParseListLine pass on the origin or destination of a user. The recursion ends
    // after one step, since the text now begins with the list sign.
    if (text[1] == u'$' || text[1] == u'&') return ParseServerLine(text + 1, 1);
  } else {
    // The line is traced but not dropped: its first character is skipped like a slash, so "xjoin"
    // acts as "/join".
    PVClientTrace("Unknown command syntax >> |%s|\n", CWideString(text).ToNarrow().Text());
    PVClientTrace("Unknown command syntax1 >> |%s|\n", CWideString(text + 1).ToNarrow().Text());
  }
  CWideString line(text + 1);
  const CWideString word = NextLobbyToken(line, 0);
  if (BeginsWithLadder(word)) return ParseLadderWord(word, line);
  if (IsLobbyWord(word, "bin")) return ParseBinaryAnnouncement(line);
  if (IsLobbyWord(word, "login")) {
    // Of the ten tokens, the second is the host, the third the welcome text and the tenth the
    // channel; the others are read only to step over them.
    NextLobbyToken(line, 0);
    serverHost = NextLobbyToken(line, 0);
    welcomeText = NextLobbyToken(line, 0);
    for (int unused = 0; unused < 6; ++unused) NextLobbyToken(line, 0);
    channelName = NextLobbyToken(line, 0);
    OnLoginResult(0, welcomeText.Text());
    return 1;
  }
  if (IsLobbyWord(word, "join")) {
    PVClientTrace("Join channel\n");
    // The names belong to the room being left, so they go before the event is raised.
    EmptyRoomNames();
    channelName = NextLobbyToken(line, 0);
    OnChannelJoined(channelName.Text());
    return 1;
  }
  if (IsLobbyWord(word, "send")) {
    const CWideString user = NextLobbyToken(line, 0);
    const CWideString message = NextLobbyToken(line, 0);
    OnChannelText(user.Text(), message.Text());
    return 1;
  }
  if (IsLobbyWord(word, "msg")) {
    // Tokens one and three are skipped; two is the sender and four the message.
    NextLobbyToken(line, 0);
    const CWideString sender = NextLobbyToken(line, 0);
    NextLobbyToken(line, 0);
    const CWideString message = NextLobbyToken(line, 0);
    OnPrivateMessage(sender.Text(), message.Text(), 0);
    return 1;
  }
  if (IsLobbyWord(word, "msgc")) {
    const CWideString recipient = NextLobbyToken(line, 0);
    const CWideString message = NextLobbyToken(line, 0);
    // The final 1 tells this line, which names the recipient, from a "msg" line, which names the
    // sender and passes 0.
    OnPrivateMessage(recipient.Text(), message.Text(), 1);
    return 1;
  }
  if (IsLobbyWord(word, "admin")) {
    OnAdminMessage(RestOfLine(line));
    return 1;
  }
  if (IsLobbyWord(word, "plays")) return ParseHostConfirmation(line);
  if (IsLobbyWord(word, "playc")) return ParseJoinConfirmation(line);
  if (IsLobbyWord(word, "error")) {
    OnChannelText(u"", RestOfLine(line));
    return 1;
  }
  if (IsLobbyWord(word, "whois")) return ParseWhois(line);
  if (IsLobbyWord(word, "syncstats")) {
    u32 n[7] = {};
    ReadSevenNumbers(line, n);
    // The line carries seven numbers at most, so the last two arguments are fixed at 0.
    OnServerStatistics(n[0], n[1], n[2], n[3], n[4], n[5], n[6], 0, 0);
    return 1;
  }
  if (IsLobbyWord(word, "info")) {
    const CWideString info = NextLobbyToken(line, 0);
    if (!info.IsEmpty()) OnServerInfo(info.Text());
    return 1;
  }
  return 1;
}

i32 PVClient::ParseListLine(CWideString& line, bool adds, u32 flags) {
  const CWideString word = NextLobbyToken(line, 0);
  if (IsLobbyWord(word, "user")) {
    const CWideString name = NextLobbyToken(line, 0);
    if (!adds) {
      const CWideString destination = NextLobbyToken(line, 0);
      OnUserLeft(name.Text(), flags == 1 ? destination.Text() : nullptr);
      return 1;
    }
    const u32 userClassOf = u32(LobbyTokenToInt(NextLobbyToken(line, 0)));
    const CWideString origin = NextLobbyToken(line, 0);
    // A name the slot cannot hold whole would be a different player there: it is not kept.
    if (gameState == 21 && name.Length() <= 255) {
      // The first free slot takes the name with its terminator; when none is free the name is not
      // stored, but the event below is still raised.
      for (LobbyRoomSlot& slot : roomPlayers) {
        if (slot.name[0] != 0) continue;
        for (i32 i = 0; i <= name.Length(); ++i) slot.name[i] = name.Text()[i];
        slot.result = 0;
        break;
      }
    }
    OnUserEntered(name.Text(), flags == 1 ? origin.Text() : nullptr, userClassOf);
    return 1;
  }
  if (IsLobbyWord(word, "channel")) {
    const CWideString name = NextLobbyToken(line, 0);
    if (adds) {
      OnChannelAdded(name.Text());
    } else {
      OnChannelRemoved(name.Text());
    }
    return 1;
  }
  if (IsLobbyWord(word, "play")) return adds ? ParseGameAdded(line) : ParseGameRemoved(line);
  // Parsing the word again as a command would run it with every token empty.
  return 1;
}

i32 PVClient::ParseBinaryAnnouncement(CWideString& line) {
  const i32 size = LobbyTokenToInt(NextLobbyToken(line, 0));
  if (size == 0) return 1;
  // A block already half received must not lose its buffer, so the announcement is ignored then,
  // as it is for a size out of range.
  if (size < 0 || size > kMaxLobbyAnnouncedBlock || !binaryIn.IsComplete()) return 1;
  if (binaryIn.Prepare(u32(size)) == 0) return 1;
  // From here HandleReceivedLines and ReceiveText feed bytes to the block until it is full: of 10
  // announced with 4 already in textIn, those 4 are taken first and 6 from later reads.
  loginState = 2;
  PVClientTrace("PVClient : Start binary read [bytes : %d]\n", size);
  return 0;
}
