// The client's command lines: each a word and its quoted arguments, queued with its zero byte
// and sent at once. Arguments are escaped (lobby_line_syntax.h), so a text the user typed
// cannot add arguments of its own.
#include <cstdio>
#include <initializer_list>

#include "lobby/lobby_client.h"
#include "lobby/lobby_line_syntax.h"

namespace {

// Game names and passwords travel through 255-byte buffers on the server's side: a longer
// 8-bit form is refused rather than cut into another game's name.
constexpr i32 kMaxGameText = 254;

// Measured after narrowing, because the 8-bit form is what travels: 254 bytes pass, 255 do not.
bool FitsGameText(const CWideString& text) { return text.ToNarrow().Length() <= kMaxGameText; }

// A null text counts as an empty one, so the senders below can pass their parameters on unchecked.
CWideString Wide(const char16_t* text) { return CWideString(text != nullptr ? text : u""); }

// The word goes in as it stands and the arguments follow in list order, each through
// AppendLobbyArgument; callers must not escape them beforehand.
CNarrowString LineOf(const char* word, std::initializer_list<CWideString> arguments) {
  CNarrowString line(word);
  for (const CWideString& argument : arguments) AppendLobbyArgument(line, argument);
  return line;
}

CWideString GuidArgument(const LobbyGuid& guid) { return GuidToText(guid).ToWide(); }

}  // namespace

// The line joins the text queue and the queue is then sent, so it goes behind lines already
// waiting. The result is that of the send.
i32 PVClient::SendLine(const CNarrowString& line) {
  AppendText(line);
  return SendTextQueue();
}

// The room names are emptied before the line goes out, so that names from the old room are gone by
// the time the server answers.
i32 PVClient::SendJoin(const char16_t* channel) {
  EmptyRoomNames();
  return SendLine(LineOf("/join", {Wide(channel)}));
}

i32 PVClient::SendText(const char16_t* text) { return SendLine(LineOf("/send", {Wide(text)})); }

i32 PVClient::SendPrivateMessage(const char16_t* recipient, const char16_t* text) {
  return SendLine(LineOf("/msg", {Wide(recipient), Wide(text)}));
}

i32 PVClient::SendLadderRequest(u32 kind, u32) {
  static const char* const kWords[] = {"/ladder", "/ladderm", "/ladderw"};
  // The kind is an index into kWords, so anything above 2 must be turned away first. The order
  // matches the ladderKind values 0 to 2 set by ParseLadderWord.
  if (kind > 2) return 0;
  return SendLine(CNarrowString(kWords[kind]));
}

i32 PVClient::SendPlays(const char16_t* game, const char16_t* gamePassword,
                        const LobbyGuid& guid) {
  const CWideString name = Wide(game);
  const CWideString secret = Wide(gamePassword);
  // Every refusal happens before the first change, so a 0 from here leaves the room names and the
  // current game as they were.
  if (loginState != 0 || !FitsGameText(name) || !FitsGameText(secret)) return 0;
  EmptyRoomNames();
  gameGuid = guid;
  // The hosted game has no id yet; ParseHostConfirmation makes one when the server answers.
  currentGame.guid = LobbyGuid{};
  currentGame.name = name;
  currentGame.password = secret;
  gameState = 21;
  return SendLine(LineOf("/plays", {GuidArgument(guid), name, secret}));
}

i32 PVClient::SendPlayc(const char16_t* game, const char16_t* gamePassword,
                        const LobbyGuid& guid) {
  gameGuid = guid;
  const CWideString name = Wide(game);
  const CWideString secret = Wide(gamePassword);
  const CGameListEntry* found = nullptr;
  // Only a game in the received list can be joined, since its entry supplies the guid and host
  // address.
  for (const CGameListEntry& entry : games) {
    if (entry.name == name) {
      found = &entry;
      break;
    }
  }
  if (found == nullptr || !FitsGameText(name) || !FitsGameText(secret)) return 0;
  const CNarrowString line = LineOf("/playc", {GuidArgument(guid), name, secret});
  // Copying the entry brings in hostAddress, which ParseJoinConfirmation needs to be nonzero. The
  // password must be set after the copy, or the entry's own would replace it.
  currentGame = *found;
  currentGame.password = secret;
  gameState = 21;
  return SendLine(line);
}

i32 PVClient::SendPlaysNarrow() {
  // Works only from state 21, which SendPlays and SendPlayc set. Moving on to 22 makes a second
  // call return 0.
  if (gameState != 21 || !FitsGameText(currentGame.name)) return 0;
  const CNarrowString line = LineOf(
      "/plays", {GuidArgument(gameGuid), currentGame.name, GuidArgument(currentGame.guid)});
  gameState = 22;
  return SendLine(line);
}

// Both texts are checked before anything is appended, so on false the caller's line is unchanged.
// The server gets the arguments in this order: game guid, name, password, current guid.
bool PVClient::AppendCurrentGameArguments(CNarrowString& line) {
  if (!FitsGameText(currentGame.name) || !FitsGameText(currentGame.password)) return false;
  AppendLobbyArgument(line, GuidArgument(gameGuid));
  AppendLobbyArgument(line, currentGame.name);
  AppendLobbyArgument(line, currentGame.password);
  AppendLobbyArgument(line, GuidArgument(currentGame.guid));
  return true;
}

i32 PVClient::SendPlayi() {
  CNarrowString line("/playi");
  if (!AppendCurrentGameArguments(line)) return 0;
  return SendLine(line);
}

i32 PVClient::SendGameResult() {
  static const char* const kWords[] = {"/playd", "/playv", "/play0"};
  // Read before the room is emptied below. The value picks the word, so 0 gives /playd and 2 gives
  // /play0; a value above 2 queues no result line.
  const u32 result = roomPlayers[0].result;
  if (result <= 2) {
    CNarrowString line(kWords[result]);
    if (AppendCurrentGameArguments(line)) AppendText(line);
  }
  EmptyRoomNames();
  gameState = 0;
  // The rejoin is queued even when no result line was. Both lines leave in the one send below, the
  // result first.
  AppendText(LineOf("/join", {channelName}));
  return SendTextQueue();
}

i32 PVClient::SendWhois(const char16_t* user) { return SendLine(LineOf("/whois", {Wide(user)})); }

i32 PVClient::SendUpdate(const char16_t* email, u32 number, const char16_t* location, u8 gender,
                         u8 age, const char16_t* description) {
  char numberText[16];
  char ageText[8];
  char genderText[8];
  // The buffers fit the widest values: ten digits for a u32, three for a u8. "%02u" pads to two
  // digits, so an age of 7 goes out as 07.
  std::snprintf(numberText, sizeof numberText, "%u", number);
  std::snprintf(ageText, sizeof ageText, "%02u", unsigned(age));
  std::snprintf(genderText, sizeof genderText, "%02u", unsigned(gender));
  CNarrowString line("/update");
  AppendLobbyArgument(line, userName);
  AppendLobbyArgument(line, Wide(email));
  AppendLobbyArgument(line, numberText);
  AppendLobbyArgument(line, Wide(location));
  AppendLobbyArgument(line, ageText);
  AppendLobbyArgument(line, genderText);
  AppendLobbyArgument(line, Wide(description));
  return SendLine(line);
}

// The text is the whole line, command word included. Nothing is escaped or added here, so the
// caller supplies it ready made.
i32 PVClient::SendRawText(const char16_t* text) { return SendLine(Wide(text).ToNarrow()); }
