// The music player's saved form, built from its field table: the flag word, then ten u32 in
// field order. The defaults are a fresh player's.
#pragma once

#include <vector>

#include "platform/types.h"
#include "data_writers/le_bytes.h"

namespace testing_support {

struct MusicPlayerFields {
  u32 flags = 0;
  u32 race = 0;
  u32 lastIndex = 0xFFFFFFFF;
  u32 lastList = 0;
  u32 dayPosition = 0xFFFFFFFF;
  u32 nightPosition = 0xFFFFFFFF;
  u32 battlePosition = 0xFFFFFFFF;
  u32 battleRepeats = 0;
  u32 alarm = 0;
  u32 alarmTick = 0xFFFFFFFF;
  u32 checkCountdown = 0xFFFFFFFF;
};

inline void PutMusicPlayer(std::vector<u8>& out, const MusicPlayerFields& f) {
  for (u32 value : {f.flags, f.race, f.lastIndex, f.lastList, f.dayPosition, f.nightPosition,
                    f.battlePosition, f.battleRepeats, f.alarm, f.alarmTick, f.checkCountdown})
    PutU32(out, value);
}

inline std::vector<u8> MusicPlayerBytes(const MusicPlayerFields& fields) {
  std::vector<u8> out;
  PutMusicPlayer(out, fields);
  return out;
}

}  // namespace testing_support
