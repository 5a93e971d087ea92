// What a bomber strike asks of the bombers it makes: the run from a start over an aim point.
// The body is what happens while no bomber serves it: nothing.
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
};
extern CServiceSlot<IBomberRuns> bomberRuns;
