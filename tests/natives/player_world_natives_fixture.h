// The player natives on two human players of the test world, 3 and 6, each with its part in
// world 0, whose border is two cells wide; natives are called through the table as a script's
// call hands them over, and the error lines are collected.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "natives_fixture.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"
#include "script/native_descriptor.h"
#include "script/script_instance.h"

namespace natives_testing {

class PlayerWorldNativesTest : public NativesTest {
 protected:
  static constexpr i32 kFirst = 3;
  static constexpr i32 kSecond = 6;

  void SetUp() override {
    NativesTest::SetUp();
    level.borderWidth = 2;
    for (i32 n : {kFirst, kSecond}) {
      slots[n] = new CGlobalPlayer;
      slots[n]->Init(u16(1u << n), n, 0, kPlayerHuman, 0, u"");
      globalPlayers[n] = slots[n];
    }
  }
  void TearDown() override {
    for (CUnit* unit : made) unit->Uninitialize();
    for (i32 n : {kFirst, kSecond}) {
      globalPlayers[n] = nullptr;
      delete slots[n];
    }
    NativesTest::TearDown();
  }

  CPlayer& Player(i32 n) { return *slots[n]->GetWorldPlayer(0); }
  u32 Handle(i32 n) { return PlayerHandle(ScriptMachine(), &Player(n)); }
  u32 Call(i32 native, std::vector<u32> words) {
    return NativeTable[native](ScriptMachine(), std::span<const u32>(words));
  }
  // A unit of the player on the map at the cell.
  CUnit* UnitOf(i32 n, i32 x, i32 y, const char* record = "Runner") {
    return Place(record, &Player(n), x, y);
  }

  CGlobalPlayer* slots[16] = {};
};

}  // namespace natives_testing
