// The player's strikes: those under way, counting down to their fall, and the callable
// artillery and air strikes granted to the player.
#pragma once

#include "core/base_objects.h"
#include "core/strings.h"
#include "platform/types.h"
#include "players/player_containers.h"

// A strike under way.
struct CActiveStrike {
  static constexpr u32 kMinStreamBytes = 19;
  static constexpr const char* kStreamName = "strikes under way";

  template <class Io>
  void Fields(Io& io) {
    io.Value(countdown);
    io.Value(byteParameter);
    io.Value(target);
    io.Record(strikeRecord);
    io.Value(parameter);
  }

  i32 countdown = 0;  // ticks until the strike falls; it falls at 0 or less
  u8 byteParameter = 0;
  CMapPos target{};
  i32 strikeRecord = 0;
  u32 parameter = 0;
};

// A callable strike granted to the player.
struct CStrikeSupply {
  static constexpr u32 kMinStreamBytes = 44;
  static constexpr const char* kStreamName = "callable strikes";

  template <class Io>
  void Fields(Io& io) {
    io.Value(id);
    io.Value(charges);
    io.Record(projectileRecord);
    io.Record(carrierRecord);
    for (u32& value : values) io.Value(value);
    io.Value(removeWhenUsedUp);
    io.Value(caption);
    io.Value(warningEvent);
  }

  i32 id = 0;  // from the player's strikeSupplyCounter
  i32 charges = 0;
  i32 projectileRecord = 0;
  i32 carrierRecord = 0;  // -1 for none
  u32 values[4] = {};     // values 3 to 6, passed unchanged to the strike launch
  u32 removeWhenUsedUp = 0;
  CWideString caption{};
  i32 warningEvent = 0;  // talk event of the warning, -1 for none
};

using CActiveStrikeArray = CRecordArray<CActiveStrike>;
using CStrikeSupplyArray = CRecordArray<CStrikeSupply>;
