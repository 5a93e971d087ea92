// SPDX-License-Identifier: GPL-3.0-or-later
#include "lobby_server/channel_roster.h"

#include <algorithm>

namespace lobby_server {

namespace {

using Ends = std::vector<std::pair<u32, size_t>>;

// Gives the first entry whose id is not below the connection's, which may be the end or another
// user. Callers must compare the id before treating it as a match.
Ends::const_iterator Find(const Ends& ends, u32 connection) {
  return std::lower_bound(ends.begin(), ends.end(), connection,
                          [](const std::pair<u32, size_t>& end, u32 id) { return end.first < id; });
}

}  // namespace

void ChannelRoster::Enter(const std::string& channel, u32 connection, const std::string& row) {
  Rows& rows = channels_[channel];
  const auto at = Find(rows.ends, connection);
  // Entering twice keeps the first row.
  if (at != rows.ends.end() && at->first == connection) return;
  const size_t index = size_t(at - rows.ends.begin());
  const size_t start = index == 0 ? 0 : rows.ends[index - 1].second;
  rows.text.insert(start, row);
  rows.ends.insert(rows.ends.begin() + long(index), {connection, start + row.size()});
  // Later rows move by the new row's length. With ends {3: 10, 7: 25}, an 8-byte row for
  // connection 5 starts at 10 and leaves {3: 10, 5: 18, 7: 33}.
  for (size_t i = index + 1; i < rows.ends.size(); ++i) rows.ends[i].second += row.size();
}

void ChannelRoster::Leave(const std::string& channel, u32 connection) {
  const auto found = channels_.find(channel);
  if (found == channels_.end()) return;
  Rows& rows = found->second;
  const auto at = Find(rows.ends, connection);
  if (at == rows.ends.end() || at->first != connection) return;
  const size_t index = size_t(at - rows.ends.begin());
  const size_t start = index == 0 ? 0 : rows.ends[index - 1].second;
  // Worked out before the erase below, which invalidates at.
  const size_t length = at->second - start;
  rows.text.erase(start, length);
  rows.ends.erase(rows.ends.begin() + long(index));
  for (size_t i = index; i < rows.ends.size(); ++i) rows.ends[i].second -= length;
  // Empty channels are dropped, so channels_ holds only occupied ones; rows must not be used after
  // this.
  if (rows.ends.empty()) channels_.erase(found);
}

void ChannelRoster::AppendOthers(const std::string& channel, u32 connection, std::vector<u8>& out) const {
  const auto found = channels_.find(channel);
  if (found == channels_.end()) return;
  const Rows& rows = found->second;
  const auto at = Find(rows.ends, connection);
  // A connection outside the channel has no row to leave out and gets the full text.
  if (at == rows.ends.end() || at->first != connection) {
    out.insert(out.end(), rows.text.begin(), rows.text.end());
    return;
  }
  const size_t index = size_t(at - rows.ends.begin());
  const size_t start = index == 0 ? 0 : rows.ends[index - 1].second;
  // Copies the text on either side of the connection's own row.
  out.insert(out.end(), rows.text.begin(), rows.text.begin() + long(start));
  out.insert(out.end(), rows.text.begin() + long(at->second), rows.text.end());
}

u32 ChannelRoster::Count(const std::string& channel) const {
  const auto found = channels_.find(channel);
  return found == channels_.end() ? 0 : u32(found->second.ends.size());
}

}  // namespace lobby_server
