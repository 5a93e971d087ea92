// Three peers on the loop-back hub for the room's tests: Ann hosts, Bob and Cid join, and each
// opens its room; Deliver lets the messages sent so far arrive everywhere.
#pragma once

#include <gtest/gtest.h>

#include "net/net_session.h"
#include "net_setup/game_room.h"
#include "support/net_hub_game.h"

namespace testing_support {

struct ThreeRoomPeers {
  // Hosted, both joined and every room open with that many race rows.
  void Connect(u32 raceRows) {
    ASSERT_TRUE(game.Host(ann, u"Ann"));
    ASSERT_TRUE(game.Join(bob, u"Bob"));
    ASSERT_TRUE(game.StepUntil([&] { return game.Log(bob).Has("connect 0x0"); }));
    ASSERT_TRUE(game.Join(cid, u"Cid"));
    ASSERT_TRUE(game.StepUntil([&] { return game.Log(cid).Has("connect 0x0") && game.Log(bob).Has("joined 2 Cid"); }));
    for (u32 i = 0; i < 3; ++i) {
      rooms[i].slots.raceRows = raceRows;
      ASSERT_EQ(OpenRoom(rooms[i], *peers[i]), 1u);
    }
  }
  void CloseRooms() {
    for (CNetSession* peer : peers) CloseRoom(*peer);
  }
  void Deliver() {
    for (int i = 0; i < 4; ++i) game.Step(20);
  }

  NetHubGame game;
  CNetSession& ann = game.Add();
  CNetSession& bob = game.Add();
  CNetSession& cid = game.Add();
  CNetSession* peers[3] = {&ann, &bob, &cid};
  CGameRoom rooms[3];
};

}  // namespace testing_support
