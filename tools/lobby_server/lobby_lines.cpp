// The lobby server's lines: a client's commands after its login and what the server tells
// the others about them. Every argument goes out quoted with '"' and '%' as %22 and %25.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "lobby_server/connection.h"
#include "lobby_server/lobby_server.h"

namespace lobby_server {

namespace {

// The GUID that stands for no game: JoinGameLine answers with it when the name is unknown, so
// IsGuidText refuses it as the GUID of a real game.
const char kNullGuid[] = "00000000-0000-0000-0000-000000000000";

// Wraps a text as one quoted argument. The text say "hi" 5% goes out as "say %22hi%22 5%25", which
// Tokens turns back into the original.
std::string Q(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') {
      out += "%22";
    } else if (c == '%') {
      // The percent sign is escaped as well, since a text that itself holds the characters %22
      // would otherwise come back as a quote.
      out += "%25";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The value of a hexadecimal digit in either case, or -1, which Tokens and IsGuidText use as the
// test for a digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The word, then the arguments: quoted ones unescaped, bare ones as they are.
std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> tokens;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    if (at >= line.size()) break;
    std::string token;
    if (line[at] == '"') {
      // A quote inside an argument travels as %22, so the next plain quote is the closing one.
      // Without a closing quote the argument runs to the end of the line.
      const size_t close = line.find('"', at + 1);
      const std::string raw = line.substr(at + 1, close == std::string::npos ? std::string::npos
                                                                             : close - at - 1);
      for (size_t i = 0; i < raw.size(); ++i) {
        // An escape counts only with two hexadecimal digits behind it; otherwise the percent sign
        // stays as it is, so "100%" remains 100%. With %41 the value is 4 * 16 + 1 = 65, the
        // letter A.
        if (raw[i] == '%' && i + 2 < raw.size() + 0 && HexDigit(raw[i + 1]) >= 0 &&
            HexDigit(raw[i + 2]) >= 0) {
          token += char(HexDigit(raw[i + 1]) * 16 + HexDigit(raw[i + 2]));
          i += 2;
        } else {
          token += raw[i];
        }
      }
      // The next token may start right behind the closing quote: "a"b gives the two tokens a and
      // b.
      at = close == std::string::npos ? line.size() : close + 1;
    } else {
      const size_t end = line.find_first_of(" \t", at);
      token = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
      at = end == std::string::npos ? line.size() : end;
    }
    // An empty quoted argument is kept as an empty token, so the arguments behind it hold their
    // positions.
    tokens.push_back(token);
  }
  return tokens;
}

// Accepts the form 8-4-4-4-12: 36 characters with dashes at 8, 13, 18 and 23 and hexadecimal
// digits elsewhere. The null GUID has the right form but names no game.
bool IsGuidText(const std::string& text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : HexDigit(text[i]) < 0) return false;
  }
  return text != kNullGuid;
}

// A '#' and 1 to 31 more characters without blanks, quotes or percent signs; such a name can stand
// unquoted, as EnterChannel's error line sends it. The cast to u8 lets bytes above 0x7F pass where
// char is signed.
bool IsChannelName(const std::string& name) {
  if (name.size() < 2 || name.size() > 32 || name[0] != '#') return false;
  return std::all_of(name.begin() + 1, name.end(),
                     [](char c) { return u8(c) > 0x20 && c != '"' && c != '%' && c != 0x7F; });
}

// From 1 to 254 bytes. Unlike a channel name it may hold blanks, quotes and percent signs, because
// the lines carry it through Q.
bool IsGameName(const std::string& name) {
  if (name.empty() || name.size() > 254) return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return u8(c) >= 0x20 && c != 0x7F; });
}

// A missing argument reads as an empty one, so the handlers need not check the count, and they
// cannot tell the two apart.
std::string Arg(const std::vector<std::string>& args, size_t index) {
  return index < args.size() ? args[index] : std::string();
}

}  // namespace

