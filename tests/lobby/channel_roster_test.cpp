// SPDX-License-Identifier: GPL-3.0-or-later
// The channel roster's kept listing: rows stay in the connections' order whatever order the
// users came in, a row leaves from the middle or the ends without disturbing its neighbours,
// and a viewer is sent every row but its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lobby_server/channel_roster.h"

namespace {

using lobby_server::ChannelRoster;

std::string Row(u32 id) { return "$user U" + std::to_string(id) + " 1" + std::string(1, '\0'); }

std::string Others(const ChannelRoster& roster, const std::string& channel, u32 viewer) {
  std::vector<u8> out;
  roster.AppendOthers(channel, viewer, out);
  return std::string(out.begin(), out.end());
}

std::string Rows(std::vector<u32> ids) {
  std::string text;
  for (u32 id : ids) text += Row(id);
  return text;
}

TEST(ChannelRoster, KeepsTheConnectionsOrderThroughArrivalsAndDepartures) {
  struct Case {
    const char* name;
    std::vector<int> steps;  // +id enters #a, -id leaves it, in this order
    u32 viewer;
    std::vector<u32> listed;  // what the viewer is sent
    u32 count;
  } cases[] = {
      {"in order", {1, 2, 3}, 2, {1, 3}, 3},
      {"out of order", {3, 1, 2}, 9, {1, 2, 3}, 3},
      {"middle leaves", {1, 2, 3, 4, -2}, 4, {1, 3}, 3},
      {"first and last leave", {1, 2, 3, 4, -1, -4}, 9, {2, 3}, 2},
      {"leaves and comes back", {1, 2, 3, -2, 2}, 1, {2, 3}, 3},
      {"twice in is once", {1, 1, 2}, 9, {1, 2}, 2},
      {"leaving unknown changes nothing", {1, 2, -7}, 9, {1, 2}, 2},
      {"all leave", {1, 2, -2, -1}, 9, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChannelRoster roster;
    roster.Enter("#b", 5, Row(5));
    for (int step : c.steps) {
      if (step > 0) roster.Enter("#a", u32(step), Row(u32(step)));
      else roster.Leave("#a", u32(-step));
    }
    EXPECT_EQ(Others(roster, "#a", c.viewer), Rows(c.listed));
    EXPECT_EQ(roster.Count("#a"), c.count);
    // The other channel is untouched.
    EXPECT_EQ(Others(roster, "#b", c.viewer), Rows({5}));
  }
}

}  // namespace
