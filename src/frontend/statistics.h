// CStatistics: the end-of-mission statistics tables of a session, as far as the shell uses
// them (emptying); the tabs and records arrive with the statistics screen.
#pragma once

#include "core/service.h"
#include "platform/types.h"

class CStream;

class CStatistics {
 public:
  i32 GetTabCount() const { return tabCount; }

 private:
  i32 tabCount = 0;
};

// What is done to the tables; while no one serves it, the placeholder below answers.
class IStatisticsTables {
 public:
  virtual ~IStatisticsTables() = default;
  // Empties the tables.
  virtual void Reset(CStatistics& statistics) { statistics = CStatistics{}; }
  // The tables inside a saved game; nothing while there are no tabs to keep.
  virtual bool Save(CStream& stream, const CStatistics& statistics) {
    (void)stream, (void)statistics;
    return true;
  }
  virtual bool Load(CStream& stream, CStatistics& statistics) {
    (void)stream, (void)statistics;
    return true;
  }
};
extern CServiceSlot<IStatisticsTables> statisticsTables;