// Takes the complete lines, each ended by a zero byte, out of the input and handles them in order.
// An unfinished rest stays for the next receipt. False asks the caller to end the connection.
bool Server::ReceiveLines(Connection& connection) {
  for (;;) {
    const auto end = std::find(connection.in.begin(), connection.in.end(), u8(0));
    if (end == connection.in.end()) break;
    const std::string line(connection.in.begin(), end);
    // The line was copied above, because this erase invalidates the iterators into the input.
    connection.in.erase(connection.in.begin(), end + 1);
    if (line.size() > kMaxClientLine) return false;
    HandleLine(connection, line);
  }
  // What remains has no zero byte yet. Without this limit a client that never ends its line would
  // grow the buffer without bound.
  if (connection.in.size() > kMaxClientLine) {
    Print("client " + std::to_string(connection.id) + ": line too long");
    return false;
  }
  return true;
}

// Puts the line and its closing zero byte in the queue; the sending is left to Flush. It does not
// set answerDue, so a line caused by another client may wait to be sent together with others.
void Server::Send(Connection& connection, const std::string& line) {
  connection.out.insert(connection.out.end(), line.begin(), line.end());
  connection.out.push_back(0);
}

// Reaches the logged-in users of the channel; pass the connection to be left out, or null to reach
// them all.
void Server::SendToChannel(const std::string& channel, const std::string& line,
                           const Connection* except) {
  for (auto& other : connections) {
    if (other->loggedIn && other->channel == channel && other.get() != except) Send(*other, line);
  }
}

void Server::SendToAll(const std::string& line) {
  for (auto& other : connections) {
    if (other->loggedIn) Send(*other, line);
  }
}

// Compares the name exactly, case included, and returns the first match in the order the
// connections were accepted. The Connection objects are held by pointer and do not move when the
// list changes.
Connection* Server::FindUser(const std::string& user) {
  for (auto& other : connections) {
    if (other->loggedIn && other->user == user) return other.get();
  }
  return nullptr;
}

// The pointer leads into the games vector, so it holds only until a game is added or removed.
HostedGame* Server::FindGame(const std::string& name) {
  for (HostedGame& game : games) {
    if (game.name == name) return &game;
  }
  return nullptr;
}

void Server::Arrive(Connection& connection) {
  for (const std::string& channel : channels) Send(connection, "$channel " + Q(channel));
  for (const HostedGame& game : games) {
    Send(connection, "$play " + Q(game.name) + " " + Q(game.host) + " 0 " +
                         std::to_string(game.address) + " " + Q(game.guid));
  }
  // The login answer named the channel the user is in now: the client lists itself first, the
  // others as the plain lines name them, and the others learn of the arrival as it happens.
  SetChannel(connection, options.channel);
  // Follows SetChannel, so that the user is already counted among those of its channel.
  StatisticsLine(connection);
  ListChannelUsers(connection);
  SendToChannel(connection.channel, "/$user " + Q(connection.user) + " 1 \"\"", &connection);
}

// Every other user of the connection's channel, as a listing; the client has its own row.
void Server::ListChannelUsers(Connection& connection) {
  // The rows go straight into the output queue without Send, as SetChannel gave each its closing
  // zero byte when it entered it.
  roster.AppendOthers(connection.channel, connection.id, connection.out);
}

void Server::SetChannel(Connection& connection, const std::string& channel) {
  // Keeps the field and the roster in step: the old entry is taken out while the field still names
  // its channel. An empty new channel means none, as for a user in a game.
  if (!connection.channel.empty()) roster.Leave(connection.channel, connection.id);
  connection.channel = channel;
  if (!channel.empty()) roster.Enter(channel, connection.id, "$user " + Q(connection.user) + " 1" + std::string(1, '\0'));
}

// Counts afresh from the connections and games on each call. Listed are the users of the given
// channel, and a game counts as either running or open.
Server::Counters Server::CountersFor(const std::string& channel) const {
  Counters counters;
  for (const auto& other : connections) {
    if (!other->loggedIn) continue;
    ++counters.online;
    // Users in a game have an empty channel, so without the first test an empty argument would
    // count all of them as listed.
    if (!channel.empty() && other->channel == channel) ++counters.listed;
  }
  counters.channels = u32(channels.size());
  for (const HostedGame& game : games) ++(game.started ? counters.running : counters.open);
  return counters;
}

