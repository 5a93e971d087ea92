// SPDX-License-Identifier: GPL-3.0-or-later
// The rows a channel's listing sends, kept as the users come and go: a newcomer is sent the
// others' rows as one piece of text instead of a line built for each user, so a login costs
// the same however full the channel is. Rows stand in the order of the connections' ids, the
// order the connections were accepted in.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/types.h"

namespace lobby_server {

class ChannelRoster {
 public:
  // row is the whole line with its zero byte; a connection is in one channel at a time.
  void Enter(const std::string& channel, u32 connection, const std::string& row);
  void Leave(const std::string& channel, u32 connection);
  // Appends every row of the channel but the connection's own to out.
  void AppendOthers(const std::string& channel, u32 connection, std::vector<u8>& out) const;
  // The users in the channel.
  u32 Count(const std::string& channel) const;

 private:
  struct Rows {
    std::string text;
    std::vector<std::pair<u32, size_t>> ends;  // by connection id: where its row ends in text
  };
  std::map<std::string, Rows> channels_;
};

}  // namespace lobby_server
