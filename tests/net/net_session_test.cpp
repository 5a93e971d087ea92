// Which session states count as a running multiplayer game.
#include "net/net_session.h"

#include <gtest/gtest.h>

namespace {

TEST(NetSession, MultiplayerRunsOnBit1Or2OrBit10WithoutBit16) {
  struct Case {
    u32 state;
    bool running;
  } cases[] = {{0, false},      {0x1, false},     {0x2, true},           {0x4, true},
               {0x400, true},   {0x10400, false}, {0x10402, true},       {0x10000, false},
               {0x8, false}};
  for (const Case& c : cases) {
    netSessionState = c.state;
    EXPECT_EQ(IsMultiplayerGameRunning(), c.running) << std::hex << c.state;
  }
  netSessionState = 0;
}

}  // namespace
