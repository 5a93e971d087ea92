// What marking objects on the mini-map asks of the players and the in-game interface. While no
// one serves it the viewer sees nothing, so nothing is marked.
#pragma once

#include "core/service.h"
#include "platform/types.h"

class IMiniMapMarks {
 public:
  virtual ~IMiniMapMarks() = default;
  // The local viewer's player mask and player bit.
  virtual u16 LocalViewerMask() { return 0; }
  virtual u16 LocalViewerBit() { return 0; }
  // The block visibility word of block (bx, by) at a level: a set player bit hides the block.
  virtual u16 BlockVisibility(i32 level, i32 bx, i32 by) { (void)level, (void)bx, (void)by; return 0; }
  // The mini-map's player filter and whether a cell lies inside its rectangle.
  virtual u16 PlayerFilterMask() { return 0; }
  virtual bool ShowsCell(i32 x, i32 y) { (void)x, (void)y; return false; }
  virtual void UpdateObject(i32 event, u16 playerBit, i32 colour, i32 x, i32 y, i32 level,
                            i32 extra) {
    (void)event, (void)playerBit, (void)colour, (void)x, (void)y, (void)level, (void)extra;
  }
};

extern CServiceSlot<IMiniMapMarks> miniMapMarks;