// The client shows the second number of the first, the fifth of the fourth and fifth, and the
// third: listed users of all online, open games of all listed, channels.
void Server::StatisticsLine(Connection& connection) {
  const Counters counters = CountersFor(connection.channel);
  // Five numbers of at most ten digits need 11 + 50 + 4 + 4 = 69 characters, so the line is not
  // cut.
  char line[160];
  std::snprintf(line, sizeof line, "/syncstats %u %u %u %u %u 0 0", counters.online, counters.listed,
                counters.channels, counters.running, counters.open);
  Send(connection, line);
}

// Out of the channel or game the connection is in, telling the others where it went.
void Server::LeavePlace(Connection& connection, const std::string& to) {
  if (!connection.channel.empty()) {
    // Copied, since SetChannel empties the field while the name is still needed for the others'
    // lines.
    const std::string left = connection.channel;
    // Comes before the line and the count: the leaving user then gets no line about itself, and
    // the count below can reach zero.
    SetChannel(connection, "");
    SendToChannel(left, "/&user " + Q(connection.user) + " " + Q(to), nullptr);
    // A channel goes with its last user, except the configured one, which new logins enter.
    if (roster.Count(left) == 0 && left != options.channel) {
      channels.erase(std::remove(channels.begin(), channels.end(), left), channels.end());
      SendToAll("/&channel " + Q(left));
    }
  }
  if (!connection.game.empty()) {
    const std::string left = connection.game;
    connection.game.clear();
    HostedGame* game = FindGame(left);
    // Only the host's leaving closes the game; a player who joined leaves it standing. The
    // connection's id decides here, not the user's name.
    if (game != nullptr && game->hostConnection == connection.id) {
      // The index of the game is its distance from the start of the vector. The pointer is not
      // used after the erase.
      games.erase(games.begin() + (game - games.data()));
      SendToAll("/&play " + Q(left));
    }
  }
}

void Server::EnterChannel(Connection& connection, const std::string& channel,
                          const std::string& from) {
  // A join of the channel the user is in tells no one of a leave and a return.
  if (connection.channel == channel) {
    // The client still gets its answer and a fresh listing.
    Send(connection, "/join " + Q(channel));
    ListChannelUsers(connection);
    return;
  }
  if (std::find(channels.begin(), channels.end(), channel) == channels.end()) {
    // Checked before LeavePlace, so a refused user stays where it was.
    if (channels.size() >= kMaxChannels) {
      Send(connection, "/error notAvailable " + channel);
      return;
    }
    channels.push_back(channel);
    // Announced before the user enters, so the clients know the channel by the time a line places
    // someone in it.
    SendToAll("/$channel " + Q(channel));
  }
  // LeavePlace empties both the channel and the game, so it has to run before the new channel is
  // set.
  LeavePlace(connection, channel);
  SetChannel(connection, channel);
  Send(connection, "/join " + Q(channel));
  ListChannelUsers(connection);
  // Runs after the move, so the users of the new channel are the ones told; the newcomer is left
  // out because it has its own answer.
  SendToChannel(channel, "/$user " + Q(connection.user) + " 1 " + Q(from), &connection);
}

void Server::Depart(Connection& connection) {
  // Before the login there is no place to leave and no one to tell. Step calls this while loggedIn
  // is still set.
  if (connection.loggedIn) LeavePlace(connection, "");
}

bool Server::ConsoleLine(const std::string& line) {
  // The console's commands: each word, a blank, then the text it sends to every client.
  struct ConsoleCommand {
    const char* word;
    std::string (*send)(const std::string& text);
  };
  static const ConsoleCommand kConsoleCommands[] = {
      {"admin", [](const std::string& text) { return "/admin " + text; }},
      {"info", [](const std::string& text) { return "/info " + Q(text); }},
  };
  // True when a command matched and was sent, false when the line is none of them, so that the
  // caller can react.
  for (const ConsoleCommand& command : kConsoleCommands) {
    const size_t length = std::strlen(command.word);
    // The word must be followed by a blank: "info hello" matches, while "info" alone and
    // "information x" do not.
    if (line.compare(0, length, command.word) != 0 || line.size() <= length || line[length] != ' ')
      continue;
    // The text after the blank keeps its own blanks. For "admin" it goes out unquoted up to the
    // end of the line, for "info" as one quoted argument.
    SendToAll(command.send(line.substr(length + 1)));
    return true;
  }
  return false;
}

