// The record of one user that a "whois" line carries: who and where the user is, what the
// user tells about themselves, and per statistics entry five periods of counts (overall,
// this week, this month, last week, last month; entry e, period p at element 5e + p).
#pragma once

#include "core/grow_array.h"
#include "core/string_arrays.h"
#include "core/strings.h"
#include "platform/types.h"

inline constexpr i32 kWhoisPeriods = 5;
inline constexpr u32 kWhoisNoPlace = 0xFFFFFFFFu;  // a position or rank of none

struct CWhoisRecord {
  CWideString name;
  i32 selectedEntry = 0;
  CWideString status;  // a translated sentence once the line is read
  CWideString email;
  CWideString location;
  u8 age = 255;     // 255: not given
  u8 gender = 255;  // 255: not given
  CWideString description;
  CGrowArray<i32> entryIndices;  // per entry: its name's index in ladderNames
  CGrowArray<u32> victories;
  CGrowArray<u32> defeats;
  CGrowArray<u32> disconnects;
  CGrowArray<u32> positions;
  CGrowArray<u32> ranks;
  CWideStringArray lastPlayed;

  // Empties the seven lists; the other fields stay.
  void Clear();
};
