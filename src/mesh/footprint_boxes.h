// The "Boxes" block of a mesh text: the cells a mesh stands on, their heights and side bits.
#pragma once

#include "platform/types.h"

class CMesh;

// The lines of a mesh text one at a time, blanks and tabs in front and control characters at
// the end already cut.
class IMeshLineSource {
 public:
  virtual ~IMeshLineSource() = default;
  // Null at the end of the text.
  virtual const char* ReadLine() = 0;
};

// boxesLine is the line that begins with "Boxes", already read; the block follows in lines.
// Adds each box's cell to the mesh's footprint; false on a malformed block, a box line with
// fewer values than its layout or a cell outside the 4 x 4 block. Cells set before a failure
// stay set.
bool ReadFootprintBoxes(CMesh& mesh, const char* boxesLine, IMeshLineSource& lines);