void Server::HandleLine(Connection& connection, const std::string& line) {
  // Set before the handler runs, so whatever it queues for this client is due in the same round
  // instead of waiting with the lines of others.
  connection.answerDue = true;
  const std::vector<std::string> tokens = Tokens(line);
  if (tokens.empty()) return;
  const std::string word = tokens[0];
  const std::vector<std::string> args(tokens.begin() + 1, tokens.end());
  // Only the word is printed, because the arguments can hold game passwords and private messages.
  Print("client " + std::to_string(connection.id) + ": " + Printable(word));
  using Args = std::vector<std::string>;
  // The client's commands by their words; a word not here is answered that it does not exist.
  struct ClientCommand {
    const char* word;
    void (*handle)(Server& server, Connection& connection, const Args& args);
  };
  // The handlers are lambdas without captures, which convert to plain function pointers; the
  // server and connection therefore come in as parameters.
  static const ClientCommand kClientCommands[] = {
      {"/join", [](Server& s, Connection& c, const Args& a) { s.JoinChannelLine(c, Arg(a, 0)); }},
      {"/send", [](Server& s, Connection& c, const Args& a) { s.ChannelTextLine(c, Arg(a, 0)); }},
      {"/msg", [](Server& s, Connection& c, const Args& a) { s.PrivateMessageLine(c, a); }},
      {"/plays", [](Server& s, Connection& c, const Args& a) { s.HostLine(c, a); }},
      {"/playc", [](Server& s, Connection& c, const Args& a) { s.JoinGameLine(c, a); }},
      // A game's progress and result: the demo server keeps no score of them.
      {"/playi", [](Server&, Connection&, const Args&) {}},
      {"/playd", [](Server&, Connection&, const Args&) {}},
      {"/playv", [](Server&, Connection&, const Args&) {}},
      {"/play0", [](Server&, Connection&, const Args&) {}},
      {"/ladder", [](Server& s, Connection& c, const Args&) { s.LadderLine(c, 0); }},
      {"/ladderm", [](Server& s, Connection& c, const Args&) { s.LadderLine(c, 1); }},
      {"/ladderw", [](Server& s, Connection& c, const Args&) { s.LadderLine(c, 2); }},
      {"/whois", [](Server& s, Connection& c, const Args& a) { s.WhoisLine(c, Arg(a, 0)); }},
      {"/update", [](Server& s, Connection& c, const Args& a) { s.UpdateLine(c, a); }},
  };
  for (const ClientCommand& command : kClientCommands) {
    // The whole word is compared, so "/ladder" does not catch "/ladderm" and the order of the
    // table does not matter.
    if (word != command.word) continue;
    command.handle(*this, connection, args);
    return;
  }
  // The unknown word is the client's own text; cutting it to 64 bytes keeps the answer short.
  Send(connection, "/error notExist " + word.substr(0, 64));
}

void Server::JoinChannelLine(Connection& connection, const std::string& channel) {
  if (!IsChannelName(channel)) {
    Send(connection, "/error invalidChannelName " + channel.substr(0, 64));
    return;
  }
  // Taken before EnterChannel, which empties both fields. A user coming from the game Duel is
  // announced as coming from "$Duel", one from a channel with that channel's name.
  const std::string from = !connection.channel.empty() ? connection.channel
                                                       : connection.game.empty() ? ""
                                                                                 : "$" + connection.game;
  EnterChannel(connection, channel, from);
}

void Server::ChannelTextLine(Connection& connection, const std::string& text) {
  if (connection.channel.empty()) {
    Send(connection, "/error notAvailable");
    return;
  }
  // Nobody is left out: the sender sees its own text through the same line as the others.
  SendToChannel(connection.channel, "/send " + Q(connection.user) + " " + Q(text), nullptr);
}

