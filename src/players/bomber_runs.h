// What a bomber strike and an air delivery ask of the aircraft they make: the run from a start
// over an aim point, and the flight that drops a bought or called squad. The bodies are what
// happens while no aircraft serves them: nothing.
#pragma once

#include "core/service.h"
#include "platform/types.h"

class CGeneric;
struct CMapPos;

class IBomberRuns {
 public:
  virtual ~IBomberRuns() = default;
  // The made bomber flies from start (fine, with height) over aim, dropping bombs of the
  // record over a formation width cells wide; passOn is the strike's value b, backOffset the
  // bomber's place behind the formation's head.
  virtual void StartBomberRun(CGeneric& bomber, const CMapPos& start, const CMapPos& aim,
                              i32 bombRecord, i32 bombs, i32 width, i32 passOn, i32 backOffset) {
    (void)bomber, (void)start, (void)aim, (void)bombRecord, (void)bombs, (void)width;
    (void)passOn, (void)backOffset;
  }
  // The made aircraft flies from start to target (fine, with heights) and drops the record's
  // squad there, its humans one by one; dropFlag 1 marks bought troops, 0 a strike's.
  virtual void LaunchDeliveryAircraft(CGeneric& aircraft, const CMapPos& start, const CMapPos& target,
                                      i32 recordId, i32 dropFlag) {
    (void)aircraft, (void)start, (void)target, (void)recordId, (void)dropFlag;
  }
};
extern CServiceSlot<IBomberRuns> bomberRuns;
