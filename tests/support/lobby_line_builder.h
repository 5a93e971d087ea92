// The bytes of lobby lines as the protocol's tables write them, for tests that compare what
// the client sends and feed it what a server says. Arguments travel between double quotes
// with '"' and '%' written as %22 and %25; numbers travel bare.
#pragma once

#include <string>
#include <vector>

namespace lobby_lines {

inline const std::string kNullGuid = "00000000-0000-0000-0000-000000000000";

inline std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') {
      out += "%22";
    } else if (c == '%') {
      out += "%25";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A client command as it is queued: the word, each argument after one blank and quoted, and
// the terminating zero byte.
inline std::string CommandBytes(const std::string& word, const std::vector<std::string>& args) {
  std::string out = word;
  for (const std::string& arg : args) out += " " + Quoted(arg);
  out.push_back('\0');
  return out;
}

// One token of a server line: quoted text, or a bare number.
struct Token {
  std::string text;
  bool quoted = true;
};
inline Token Number(long long value) { return {std::to_string(value), false}; }
inline Token Bare(const std::string& text) { return {text, false}; }
inline Token Text(const std::string& text) { return {text, true}; }

// A server line as the transport hands it over (no terminator): the prefixed word and tokens.
inline std::string ServerLine(const std::string& word, const std::vector<Token>& tokens) {
  std::string out = word;
  for (const Token& token : tokens) out += " " + (token.quoted ? Quoted(token.text) : token.text);
  return out;
}

// "$user" (with the "/" prefix when slash): name, class, origin.
inline std::string UserEntered(const std::string& name, int userClass, const std::string& origin,
                               bool slash = true) {
  return ServerLine(slash ? "/$user" : "$user", {Text(name), Number(userClass), Text(origin)});
}

// "$play": name, two unused tokens, host address (first octet lowest), GUID text.
inline std::string GameListed(const std::string& name, unsigned address, const std::string& guid) {
  return ServerLine("/$play", {Text(name), Text(""), Number(0), Number(address), Text(guid)});
}

// One ladder row: name, date, victories, defeats, disconnects, points, other, two unused.
struct LadderRowTokens {
  std::string name;
  std::string date = "37257.5";
  long long victories = 0, defeats = 0, disconnects = 0, points = 0, other = 0;
};
inline std::string Ladder(const std::string& word, int index,
                          const std::vector<LadderRowTokens>& rows) {
  std::vector<Token> tokens = {Number(index)};
  for (const LadderRowTokens& row : rows) {
    tokens.insert(tokens.end(), {Text(row.name), Bare(row.date), Number(row.victories),
                                 Number(row.defeats), Number(row.disconnects), Number(row.points),
                                 Number(row.other), Number(0), Number(0)});
  }
  return ServerLine(word, tokens);
}

// One statistics entry of a whois line: the entry's index, its date, and per period (overall,
// this week, this month, last week, last month) victories, defeats, disconnects, an unkept
// value, position, an unkept value and rank.
struct WhoisEntryTokens {
  int index = 0;
  std::string date = "37257.5";
  unsigned values[5][7] = {};
};
struct WhoisTokens {
  std::string name, status, email, location, description;
  int selected = 0;
  unsigned age = 255, gender = 255;
  std::vector<WhoisEntryTokens> entries;
};
inline std::string Whois(const WhoisTokens& w) {
  std::vector<Token> tokens = {Text(w.name),     Number(w.selected), Number(0),
                               Text(w.status),   Text(w.email),      Number(0),
                               Text(w.location), Number(w.age),      Number(w.gender),
                               Text(w.description)};
  for (const WhoisEntryTokens& entry : w.entries) {
    tokens.push_back(Number(entry.index));
    tokens.push_back(Bare(entry.date));
    for (const auto& period : entry.values) {
      for (unsigned value : period) tokens.push_back(Number(value));
    }
  }
  return ServerLine("/whois", tokens);
}

}  // namespace lobby_lines