void Server::PrivateMessageLine(Connection& connection, const std::vector<std::string>& args) {
  // The recipient may be in another channel or in a game; being logged in is enough.
  Connection* recipient = FindUser(Arg(args, 0));
  if (recipient == nullptr) {
    Send(connection, "/error notExist " + Arg(args, 0).substr(0, 64));
    return;
  }
  Send(*recipient, "/msg " + Q(recipient->user) + " " + Q(connection.user) + " \"\" " +
                       Q(Arg(args, 1)));
  // The sender gets a copy under its own word, so it can tell its sent message from a received
  // one.
  Send(connection, "/msgc " + Q(recipient->user) + " " + Q(Arg(args, 1)));
}

// The three forms of "/plays": a request (GUID, name, password), the client's confirmation
// (name, password, the game's new GUID) and the start (GUID, name, the game's GUID).
void Server::HostLine(Connection& connection, const std::vector<std::string>& args) {
  HostedGame* hosted = connection.game.empty() ? nullptr : FindGame(connection.game);
  // The start is tested first: it comes from the connection that hosts the game and carries the
  // game's name as second argument. It changes no list and is not announced; the game merely moves
  // from the open to the running count.
  if (hosted != nullptr && hosted->hostConnection == connection.id && Arg(args, 1) == hosted->name) {
    hosted->started = true;
    return;
  }
  // The confirmation has the name where a request has a GUID, so the first argument tells them
  // apart once a name is waiting.
  if (!connection.hosting.empty() && Arg(args, 0) == connection.hosting) {
    const std::string name = connection.hosting;
    // Cleared before the checks, so a confirmation that fails has to begin again with a request.
    connection.hosting.clear();
    if (!IsGuidText(Arg(args, 2))) {
      Send(connection, "/error badGameGUID");
      return;
    }
    // Tested a second time, since another client may have opened a game of that name after this
    // one's request.
    if (FindGame(name) != nullptr) {
      Send(connection, "/error notAvailable " + name);
      return;
    }
    HostedGame game;
    game.name = name;
    game.password = connection.hostingPassword;
    game.guid = Arg(args, 2);
    game.host = connection.user;
    game.hostConnection = connection.id;
    game.address = connection.address;
    // Must run before the field is set and the game added: it clears the game field, and it closes
    // a game this connection was hosting.
    LeavePlace(connection, "$" + name);
    connection.game = name;
    games.push_back(game);
    SendToAll("/$play " + Q(game.name) + " " + Q(game.host) + " 0 " +
              std::to_string(game.address) + " " + Q(game.guid));
    return;
  }
  const std::string name = Arg(args, 1);
  if (!IsGameName(name)) {
    Send(connection, "/error invalidGameName " + name.substr(0, 64));
    return;
  }
  if (FindGame(name) != nullptr || games.size() >= kMaxGames) {
    Send(connection, "/error notAvailable " + name);
    return;
  }
  // The request only reserves the text on this connection. Nothing enters the games list before
  // the confirmation, and a later request replaces the waiting name.
  connection.hosting = name;
  connection.hostingPassword = Arg(args, 2);
  Send(connection, "/plays " + Q(name) + " " + Q(connection.hostingPassword));
}

// The two forms of "/playc": a request (GUID, name, password) and the client's confirmation
// (the game's GUID, name, the client's GUID).
void Server::JoinGameLine(Connection& connection, const std::vector<std::string>& args) {
  const std::string name = Arg(args, 1);
  HostedGame* game = FindGame(name);
  // The confirmation counts only for the name whose password was accepted before; with nothing
  // waiting, the same line is read as a request.
  if (!connection.joining.empty() && name == connection.joining) {
    connection.joining.clear();
    // The host may have closed the game between the answer and the confirmation.
    if (game == nullptr) {
      Send(connection, "/error gameNotExist " + name);
      return;
    }
    const std::string from = connection.channel;
    LeavePlace(connection, "$" + name);
    connection.game = name;
    if (Connection* host = FindUser(game->host)) {
      Send(*host, "/$user " + Q(connection.user) + " 1 " + Q(from));
    }
    return;
  }
  if (game == nullptr) {
    // The null GUID and the closing 0 tell the client that there is no such game to join.
    Send(connection, "/playc " + Q(kNullGuid) + " " + Q(name.substr(0, 254)) + " \"\" 0");
    return;
  }
  // An exact comparison. For a game without a password a missing argument fits too, as Arg returns
  // an empty text.
  const bool accepted = game->password == Arg(args, 2);
  if (accepted) connection.joining = name;
  Send(connection, "/playc " + Q(game->guid) + " " + Q(game->name) + " " + Q(game->host) +
                       (accepted ? " 1" : " 0"));
}

