/*
 * Passes requests made through the IBomberRuns interface on to the bomber itself.
 * RegisterBomberFlights installs the one bomberFlights object in bomberRuns; from then on a strike
 * becomes StartBombingRun and a delivery StartParadrop on the aircraft the caller made. Neither
 * call reports a result.
 */
#include "aircraft/bomber_flights.h"

#include "aircraft/bomber.h"
#include "gamedata/class_ids.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_entry.h"
#include "gamedata/record_values.h"
#include "players/bomber_runs.h"

namespace {

// An id without a record counts as no squad.
bool IsSquadRecord(i32 recordId) {
  const CRecordEntry* record = GetRecordEntry(recordId);
  return record && IsOfClass(record->GetValue(kValueClassId), kClassHumanSquad);
}

class CBomberFlights final : public IBomberRuns {
 public:
  void StartBomberRun(CGeneric& bomber, const CMapPos& start, const CMapPos& aim, i32 bombRecord,
                      i32 bombs, i32 width, i32 passOn, i32 backOffset) override {
    // The class test is what makes the cast below valid; an aircraft of another class is left as
    // it was.
    if (bomber.GetClassId() != kClassBomber) return;
    static_cast<CBomber&>(bomber).StartBombingRun(start, aim, bombRecord, bombs, width, passOn,
                                                  backOffset);
  }
  // Only the humans of a squad can jump: for another record the made aircraft never enters the
  // map and goes with the caller's reference.
  void LaunchDeliveryAircraft(CGeneric& aircraft, const CMapPos& start, const CMapPos& target,
                              i32 recordId, i32 dropFlag) override {
    if (aircraft.GetClassId() != kClassBomber || !IsSquadRecord(recordId)) return;
    static_cast<CBomber&>(aircraft).StartParadrop(start, target, recordId, u32(dropFlag));
  }
};

CBomberFlights bomberFlights;

}  // namespace

void RegisterBomberFlights() { bomberRuns.Install(&bomberFlights); }
