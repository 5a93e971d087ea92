// CStatistics: the end-of-mission statistics tables of a session, as far as the shell uses
// them (emptying); the tabs and records arrive with the statistics screen.
#pragma once

#include "platform/types.h"

class CStatistics {
 public:
  void Reset();
  i32 GetTabCount() const { return tabCount; }

 private:
  i32 tabCount = 0;
};
