/*
 * Connects the bomber-run service to the bomber class: RegisterBomberRuns installs one static
 * object, which passes a run's arguments on to CBomber::StartBombingRun.
 */
#include "buildings/aircraft/bomber_strike_runs.h"

#include "buildings/aircraft/bomber.h"
#include "players/bomber_runs.h"

namespace {

class CBomberStrikeRuns final : public IBomberRuns {
 public:
  void StartBomberRun(CGeneric& bomber, const CMapPos& start, const CMapPos& aim, i32 bombRecord,
                      i32 bombs, i32 width, i32 passOn, i32 backOffset) override {
    // The static_cast below relies on this class check; any other object is left without a run.
    if (bomber.GetClassId() != kClassBomber) return;
    static_cast<CBomber&>(bomber).StartBombingRun(start, aim, bombRecord, bombs, width, passOn,
                                                  backOffset);
  }
};

CBomberStrikeRuns bomberStrikeRuns;

}  // namespace

void RegisterBomberRuns() { bomberRuns.Install(&bomberStrikeRuns); }
