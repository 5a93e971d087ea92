// GUIDs that follow from the order they are made in: while a CCountedGuids lives, each new
// GUID is its stem and then a count from 1, so the same writes give the same ids on every run.
#pragma once

#include "platform/types.h"

namespace demo_data {

class CCountedGuids {
 public:
  explicit CCountedGuids(const u8 (&stem)[12]);
  ~CCountedGuids();
  CCountedGuids(const CCountedGuids&) = delete;
  CCountedGuids& operator=(const CCountedGuids&) = delete;
};

}  // namespace demo_data