void Server::LadderLine(Connection& connection, int kind) {
  // The kind, 0 to 2, selects both the word and the table, and the line repeats it as a number.
  static const char* const kWords[] = {"/ladder", "/ladderm", "/ladderw"};
  std::string line = std::string(kWords[kind]) + " " + std::to_string(kind);
  for (const LadderEntry& row : ladders[kind]) {
    std::string shown = " " + Q(row.name) + " " + row.date;
    for (int i = 0; i < 5; ++i) shown += " " + std::to_string(row.numbers[i]);
    shown += " 0 0";
    // A row goes in whole or not at all, and the first that does not fit ends the line, so the
    // client gets the top of the table without a gap.
    if (line.size() + shown.size() > kMaxServerLine) break;
    line += shown;
  }
  Send(connection, line);
}

void Server::WhoisLine(Connection& connection, const std::string& user) {
  const Connection* online = FindUser(user);
  const auto record = records.find(user);
  // A user is known if it is online, has a record or has an account of either sort; only one with
  // none of these is reported as missing.
  const bool account = passwords.count(user) != 0 || open.count(user) != 0;
  if (online == nullptr && record == records.end() && !account) {
    Send(connection, "/error notExist " + user.substr(0, 64));
    return;
  }
  // Without a record the defaults serve: empty texts, no entries, and 255 for age and gender.
  const WhoisRecord shown = record != records.end() ? record->second : WhoisRecord{};
  std::string status;
  // The status stays empty for a user who is offline, names the channel, or names the game with
  // '$' in front.
  if (online != nullptr) status = online->game.empty() ? online->channel : "$" + online->game;
  std::string line = "/whois " + Q(user) + " 0 0 " + Q(status) + " " + Q(shown.email) + " 0 " +
                     Q(shown.location) + " " + std::to_string(shown.age) + " " +
                     std::to_string(shown.gender) + " " + Q(shown.description);
  for (const WhoisEntry& entry : shown.entries) {
    std::string values = " " + std::to_string(entry.index) + " " + entry.date;
    for (unsigned value : entry.values) values += " " + std::to_string(value);
    // As in the ladders, an entry is added whole or the line ends before it.
    if (line.size() + values.size() > kMaxServerLine) break;
    line += values;
  }
  // Even the record's own texts did not fit (a file's fields are not cut): the user alone.
  if (line.size() > kMaxServerLine) line = "/whois " + Q(user) + " 0 0 \"\" \"\" 0 \"\" 255 255 \"\"";
  Send(connection, line);
}

// "/update": the user's own record (name, e-mail, a number, location, age, gender, text).
void Server::UpdateLine(Connection& connection, const std::vector<std::string>& args) {
  // The first argument must be the client's own name, so that no one changes the record of
  // another.
  if (Arg(args, 0) != connection.user) {
    Send(connection, "/error notSufficientPermissions");
    return;
  }
  // Makes a record on the first update. The entries of an existing one are left alone, and the
  // change is made in memory, not in the whois file.
  WhoisRecord& record = records[connection.user];
  record.email = Arg(args, 1);
  record.location = Arg(args, 3);
  // Keeps the low byte: "300" becomes 300 - 256 = 44. A text that is not a number reads as 0.
  record.age = unsigned(std::strtoul(Arg(args, 4).c_str(), nullptr, 10)) & 0xFF;
  record.gender = unsigned(std::strtoul(Arg(args, 5).c_str(), nullptr, 10)) & 0xFF;
  record.description = Arg(args, 6);
}

}  // namespace lobby_server
