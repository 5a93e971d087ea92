// One client connection of the lobby server: its socket and buffers, where its login stands,
// and once logged in who it is and where: a channel, or a game it hosts or joined.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace lobby_server {

struct Connection {
  int fd = -1;
  u32 id = 0;
  u32 address = 0;  // the peer's IPv4 address, first octet in the lowest byte
  u16 port = 0;     // the peer's port, for the log
  u64 connectedMs = 0;  // the server's steady clock at the accept
  std::vector<u8> in;
  std::vector<u8> out;
  bool introduced = false;  // the client information block was accepted
  bool loggedIn = false;
  bool firstLogin = true;   // the handshake's block has two zero words, Login's one
  bool closing = false;     // close once the queue has gone
  bool loginPending = false;  // a password check runs for its login
  bool watched = false;          // its socket is in the server's event set
  bool watchedWritable = false;  // ... for writing too
  bool blocked = false;    // its socket took only part of the queue: wait until writable
  bool answerDue = false;  // the queue holds an answer to the client's own request
  u64 queuedSinceMs = 0;   // when the queue was last found holding bytes, 0 while empty
  std::string user;
  std::string channel;      // empty while in a game
  std::string game;         // the game hosted or joined, empty in a channel
  std::string hosting;      // a game asked for, awaiting the client's confirmation
  std::string hostingPassword;
  std::string joining;      // a game accepted, awaiting the client's confirmation
};

}  // namespace lobby_server
